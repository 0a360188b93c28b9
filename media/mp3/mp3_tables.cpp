/*
 * Holds the integer tables the decoder looks up and computes its floating-point factors from
 * closed formulas. Mp3GetFactors runs Build on its first call and then returns the same object.
 * Build works in double precision and narrows a value only when storing it, and it writes most
 * transform factors as four equal copies, so one aligned load gives the same factor to four lanes.
 * Signs that follow from transform symmetry are folded into the windows and taps here, so the
 * layout of these tables and the order in which the transforms leave their outputs must change
 * together.
 */
#include "media/mp3/mp3_tables.h"

#include <cmath>

const int32_t kMp3Bitrates[2][15] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};

// The columns are in header index order, not sorted by rate, and the frame lengths and band tables
// use the same order. For example id 1, sampling index 0 and bitrate index 9 mean 44100 Hz and 128
// kbit/s, and 144000 x 128 / 44100 = 417.96 gives the 417 in kMp3FrameLengths[1][9].
const int32_t kMp3SampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// floor(144000 x kbit/s / rate) for MPEG-1, floor(72000 x kbit/s / rate) for MPEG-2.
const int32_t kMp3FrameLengths[2][45] = {
    {0, 26, 52, 78, 104, 130, 156, 182, 208, 261, 313, 365, 417, 470, 522,
     0, 24, 48, 72, 96, 120, 144, 168, 192, 240, 288, 336, 384, 432, 480,
     0, 36, 72, 108, 144, 180, 216, 252, 288, 360, 432, 504, 576, 648, 720},
    {0, 104, 130, 156, 182, 208, 261, 313, 365, 417, 522, 626, 731, 835, 1044,
     0, 96, 120, 144, 168, 192, 240, 288, 336, 384, 480, 576, 672, 768, 960,
     0, 144, 180, 216, 252, 288, 360, 432, 504, 576, 720, 864, 1008, 1152, 1440},
};

const uint16_t kMp3LongBands[6][23] = {
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
};

// Boundaries within one short window: 13 bands over 192 lines, a third of the 576 because three
// windows share a granule.
const uint16_t kMp3ShortBands[6][14] = {
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
};

