// Polyphase synthesis: a 32-point cosine transform of each time slot into the
// V ring, then the 512-tap window over the 16 most recent positions.
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"

namespace {

// x times a Q27 factor. The transform's intermediate values stay below 51
// times its largest input, which the caller keeps below 2^30, so the product
// fits; the multiplication wraps rather than overflowing on anything else.
inline int64_t MulQ27(int64_t x, int32_t factor) {
  return static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(static_cast<int64_t>(factor))) >> 27;
}

// X[j] = sum over k of cos(j (2k + 1) pi / 2N) x[k], by halving: the even
// outputs are the half-size transform of the sums of mirrored inputs, the odd
// ones come from the half-size transform of their scaled differences.
template <int N>
inline void FastDct(const int64_t* x, int64_t* out, const int32_t* factors) {
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    constexpr int H = N / 2;
    int64_t sums[H], differences[H], even[H], odd[H];
    const int32_t* c = factors + H - 1;
    for (int k = 0; k < H; ++k) {
      sums[k] = x[k] + x[N - 1 - k];
      differences[k] = MulQ27(x[k] - x[N - 1 - k], c[k]);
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

}  // namespace

int SynthesizePcm(const int32_t subbandSamples[32], int16_t* pcm, Mp3SynthesisState* state, int32_t stride) {
  if (state->position < 0 || state->position > 15) return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const int pos = (state->position + 15) & 15;
  state->position = pos;
  // The transform of this slot, stored in Q24.
  int64_t in[32];
  int64_t x[32];
  constexpr int64_t kLimit = int64_t{1} << 30;
  uint32_t magnitudes = 0;
  for (int k = 0; k < 32; ++k) {
    const int32_t s = subbandSamples[k];
    magnitudes |= static_cast<uint32_t>(s < 0 ? ~s : s);
    in[k] = s > kLimit ? kLimit : s < -kLimit ? -kLimit : s;
  }
  FastDct<32>(in, x, f.dctFactors);
  int32_t stored[32];
  if (magnitudes < (1u << 27)) {
    // Inputs below 2^27 give outputs below 32 x 2^27 (each output is a sum
    // of 32 inputs times cosines), so x / 4 fits 32 bits and needs no clamp.
    for (int j = 0; j < 32; ++j) stored[j] = static_cast<int32_t>(x[j] >> 2);
  } else {
    for (int j = 0; j < 32; ++j) {
      const int64_t q = x[j] >> 2;
      stored[j] = q > 0x7FFFFFFF ? 0x7FFFFFFF : q < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(q);
    }
  }
  // Pair j (samples j and 32 - j) reads word 16 + j at even ages and word
  // 16 - j at odd ones (sample 16: word 0; its even taps are zero). At an even
  // ring index the run of parity 0 takes the even-age word, that of parity 1
  // the odd-age one; at an odd index the other way round.
  const bool evenIndex = (pos & 1) == 0;
  for (int j = 0; j <= 16; ++j) {
    const int32_t atEvenAge = stored[j == 16 ? 0 : 16 + j];
    const int32_t atOddAge = stored[j == 0 ? 16 : 16 - j];
    int32_t* same = state->runs[j][0];
    int32_t* other = state->runs[j][1];
    same[pos] = same[pos + 16] = evenIndex ? atEvenAge : atOddAge;
    other[pos] = other[pos + 16] = evenIndex ? atOddAge : atEvenAge;
  }
  const int step = stride == 1 ? 1 : 2;
  auto put = [pcm, step](int j, int64_t sum) {
    int64_t s = ((sum >> 32) + 64) >> 7;
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    pcm[j * step] = static_cast<int16_t>(s);
  };
  // Sums of exact 64-bit products in any order: the same bits as tap by tap.
  auto dot = [](const int32_t* run, const int64_t* taps) {
    uint64_t sum = 0;
#pragma GCC unroll 16
    for (int t = 0; t < 16; ++t) sum += static_cast<uint64_t>(run[t] * taps[t]);
    return static_cast<int64_t>(sum);
  };
  const int parity = pos & 1;
  put(0, dot(state->runs[0][parity] + pos, f.synthesisTaps[0]));
  put(16, dot(state->runs[16][parity] + pos, f.synthesisTaps[16]));
  for (int j = 1; j < 16; ++j) {
    const int32_t* run = state->runs[j][parity] + pos;
    const int64_t* taps = f.synthesisTaps[j];
    const int64_t* mirror = f.synthesisTaps[32 - j];
    uint64_t sum = 0;
    uint64_t mirrorSum = 0;
#pragma GCC unroll 16
    for (int t = 0; t < 16; ++t) {
      const int64_t a = run[t];
      sum += static_cast<uint64_t>(a * taps[t]);
      mirrorSum += static_cast<uint64_t>(a * mirror[t]);
    }
    put(j, static_cast<int64_t>(sum));
    put(32 - j, static_cast<int64_t>(mirrorSum));
  }
  return 0;
}
