// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// history ring, then the 512-tap window over the 16 most recent slots, in
// single precision, four slots at a time (one per lane).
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

// Where the transform leaves the output that each word of a slot's history
// holds: output sample j reads output 16 + j at even ages and 16 - j at odd
// ones (mirrored for j above 16, with the sign in its taps; sample 16 reads
// output 0 at odd ages, its even taps are zero).
struct WordSources {
  uint8_t at[64];
};
constexpr WordSources MakeWordSources() {
  WordSources w = {};
  for (int j = 0; j < 32; ++j) {
    const int even = j < 16 ? 16 + j : j == 16 ? 0 : 48 - j;
    const int odd = j == 0 ? 16 : j < 16 ? 16 - j : j == 16 ? 0 : j - 16;
    w.at[j] = static_cast<uint8_t>(BitReversed(even, 32));
    w.at[32 + j] = static_cast<uint8_t>(BitReversed(odd, 32));
  }
  return w;
}
constexpr WordSources kWordSources = MakeWordSources();

// Four slots side by side, from the group's first slot `at` in the history,
// to PCM: output sample j is the sum over ages t of the word it reads in the
// slot of that age times its tap (sign and output scale folded in), from the
// newest slot to the oldest; then clamped to 16 bits and rounded to the
// nearest whole number, ties to even (adding 1.5 x 2^23 leaves no fraction
// bits). The first `count` slots are stored, slot l's at 32 l times the step.
template <class L>
void Window(const Mp3SynthesisState& state, int at, int count, int16_t* pcm, int step, const Mp3Factors& f) {
  using V = typename L::V;
  const V low = L::Splat(-32768.0f);
  const V high = L::Splat(32767.0f);
  const V round = L::Splat(12582912.0f);
  for (int j = 0; j < 32; ++j) {
    const float* even = state.history[j] + at;
    const float* odd = state.history[32 + j] + at;
    V sum = L::Mul(L::Load(even), L::Load(f.synthesisTaps[0][j]));
#pragma GCC unroll 16
    for (int t = 1; t < 16; ++t)
      sum = L::Add(sum, L::Mul(L::LoadUnaligned(((t & 1) ? odd : even) - t), L::Load(f.synthesisTaps[t][j])));
    const V clamped = L::Min(L::Max(sum, low), high);
    L::StoreWhole16(pcm + j * step, 32 * step, L::Sub(L::Add(clamped, round), round), count);
  }
}

template <class L>
int Synthesize(const float (*subbandSamples)[32][4], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  using V = typename L::V;
  const Mp3Factors& f = Mp3GetFactors();
  const int step = stride == 1 ? 1 : 2;
  for (int g = 0; g < kMp3SlotGroups; ++g) {
    const int count = g < kMp3SlotGroups - 1 ? 4 : 2;
    V out[32];
    for (int k = 0; k < 32; ++k) out[k] = L::Load(subbandSamples[g][k]);
    FastDct<L, 32>(out, f.synthesisDctFactors);
    // Each word of the four slots: the transform output it holds.
    const int at = 16 + 4 * g;
#pragma GCC unroll 64
    for (int w = 0; w < 64; ++w) L::Store(state->history[w] + at, out[kWordSources.at[w]]);
    Window<L>(*state, at, count, pcm + 4 * g * 32 * step, step, f);
  }
  // The granule's last 15 slots (19..33) are the next one's history (1..15).
  for (int w = 0; w < 64; ++w)
    for (int q = 0; q < 4; ++q)
      L::StoreUnaligned(state->history[w] + 1 + 4 * q, L::LoadUnaligned(state->history[w] + 19 + 4 * q));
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