const uint8_t kMp3Pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const uint8_t kMp3Slen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// Each long row adds up to 21, each short row to 36 (12 bands in 3 windows) and each mixed row to
// 33 (6 long bands plus 9 short ones in 3 windows). An edit must keep these sums.
const uint8_t kMp3PartitionSizes[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

const uint8_t kMp3Linbits[19] = {0, 0, 0, 1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};

const int32_t kMp3SynthesisWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5,
    -5, -6, -7, -7, -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26,
    -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208,
    -213, -218, -222, -225, -227, -228, -228, -227, -224, -221, -215, -208, -200, -189, -177, -163,
    -146, -127, -106, -83, -57, -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401,
    459, 519, 581, 645, 711, 779, 848, 919, 991, 1064, 1137, 1210, 1283, 1356, 1428, 1498,
    1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962, 2001, 2032, 2057, 2075, 2085, 2087, 2080, 2063,
    2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082, -70, 998, 2122, 3300, 4533, 5818, 7154, 8540,
    9975, 11455, 12980, 14548, 16155, 17799, 19478, 21189, 22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640,
    37489, 39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684,
    64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908, 74313, 74630, 74856, 74992,
    75038,
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The standard's window D[i], i = 0..511.
double SynthesisWindow(int i) {
  // The stored half is mirrored around its peak at 256, so i = 300 reads entry 212.
  int j = i <= 256 ? i : 512 - i;
  double v = kMp3SynthesisWindowHalf[j] / 65536.0;
  // The sign goes by i, not by the mirrored j: 212 has bit 64 set but 300 does not, so D[300]
  // stays positive at 16155 / 65536.
  return (i & 64) ? -v : v;
}

void Build(Mp3Factors* f) {
  // 8206 is the largest magnitude a code can give: 15 from the pair plus 8191 from 13 linbits.
  for (int i = 0; i <= 8206; ++i) f->powers43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
  for (int n = 0; n < 512; ++n) f->quarterSteps[n] = static_cast<float>(std::pow(2.0, -n / 4.0));
  for (int p = 0; p < 7; ++p) {
    double ratio = std::tan(p * kPi / 12.0);
    // Position 6 is a right angle, where the tangent has no finite value, so the limit 1 is stored
    // directly. Position 3 gives tan = 1 and a ratio of 0.5.
    f->intensityRatios[p] = static_cast<float>(p == 6 ? 1.0 : ratio / (1.0 + ratio));
  }

  static const double kAlias[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // Dividing by the root makes cs^2 + ca^2 = 1, so each butterfly is a rotation and keeps the
    // energy. The first pair is about 0.8575 and -0.5145.
    double root = std::sqrt(1.0 + kAlias[i] * kAlias[i]);
    f->aliasCsF[i] = static_cast<float>(1.0 / root);
    f->aliasCaF[i] = static_cast<float>(kAlias[i] / root);
  }
  auto splat = [](float* lanes, double v) {
    for (int l = 0; l < 4; ++l) lanes[l] = static_cast<float>(v);
  };

  // Windows of the four block types (type 2 is only used by the short transform).
  double window[4][36];
  for (int i = 0; i < 36; ++i) {
    double normal = std::sin(kPi / 36.0 * (i + 0.5));
    window[0][i] = normal;
    window[2][i] = normal;
    // Type 1 rises like the normal window, stays at 1 for 18..23, falls along the short sine for
    // 24..29 and is zero from 30. Type 3 is its mirror image: entry i equals entry 35 - i of type
    // 1.
    window[1][i] = i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0;
    window[3][i] = i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
  }
  for (int type = 0; type < 4; ++type)
    for (int i = 0; i < 36; ++i) splat(f->imdctWindows[type][i], i < 9 ? window[type][i] : -window[type][i]);
  for (int k = 0; k < 18; ++k) splat(f->imdctTwiddles[k], 2.0 * std::cos((2 * k + 1) * kPi / 72.0));
  // The largest angle is 17 pi / 36, or 85 degrees, so the divisor never reaches zero.
  for (int k = 0; k < 9; ++k) splat(f->imdctHalving[k], 1.0 / (2.0 * std::cos((2 * k + 1) * kPi / 36.0)));
  // Four columns are enough for nine inputs: at k = 4 the cosine is just 0, 1 or -1, and input 8 -
  // k has the cosine of input k times (-1)^j.
  for (int j = 0; j < 9; ++j)
    for (int k = 0; k < 4; ++k) splat(f->imdctNineCosines[j][k], std::cos(j * (2 * k + 1) * kPi / 18.0));
  // Only six of the twelve outputs need a row, here i = 0, 1, 2, 6, 7, 8. Output 5 - i is the
  // negative of output i in the first half, and output 17 - i equals output i in the second.
  for (int r = 0; r < 6; ++r) {
    const int i = r < 3 ? r : r + 3;
    for (int k = 0; k < 6; ++k) splat(f->imdctShortCosines[r][k], std::cos(kPi / 24.0 * (2 * i + 7) * (2 * k + 1)));
  }
  for (int i = 0; i < 12; ++i) {
    const double w = std::sin(kPi / 12.0 * (i + 0.5));
    // Outputs 3..5 are the negated mirrors of 2..0, and the window carries that minus sign.
    splat(f->imdctShortWindow[i], i >= 3 && i < 6 ? -w : w);
  }
  for (int l = 0; l < 4; ++l) f->imdctOddSubbandSigns[l] = (l & 1) ? -1.0f : 1.0f;
  // Sizes are packed one after another: N = 2 takes entry 0, N = 4 entries 1..2, and N = 32
  // entries 15..30. FastDct finds its row with the same N / 2 - 1 offset.
  for (int n = 2; n <= 32; n *= 2)
    for (int k = 0; k < n / 2; ++k)
      splat(f->synthesisDctFactors[n / 2 - 1 + k], 1.0 / (2.0 * std::cos((2 * k + 1) * kPi / (2.0 * n))));

  // Output sample j sums, over the 16 most recent slots t, one transform
  // output (16 + j, or 48 - j above 16, at even t; 16 - j, or j - 16 above
  // 16, at odd t) with the window tap D[64 (t / 2) + j] (even t) or
  // D[64 (t / 2) + 32 + j] (odd t), with the sign the symmetry gives.
  for (int j = 0; j < 32; ++j) {
    for (int t = 0; t < 16; ++t) {
      const bool even = (t & 1) == 0;
      const double d = SynthesisWindow(64 * (t / 2) + (even ? 0 : 32) + j);
      // These signs come from X[64 - m] = -X[m] and X[32] = 0. Even slots need X[16 + j], which is
      // zero at j = 16 and folds to -X[48 - j] above it; odd slots need X[48 + j], which is -X[16
      // - j].
      const double sign = !even ? -1.0 : j < 16 ? 1.0 : j == 16 ? 0.0 : -1.0;
      // The factor 32768 brings the sum to 16-bit range. For j = 20 and t = 3 the tap is -D[116] x
      // 32768 = 1817 / 2 = 908.5.
      splat(f->synthesisTaps[t][j], sign * d * 32768.0);
    }
  }
}

}  // namespace

const Mp3Factors& Mp3GetFactors() {
  // The language runs a local static's initializer once, even if several threads arrive together.
  // The storage is static too, so the returned reference stays valid and the large struct never
  // sits on the stack.
  static const Mp3Factors* factors = [] {
    static Mp3Factors storage;
    Build(&storage);
    return &storage;
  }();
  return *factors;
}
