// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// history ring, then the 512-tap window over the 16 most recent slots, four
// output samples at a time, in single precision.
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_lanes.h"
#include "media/mp3/mp3_tables.h"

namespace {

// X[j] = sum over k of cos(j (2k + 1) pi / 2N) x[k], by halving: the even
// outputs are the half-size transform of the sums of mirrored inputs, the odd
// ones come from the half-size transform of their scaled differences.
template <int N>
inline void FastDct(const float* x, float* out, const float* factors) {
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    constexpr int H = N / 2;
    float sums[H], differences[H], even[H], odd[H];
    const float* c = factors + H - 1;
    for (int k = 0; k < H; ++k) {
      sums[k] = x[k] + x[N - 1 - k];
      differences[k] = (x[k] - x[N - 1 - k]) * c[k];
    }
    FastDct<H>(sums, even, factors);
    FastDct<H>(differences, odd, factors);
    for (int j = 0; j < H - 1; ++j) {
      out[2 * j] = even[j];
      out[2 * j + 1] = odd[j] + odd[j + 1];
    }
    out[N - 2] = even[H - 1];
    out[N - 1] = odd[H - 1];
  }
}

template <class L>
int Synthesize(const float subbandSamples[32], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  if (state->position < 0 || state->position > 15) return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const int pos = (state->position + 15) & 15;
  state->position = pos;
  float x[32];
  FastDct<32>(subbandSamples, x, f.synthesisDctFactors);
  float* words = state->words[pos][0];
  for (int j = 0; j < 64; ++j) words[j] = x[f.synthesisWordIndex[j]];

  // Output sample j is the sum over ages t of the word it reads in the slot
  // of that age times its tap (sign and output scale folded in), accumulated
  // from the newest slot to the oldest.
  const float* rows[16];
  for (int t = 0; t < 16; ++t) rows[t] = state->words[(pos + t) & 15][t & 1];
  typename L::V sums[8];
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v) sums[v] = L::Mul(L::Load(rows[0] + 4 * v), L::Load(f.synthesisTaps[0] + 4 * v));
  for (int t = 1; t < 16; ++t) {
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
      sums[v] = L::Add(sums[v], L::Mul(L::Load(rows[t] + 4 * v), L::Load(f.synthesisTaps[t] + 4 * v)));
  }
  // Clamped to 16 bits, then rounded to the nearest whole number (ties to
  // even): adding 1.5 x 2^23 leaves no fraction bits.
  const int step = stride == 1 ? 1 : 2;
  const typename L::V low = L::Splat(-32768.0f);
  const typename L::V high = L::Splat(32767.0f);
  const typename L::V round = L::Splat(12582912.0f);
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v) {
    const typename L::V clamped = L::Min(L::Max(sums[v], low), high);
    L::StoreWhole16(pcm + 4 * v * step, step, L::Sub(L::Add(clamped, round), round));
  }
  return 0;
}

}  // namespace

int SynthesizePcm(const float subbandSamples[32], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  return Synthesize<Mp3Lanes>(subbandSamples, pcm, state, stride);
}

int SynthesizePcmPlain(const float subbandSamples[32], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  return Synthesize<Mp3PlainLanes>(subbandSamples, pcm, state, stride);
}
