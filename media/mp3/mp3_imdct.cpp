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

// 36 windowed outputs of one subband's 18 lines. The unwindowed outputs obey
// y[17 - i] = -y[i] and y[53 - i] = y[i], so 18 of them are computed.
void Long36(const int32_t* lines, int32_t* out, const int32_t* window, const Mp3Factors& f) {
  int32_t in[18];
  Limit(lines, in, 18);
  for (int r = 0; r < 9; ++r) {
    const int32_t y = Dot<18>(in, f.longCosines[r]);
    out[r] = Windowed(y, window[r]);
    out[17 - r] = Windowed(-y, window[17 - r]);
  }
  for (int r = 9; r < 18; ++r) {
    const int i = r + 9;
    const int32_t y = Dot<18>(in, f.longCosines[r]);
    out[i] = Windowed(y, window[i]);
    out[53 - i] = Windowed(y, window[53 - i]);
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
      if (!shortBlock)
        Long36(lines + 18 * k, block, f.longWindows[blockType], f);
      else if (mixedBlockFlag && k < 2)
        Long36(lines + 18 * k, block, f.longWindows[0], f);
      else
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
