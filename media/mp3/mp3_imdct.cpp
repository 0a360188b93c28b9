// Alias reduction, the 36- and 12-point inverse transforms with their
// windows, overlap-add and frequency inversion, in single precision, four
// subbands at a time (one per lane).
#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_lanes.h"
#include "media/mp3/mp3_tables.h"

namespace {

// Alias reduction: butterflies across each boundary below `boundaries`
// between the eight lines on either side, four lines at a time.
template <class L>
void AliasReduce(float* lines, int boundaries, const Mp3Factors& f) {
  using V = typename L::V;
  const V cs[2] = {L::Load(f.aliasCsF), L::Load(f.aliasCsF + 4)};
  const V ca[2] = {L::Load(f.aliasCaF), L::Load(f.aliasCaF + 4)};
  for (int k = 1; k <= boundaries; ++k) {
    float* upper = lines + 18 * k;
    for (int h = 0; h < 2; ++h) {
      // Lines 4h.. above the boundary and 4h.. below it, counted downwards.
      const V b = L::LoadUnaligned(upper + 4 * h);
      const V a = L::Reverse(L::LoadUnaligned(upper - 4 - 4 * h));
      const V below = L::Sub(L::Mul(a, cs[h]), L::Mul(b, ca[h]));
      const V above = L::Add(L::Mul(b, cs[h]), L::Mul(a, ca[h]));
      L::StoreUnaligned(upper - 4 - 4 * h, L::Reverse(below));
      L::StoreUnaligned(upper + 4 * h, above);
    }
  }
}

// The lines of subbands [first, first + 4), line by line with one subband
// per lane; subbands from `n` on are zero.
template <class L>
void GatherLines(const float* lines, int first, int n, float (*x)[4]) {
  using V = typename L::V;
  static const float kZeros[18] = {};
  const float* from[4];
  for (int l = 0; l < 4; ++l) from[l] = first + l < n ? lines + 18 * (first + l) : kZeros;
  for (int i = 0; i < 16; i += 4) {
    V q[4];
    for (int l = 0; l < 4; ++l) q[l] = L::LoadUnaligned(from[l] + i);
    L::Transpose(q[0], q[1], q[2], q[3]);
    for (int l = 0; l < 4; ++l) L::Store(x[i + l], q[l]);
  }
  for (int i = 16; i < 18; ++i)
    for (int l = 0; l < 4; ++l) x[i][l] = from[l][i];
}

// X[j] = sum over k < 9 of cos(j (2k + 1) pi / 18) x[k], folding the
// mirrored inputs: even j see their sums, odd j their differences.
template <class L>
inline void Cosine9(const typename L::V* x, typename L::V* out, const float (*c)[4][4]) {
  using V = typename L::V;
  V sums[4], differences[4];
  for (int k = 0; k < 4; ++k) {
    sums[k] = L::Add(x[k], x[8 - k]);
    differences[k] = L::Sub(x[k], x[8 - k]);
  }
  out[0] = L::Add(L::Add(L::Add(L::Add(sums[0], sums[1]), sums[2]), sums[3]), x[4]);
  for (int j = 1; j < 9; ++j) {
    const V* v = (j & 1) ? differences : sums;
    V value = L::Mul(v[0], L::Load(c[j][0]));
    for (int k = 1; k < 4; ++k) value = L::Add(value, L::Mul(v[k], L::Load(c[j][k])));
    if ((j & 1) == 0) value = (j & 2) ? L::Sub(value, x[4]) : L::Add(value, x[4]);  // cos(j pi / 2) = +-1
    out[j] = value;
  }
}

// 36 windowed outputs of each lane's 18 lines. The 18 distinct values of the
// transform are a fourth-kind cosine transform of size 18: twiddled inputs,
// a second-kind transform halved into two of size 9, and a running
// difference. The rest follow from y[17 - i] = -y[i] and y[53 - i] = y[i]
// (the signs are folded into the window).
template <class L>
void Long36(const float (*x)[4], typename L::V* out, const float (*window)[4], const Mp3Factors& f) {
  using V = typename L::V;
  V u[18];
  for (int k = 0; k < 18; ++k) u[k] = L::Mul(L::Load(x[k]), L::Load(f.imdctTwiddles[k]));
  V sums[9], halves[9], even[9], odd[9];
  for (int k = 0; k < 9; ++k) {
    sums[k] = L::Add(u[k], u[17 - k]);
    halves[k] = L::Mul(L::Sub(u[k], u[17 - k]), L::Load(f.imdctHalving[k]));
  }
  Cosine9<L>(sums, even, f.imdctNineCosines);
  Cosine9<L>(halves, odd, f.imdctNineCosines);
  V v[18];
  for (int j = 0; j < 8; ++j) {
    v[2 * j] = even[j];
    v[2 * j + 1] = L::Add(odd[j], odd[j + 1]);
  }
  v[16] = even[8];
  v[17] = odd[8];
  V y[18];
  y[0] = L::Mul(v[0], L::Splat(0.5f));
  for (int p = 1; p < 18; ++p) y[p] = L::Sub(v[p], y[p - 1]);
  for (int i = 0; i < 9; ++i) {
    out[i] = L::Mul(y[9 + i], L::Load(window[i]));
    out[17 - i] = L::Mul(y[9 + i], L::Load(window[17 - i]));
    out[18 + i] = L::Mul(y[8 - i], L::Load(window[18 + i]));
    out[35 - i] = L::Mul(y[8 - i], L::Load(window[35 - i]));
  }
}

// Three 12-point transforms, windowed and overlapped into 36 outputs. Each
// lane's lines are window 0's six, then window 1's, then window 2's; each
// transform's outputs obey y[5 - i] = -y[i] and y[17 - i] = y[i].
template <class L>
void Short3x12(const float (*x)[4], typename L::V* out, const Mp3Factors& f) {
  using V = typename L::V;
  const V zero = L::Splat(0.0f);
  for (int i = 0; i < 36; ++i) out[i] = zero;
  for (int w = 0; w < 3; ++w) {
    V in[6];
    for (int k = 0; k < 6; ++k) in[k] = L::Load(x[6 * w + k]);
    V* o = out + 6 + 6 * w;
    for (int r = 0; r < 6; ++r) {
      const float (*c)[4] = f.imdctShortCosines[r];
      V y = L::Mul(in[0], L::Load(c[0]));
      for (int k = 1; k < 6; ++k) y = L::Add(y, L::Mul(in[k], L::Load(c[k])));
      // Rows 0..2 give outputs r and 5 - r, rows 3..5 outputs 3 + r and 14 - r.
      const int a = r < 3 ? r : 3 + r;
      const int b = r < 3 ? 5 - r : 14 - r;
      o[a] = L::Add(o[a], L::Mul(y, L::Load(f.imdctShortWindow[a])));
      o[b] = L::Add(o[b], L::Mul(y, L::Load(f.imdctShortWindow[b])));
    }
  }
}

template <class L>
int Transform(float lines[576], float (*subbandSamples)[32][4], float overlap[576], int32_t bound,
              int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag) {
  using V = typename L::V;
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
  const int aliasBoundaries = !shortBlock ? n - 1 : mixedBlockFlag ? 1 : 0;
  // Subbands from n up to the previous granule's count put out their
  // overlap; above both, everything is zero.
  const int active = n > *previousSubbands ? n : *previousSubbands;
  AliasReduce<L>(lines, aliasBoundaries, f);
  const float (*longWindow)[4] = f.imdctWindows[shortBlock ? 0 : blockType];
  const V invert = L::Load(f.imdctOddSubbandSigns);
  for (int first = 0; first < 32; first += 4) {
    const V zero = L::Splat(0.0f);
    if (first >= active) {
      for (int g = 0; g < kMp3SlotGroups; ++g)
        for (int l = 0; l < 4; ++l) L::Store(subbandSamples[g][first + l], zero);
      continue;
    }
    alignas(16) float x[18][4];
    GatherLines<L>(lines, first, n, x);
    V block[36];
    if (!shortBlock) {
      Long36<L>(x, block, longWindow, f);
    } else if (!mixedBlockFlag || first > 0) {
      Short3x12<L>(x, block, f);
    } else {
      // The two lowest subbands of a mixed block are long, the others short.
      V longBlock[36];
      Long36<L>(x, longBlock, longWindow, f);
      Short3x12<L>(x, block, f);
      for (int i = 0; i < 36; ++i) {
        alignas(16) float a[4], b[4];
        L::Store(a, longBlock[i]);
        L::Store(b, block[i]);
        a[2] = b[2];
        a[3] = b[3];
        block[i] = L::Load(a);
      }
    }
    // Overlap-add; odd subbands have their odd slots negated. Then from one
    // subband per lane to one slot per lane, four slots at a time.
    V slots[20];
    for (int t = 0; t < 18; ++t) {
      float* last = overlap + 32 * t + first;
      V v = L::Add(block[t], L::Load(last));
      if (t & 1) v = L::Mul(v, invert);
      slots[t] = v;
      L::Store(last, block[18 + t]);
    }
    slots[18] = zero;
    slots[19] = zero;
    for (int g = 0; g < kMp3SlotGroups; ++g) {
      V* q = slots + 4 * g;
      L::Transpose(q[0], q[1], q[2], q[3]);
      for (int l = 0; l < 4; ++l) L::Store(subbandSamples[g][first + l], q[l]);
    }
  }
  *previousSubbands = n;
  return 0;
}

}  // namespace

int InverseMdct(float lines[576], float subbandSamples[kMp3SlotGroups][32][4], float overlap[576], int32_t bound,
                int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag) {
  return Transform<Mp3Lanes>(lines, subbandSamples, overlap, bound, previousSubbands, blockType, mixedBlockFlag);
}

int InverseMdctPlain(float lines[576], float subbandSamples[kMp3SlotGroups][32][4], float overlap[576],
                     int32_t bound,
                     int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag) {
  return Transform<Mp3PlainLanes>(lines, subbandSamples, overlap, bound, previousSubbands, blockType,
                                  mixedBlockFlag);
}
