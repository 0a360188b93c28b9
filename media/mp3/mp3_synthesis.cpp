// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// history ring, then the 512-tap window over the 16 most recent slots, in
// single precision. The transforms run four slots at a time (one per lane),
// the window four output samples at a time.
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_lanes.h"
#include "media/mp3/mp3_tables.h"

namespace {

// X[j] = sum over k of cos(j (2k + 1) pi / 2N) x[k], by halving: the even
// outputs are the half-size transform of the sums of mirrored inputs, the odd
// ones come from the half-size transform of their scaled differences.
template <class L, int N>
inline void FastDct(const typename L::V* x, typename L::V* out, const float (*factors)[4]) {
  using V = typename L::V;
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    constexpr int H = N / 2;
    V sums[H], differences[H], even[H], odd[H];
    const float (*c)[4] = factors + H - 1;
    for (int k = 0; k < H; ++k) {
      sums[k] = L::Add(x[k], x[N - 1 - k]);
      differences[k] = L::Mul(L::Sub(x[k], x[N - 1 - k]), L::Load(c[k]));
    }
    FastDct<L, H>(sums, even, factors);
    FastDct<L, H>(differences, odd, factors);
    for (int j = 0; j < H - 1; ++j) {
      out[2 * j] = even[j];
      out[2 * j + 1] = L::Add(odd[j], odd[j + 1]);
    }
    out[N - 2] = even[H - 1];
    out[N - 1] = odd[H - 1];
  }
}

// Output sample j of the slot at ring index `pos` is the sum over ages t of
// the word it reads in the slot of that age times its tap (sign and output
// scale folded in), from the newest slot to the oldest; then clamped to 16
// bits and rounded to the nearest whole number, ties to even (adding
// 1.5 x 2^23 leaves no fraction bits).
template <class L>
void Window(const Mp3SynthesisState& state, int pos, int16_t* pcm, int step, const Mp3Factors& f) {
  using V = typename L::V;
  const float* rows[16];
  for (int t = 0; t < 16; ++t) rows[t] = state.words[(pos + t) & 31][t & 1];
  V sums[8];
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v) sums[v] = L::Mul(L::Load(rows[0] + 4 * v), L::Load(f.synthesisTaps[0] + 4 * v));
  for (int t = 1; t < 16; ++t) {
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
      sums[v] = L::Add(sums[v], L::Mul(L::Load(rows[t] + 4 * v), L::Load(f.synthesisTaps[t] + 4 * v)));
  }
  const V low = L::Splat(-32768.0f);
  const V high = L::Splat(32767.0f);
  const V round = L::Splat(12582912.0f);
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v) {
    const V clamped = L::Min(L::Max(sums[v], low), high);
    L::StoreWhole16(pcm + 4 * v * step, step, L::Sub(L::Add(clamped, round), round));
  }
}

template <class L>
int Synthesize(const float (*subbandSamples)[32][4], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  using V = typename L::V;
  if (state->position < 0 || state->position > 31) return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const int step = stride == 1 ? 1 : 2;
  int pos = state->position;
  for (int g = 0; g < kMp3SlotGroups; ++g) {
    const int count = g < kMp3SlotGroups - 1 ? 4 : 2;
    V x[32];
    V out[32];
    for (int k = 0; k < 32; ++k) x[k] = L::Load(subbandSamples[g][k]);
    FastDct<L, 32>(x, out, f.synthesisDctFactors);
    // Each slot's words, four at a time: the transform outputs they read,
    // turned from one slot per lane to one slot per store.
    int at[4];
    for (int l = 0; l < 4; ++l) at[l] = (pos + 31 - l) & 31;
    for (int m = 0; m < 16; ++m) {
      const uint8_t* index = f.synthesisWordIndex + 4 * m;
      V w[4] = {out[index[0]], out[index[1]], out[index[2]], out[index[3]]};
      L::Transpose(w[0], w[1], w[2], w[3]);
      for (int l = 0; l < count; ++l) L::Store(state->words[at[l]][0] + 4 * m, w[l]);
    }
    for (int l = 0; l < count; ++l) Window<L>(*state, at[l], pcm + (4 * g + l) * 32 * step, step, f);
    pos = at[count - 1];
  }
  state->position = pos;
  return 0;
}

}  // namespace

int SynthesizeGranule(const float subbandSamples[kMp3SlotGroups][32][4], int16_t* pcm, Mp3SynthesisState* state,
                      int32_t stride) {
  return Synthesize<Mp3Lanes>(subbandSamples, pcm, state, stride);
}

int SynthesizeGranulePlain(const float subbandSamples[kMp3SlotGroups][32][4], int16_t* pcm, Mp3SynthesisState* state,
                           int32_t stride) {
  return Synthesize<Mp3PlainLanes>(subbandSamples, pcm, state, stride);
}
