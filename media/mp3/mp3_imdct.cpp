// Alias reduction, the 36- and 12-point inverse transforms with their
// windows, overlap-add and frequency inversion.
#include <cstring>

#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"

namespace {

inline int32_t Saturate(int64_t v) {
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(v);
}

void AliasReduce(int32_t* lines, int boundaries, const Mp3Factors& f) {
  for (int k = 1; k <= boundaries; ++k) {
    int32_t* upper = lines + 18 * k;
    for (int i = 0; i < 8; ++i) {
      const int64_t a = upper[-1 - i];
      const int64_t b = upper[i];
      upper[-1 - i] = Saturate((a * f.aliasCs[i] - b * f.aliasCa[i]) >> 31);
      upper[i] = Saturate((b * f.aliasCs[i] + a * f.aliasCa[i]) >> 31);
    }
  }
}

// Inputs are limited to 8.0 (2^29 in Q26) before the transforms, so that a
// dot product of up to 18 terms with Q29 cosines stays inside 64 bits.
constexpr int32_t kInputLimit = 1 << 29;

template <int N>
inline int32_t Dot(const int32_t* x, const int32_t* c) {
  int64_t sum = 0;
#pragma GCC unroll 18
  for (int k = 0; k < N; ++k) sum += static_cast<int64_t>(x[k]) * c[k];
  return Saturate(sum >> 29);
}

void Limit(const int32_t* in, int32_t* out, int n) {
  for (int k = 0; k < n; ++k) out[k] = in[k] > kInputLimit ? kInputLimit : in[k] < -kInputLimit ? -kInputLimit : in[k];
}

inline int32_t Windowed(int32_t y, int32_t w) { return static_cast<int32_t>((static_cast<int64_t>(y) * w) >> 30); }

// x times a Q28 factor, rounded. Inputs are limited to 2^29 and no value in
// the transform below exceeds 35 times that, so products stay inside 64 bits;
// the multiplication wraps rather than overflowing.
inline int64_t MulQ28(int64_t x, int32_t factor) {
  const uint64_t product = static_cast<uint64_t>(x) * static_cast<uint64_t>(static_cast<int64_t>(factor));
  return static_cast<int64_t>(product + (uint64_t{1} << 27)) >> 28;
}

// X[j] = sum over k < 9 of cos(j (2k + 1) pi / 18) x[k], folding the
// mirrored inputs: even j see their sums, odd j their differences.
inline void Cosine9(const int64_t* x, int64_t* out, const int32_t (*c)[4]) {
  int64_t sums[4], differences[4];
  for (int k = 0; k < 4; ++k) {
    sums[k] = x[k] + x[8 - k];
    differences[k] = x[k] - x[8 - k];
  }
  out[0] = sums[0] + sums[1] + sums[2] + sums[3] + x[4];
  for (int j = 1; j < 9; ++j) {
    const int64_t* v = (j & 1) ? differences : sums;
    const uint64_t sum = static_cast<uint64_t>(v[0]) * static_cast<uint64_t>(static_cast<int64_t>(c[j][0])) +
                         static_cast<uint64_t>(v[1]) * static_cast<uint64_t>(static_cast<int64_t>(c[j][1])) +
                         static_cast<uint64_t>(v[2]) * static_cast<uint64_t>(static_cast<int64_t>(c[j][2])) +
                         static_cast<uint64_t>(v[3]) * static_cast<uint64_t>(static_cast<int64_t>(c[j][3]));
    int64_t value = static_cast<int64_t>(sum + (uint64_t{1} << 27)) >> 28;
    if ((j & 1) == 0) value += (j & 2) ? -x[4] : x[4];  // cos(j pi / 2) = +-1
    out[j] = value;
  }
}

// 36 windowed outputs of one subband's 18 lines. The 18 distinct values of
// the transform are a fourth-kind cosine transform of size 18: twiddled
// inputs, a second-kind transform halved into two of size 9, and a running
// difference. The rest follow from y[17 - i] = -y[i] and y[53 - i] = y[i].
//
// Below 2^25 the inputs need no limit and no value of the transform reaches
// 35 x 2^25 < 2^31, so its outputs need no saturation either: the same
// values without the clamps.
template <bool kSmall>
void Long36(const int32_t* lines, int32_t* out, const int32_t* window, const Mp3Factors& f) {
  int64_t u[18];
  for (int k = 0; k < 18; ++k) {
    const int64_t x = kSmall                      ? lines[k]
                      : lines[k] > kInputLimit  ? kInputLimit
                      : lines[k] < -kInputLimit ? -kInputLimit
                                                : lines[k];
    u[k] = MulQ28(x, f.longTwiddles[k]);
  }
  int64_t sums[9], halves[9], even[9], odd[9];
  for (int k = 0; k < 9; ++k) {
    sums[k] = u[k] + u[17 - k];
    halves[k] = MulQ28(u[k] - u[17 - k], f.longHalving[k]);
  }
  Cosine9(sums, even, f.nineCosines);
  Cosine9(halves, odd, f.nineCosines);
  int64_t v[18];
  for (int j = 0; j < 8; ++j) {
    v[2 * j] = even[j];
    v[2 * j + 1] = odd[j] + odd[j + 1];
  }
  v[16] = even[8];
  v[17] = odd[8];
  int64_t y[18];
  y[0] = v[0] >> 1;
  for (int p = 1; p < 18; ++p) y[p] = v[p] - y[p - 1];
  for (int i = 0; i < 9; ++i) {
    const int32_t a = kSmall ? static_cast<int32_t>(y[9 + i]) : Saturate(y[9 + i]);
    out[i] = Windowed(a, window[i]);
    out[17 - i] = Windowed(-a, window[17 - i]);
    const int32_t b = kSmall ? static_cast<int32_t>(-y[8 - i]) : Saturate(-y[8 - i]);
    out[18 + i] = Windowed(b, window[18 + i]);
    out[35 - i] = Windowed(b, window[35 - i]);
  }
}

// Three 12-point transforms, windowed and overlapped into 36 outputs. The
// subband's lines are window 0's six, then window 1's, then window 2's; each
// transform's outputs obey y[5 - i] = -y[i] and y[17 - i] = y[i].
void Short3x12(const int32_t* lines, int32_t* out, const Mp3Factors& f) {
  int32_t in[18];
  Limit(lines, in, 18);
  int64_t z[36] = {};
  for (int w = 0; w < 3; ++w) {
    const int32_t* x = in + 6 * w;
    int64_t* o = z + 6 + 6 * w;
    for (int r = 0; r < 3; ++r) {
      const int32_t y = Dot<6>(x, f.shortCosines[r]);
      o[r] += Windowed(y, f.shortWindow[r]);
      o[5 - r] += Windowed(-y, f.shortWindow[5 - r]);
      const int32_t y2 = Dot<6>(x, f.shortCosines[r + 3]);
      o[6 + r] += Windowed(y2, f.shortWindow[6 + r]);
      o[11 - r] += Windowed(y2, f.shortWindow[11 - r]);
    }
  }
  for (int i = 0; i < 36; ++i) out[i] = Saturate(z[i]);
}

}  // namespace

