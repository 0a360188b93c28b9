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

int SynthesizePcm(const int32_t subbandSamples[32], int16_t* pcm, int32_t v[16][32], int32_t* position,
                  int32_t stride) {
  if (*position < 0 || *position > 15) return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const int pos = (*position + 15) & 15;
  *position = pos;
  // The transform of this slot, stored in Q24.
  int64_t in[32];
  int64_t x[32];
  constexpr int64_t kLimit = int64_t{1} << 30;
  for (int k = 0; k < 32; ++k) {
    const int64_t s = subbandSamples[k];
    in[k] = s > kLimit ? kLimit : s < -kLimit ? -kLimit : s;
  }
  FastDct<32>(in, x, f.dctFactors);
  int32_t* stored = v[pos];
  for (int j = 0; j < 32; ++j) {
    const int64_t q = x[j] >> 2;
    stored[j] = q > 0x7FFFFFFF ? 0x7FFFFFFF : q < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(q);
  }
  // Output sample j takes word synthesisIndex[j][t] of the position t slots
  // back, times its window tap.
  const int32_t* rows[16];
  for (int t = 0; t < 16; ++t) rows[t] = v[(pos + t) & 15];
  const int step = stride == 1 ? 1 : 2;
  auto put = [pcm, step](int j, int64_t sum) {
    int64_t s = ((sum >> 32) + 64) >> 7;
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    pcm[j * step] = static_cast<int16_t>(s);
  };
  auto single = [&rows, &f](int j) {
    const int32_t* w = f.synthesisWindow[j];
    const int even = f.synthesisIndex[j][0];
    const int odd = f.synthesisIndex[j][1];
    int64_t sum = 0;
    for (int t = 0; t < 16; t += 2)
      sum += static_cast<int64_t>(rows[t][even]) * w[t] + static_cast<int64_t>(rows[t + 1][odd]) * w[t + 1];
    return sum;
  };
  put(0, single(0));
  put(16, single(16));
  // Samples j and 32 - j read the same 16 words with their own taps.
  for (int j = 1; j < 16; ++j) {
    const int32_t* w = f.synthesisWindow[j];
    const int32_t* mirror = f.synthesisWindow[32 - j];
    const int even = f.synthesisIndex[j][0];
    const int odd = f.synthesisIndex[j][1];
    int64_t sum = 0;
    int64_t mirrorSum = 0;
#pragma GCC unroll 8
    for (int t = 0; t < 16; t += 2) {
      const int64_t a = rows[t][even];
      const int64_t b = rows[t + 1][odd];
      sum += a * w[t] + b * w[t + 1];
      mirrorSum += a * mirror[t] + b * mirror[t + 1];
    }
    put(j, sum);
    put(32 - j, mirrorSum);
  }
  return 0;
}
