// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// history ring, then the 512-tap window over the 16 most recent slots, in
// single precision. The transforms run four slots at a time (one per lane),
// the window four output samples at a time.
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_lanes.h"
#include "media/mp3/mp3_tables.h"

namespace {

constexpr int BitReversed(int j, int n) {
  int r = 0;
  for (int b = 1; b < n; b <<= 1) {
    r = (r << 1) | (j & 1);
    j >>= 1;
  }
  return r;
}

// X[j] = sum over k of cos(j (2k + 1) pi / 2N) x[k], by halving: the even
// outputs are the half-size transform of the sums of mirrored inputs, the odd
// ones come from the half-size transform of their scaled differences. In
// place: X[j] is left at x[BitReversed(j, N)].
template <class L, int N>
inline void FastDct(typename L::V* x, const float (*factors)[4]) {
  using V = typename L::V;
  if constexpr (N > 1) {
    constexpr int H = N / 2;
    const float (*c)[4] = factors + H - 1;
    if constexpr (H == 1) {
      const V a = x[0], b = x[1];
      x[0] = L::Add(a, b);
      x[1] = L::Mul(L::Sub(a, b), L::Load(c[0]));
    } else {
      // Sums to the lower half, differences to the upper, both in order;
      // mirrored pairs k and H - 1 - k read before either is written.
#pragma GCC unroll 16
      for (int k = 0; k < H / 2; ++k) {
        const V a = x[k], b = x[N - 1 - k];
        const V a2 = x[H - 1 - k], b2 = x[H + k];
        x[k] = L::Add(a, b);
        x[H + k] = L::Mul(L::Sub(a, b), L::Load(c[k]));
        x[H - 1 - k] = L::Add(a2, b2);
        x[N - 1 - k] = L::Mul(L::Sub(a2, b2), L::Load(c[H - 1 - k]));
      }
    }
    FastDct<L, H>(x, factors);
    FastDct<L, H>(x + H, factors);
    // X[2j + 1] = odd[j] + odd[j + 1], in place from the lowest j up.
#pragma GCC unroll 16
    for (int j = 0; j < H - 1; ++j) {
      V& odd = x[H + BitReversed(j, H)];
      odd = L::Add(odd, x[H + BitReversed(j + 1, H)]);
    }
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
  // The 16 slots from `pos` on lie one after the other (the ring's first
  // half is kept again after its end).
  const float (*slots)[2][32] = state.words + pos;
  V sums[8];
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v) sums[v] = L::Mul(L::Load(slots[0][0] + 4 * v), L::Load(f.synthesisTaps[0] + 4 * v));
#pragma GCC unroll 16
  for (int t = 1; t < 16; ++t) {
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
      sums[v] = L::Add(sums[v], L::Mul(L::Load(slots[t][t & 1] + 4 * v), L::Load(f.synthesisTaps[t] + 4 * v)));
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
    V out[32];
    for (int k = 0; k < 32; ++k) out[k] = L::Load(subbandSamples[g][k]);
    FastDct<L, 32>(out, f.synthesisDctFactors);
    // Each slot's words, four at a time: the transform outputs they read,
    // turned from one slot per lane to one slot per store.
    int at[4];
    for (int l = 0; l < 4; ++l) at[l] = (pos + 31 - l) & 31;
    for (int m = 0; m < 16; ++m) {
      const uint8_t* index = f.synthesisWordIndex + 4 * m;
      V w[4] = {out[index[0]], out[index[1]], out[index[2]], out[index[3]]};
      L::Transpose(w[0], w[1], w[2], w[3]);
      for (int l = 0; l < count; ++l) {
        // A slot's 64 words, both halves, as one row.
        float* slot = &state->words[at[l]][0][0];
        L::Store(slot + 4 * m, w[l]);
        if (at[l] < 16) L::Store(&state->words[at[l] + 32][0][0] + 4 * m, w[l]);
      }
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