int InverseMdct(int32_t lines[576], int32_t subbandSamples[576], int32_t overlap[576], int32_t bound,
                int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag) {
  if (bound < 0 || bound > 576 || *previousSubbands < 0 || *previousSubbands > 32 || blockType < 0 || blockType > 3 ||
      mixedBlockFlag < 0 || mixedBlockFlag > 1)
    return -2;
  const Mp3Factors& f = Mp3GetFactors();
  const bool shortBlock = blockType == 2;
  int n;
  if (!shortBlock) {
    n = (bound + 26) / 18;
  } else {
    n = (bound + 17) / 18;
    if (mixedBlockFlag && n < 2) n = 2;
  }
  if (n > 32) n = 32;
  if (!shortBlock)
    AliasReduce(lines, n - 1, f);
  else if (mixedBlockFlag)
    AliasReduce(lines, 1, f);

  const int active = n > *previousSubbands ? n : *previousSubbands;
  int32_t block[36];
  for (int k = 0; k < active; ++k) {
    int32_t* last = overlap + 18 * k;
    if (k < n) {
      if (!shortBlock || (mixedBlockFlag && k < 2)) {
        const int32_t* window = f.longWindows[shortBlock ? 0 : blockType];
        uint32_t magnitudes = 0;
        for (int i = 0; i < 18; ++i) {
          const int32_t v = lines[18 * k + i];
          magnitudes |= static_cast<uint32_t>(v < 0 ? ~v : v);
        }
        if (magnitudes < (1u << 25))
          Long36<true>(lines + 18 * k, block, window, f);
        else
          Long36<false>(lines + 18 * k, block, window, f);
      } else
        Short3x12(lines + 18 * k, block, f);
    } else {
      std::memset(block, 0, sizeof block);
    }
    const bool invert = (k & 1) != 0;
    for (int t = 0; t < 18; ++t) {
      int32_t v = Saturate(static_cast<int64_t>(block[t]) + last[t]);
      if (invert && (t & 1)) v = -v;
      subbandSamples[32 * t + k] = v;
      last[t] = block[18 + t];
    }
  }
  for (int k = active; k < 32; ++k)
    for (int t = 0; t < 18; ++t) subbandSamples[32 * t + k] = 0;
  *previousSubbands = n;
  return 0;
}
