// Code tables, quantiser tables and the inverse DCT checked against
// derivations made here from the format's description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/vp3/vp3_huffman.h"
#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

TEST(Vp3Huffman, DcTableZeroFromFrequencyCountsMatchesTheCodeTable) {
  Vp3HuffmanCode built[32];
  Vp3CodesFromCounts(kVp3DcTable0Counts, built);
  for (int token = 0; token < 32; ++token) {
    EXPECT_EQ(built[token].length, kVp3HuffmanCodes[0][token].length) << "token " << token;
    EXPECT_EQ(built[token].pattern, kVp3HuffmanCodes[0][token].pattern) << "token " << token;
  }
}

TEST(Vp3Huffman, AllEightyTablesAreCompletePrefixCodes) {
  for (int t = 0; t < 80; ++t) {
    // Kraft sum exactly 1 (in units of 2^-16) and no code a prefix of another.
    uint64_t kraft = 0;
    for (int a = 0; a < 32; ++a) {
      const Vp3HuffmanCode& ca = kVp3HuffmanCodes[t][a];
      ASSERT_GE(ca.length, 1);
      ASSERT_LE(ca.length, 16);
      ASSERT_LT(ca.pattern, 1u << ca.length);
      kraft += uint64_t{1} << (16 - ca.length);
      for (int b = 0; b < 32; ++b) {
        const Vp3HuffmanCode& cb = kVp3HuffmanCodes[t][b];
        if (a == b || cb.length < ca.length) continue;
        EXPECT_NE(cb.pattern >> (cb.length - ca.length), ca.pattern) << "table " << t << " tokens " << a << "," << b;
      }
    }
    EXPECT_EQ(kraft, uint64_t{1} << 16) << "table " << t;
    Vp3HuffmanTable table;
    EXPECT_TRUE(Vp3BuildHuffmanTable(kVp3HuffmanCodes[t], &table)) << "table " << t;
  }
}

TEST(Vp3Huffman, WalkDecodesEveryCodeOfEveryTable) {
  for (int t = 0; t < 80; ++t) {
    Vp3HuffmanTable table;
    Vp3BuildHuffmanTable(kVp3HuffmanCodes[t], &table);
    for (int token = 0; token < 32; ++token) {
      const Vp3HuffmanCode& c = kVp3HuffmanCodes[t][token];
      // The code, left-aligned in 3 bytes, followed by a marker bit pattern.
      uint32_t bits = (uint32_t{c.pattern} << (24 - c.length)) | (0x5A5A5Au >> c.length);
      uint8_t bytes[3] = {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
      Vp3BitReader reader;
      Vp3BitReaderStart(&reader, bytes, 3);
      ASSERT_EQ(Vp3HuffmanWalk(&reader, &table), token) << "table " << t;
      EXPECT_EQ(Vp3ReadBits(&reader, 24 - c.length), (0x5A5A5Au >> c.length) & ((1u << (24 - c.length)) - 1));
    }
  }
}

TEST(Vp3Huffman, TokenLookupMatchesThePlainReadingOfEveryPattern) {
  // Every table, every pattern of the lookup's bits, followed by random bits:
  // a token with its extra bits within the pattern has its entry (bits
  // taken, queue entry or end-of-block run); a longer one, or a run to the
  // end of the frame, has the mark to read it the plain way.
  constexpr int kBits = kVp3TokenLookupBits;
  uint32_t state = 17;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  int kept = 0;
  for (int t = 0; t < 80; ++t) {
    Vp3HuffmanTable table;
    Vp3BuildHuffmanTable(kVp3HuffmanCodes[t], &table);
    static Vp3TokenLookup lookup;
    Vp3BuildTokenLookup(&table, lookup);
    for (uint32_t bits = 0; bits < (1u << kBits); ++bits) {
      for (int tail = 0; tail < 3; ++tail) {
        const uint32_t word = bits << (32 - kBits) | (next() >> kBits);
        const uint32_t more = next();
        const uint8_t bytes[8] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                  static_cast<uint8_t>(word >> 8),  static_cast<uint8_t>(word),
                                  static_cast<uint8_t>(more >> 24), static_cast<uint8_t>(more >> 16),
                                  static_cast<uint8_t>(more >> 8),  static_cast<uint8_t>(more)};
        Vp3BitReader reader;
        Vp3BitReaderStart(&reader, bytes, 8);
        uint32_t run = 0;
        const uint32_t plain = Vp3ReadTokenLookupEntry(&reader, &table, &run);
        const uint64_t taken = Vp3BitsTaken(&reader, bytes);
        const bool ends = (plain & kVp3LookupEndsBlocks) != 0;
        uint32_t want = kVp3LookupSpecial;
        if (taken <= kBits && !(ends && run == kVp3RunForever)) {
          want = plain | (ends ? run : 0) | static_cast<uint32_t>(taken) << kVp3LookupLengthShift;
          ++kept;
        }
        ASSERT_EQ(lookup[bits], want) << "table " << t << " bits " << bits;
      }
    }
  }
  EXPECT_GT(kept, 80 * 3 * (1 << kBits) / 2);  // most patterns hold a whole token
}

namespace {

// Dequantisation factor the way the format's general description states it:
// scale x base / 100 times 4, clamped below by the minimum quantiser.
int Expected(int scale, int base, int minimum) {
  int value = scale * base / 100 * 4;
  if (value > 4096) value = 4096;
  return value < minimum ? minimum : value;
}

struct DecoderHolder {
  Vp3Decoder* d = nullptr;
  DecoderHolder(int w, int h) { Vp3Create(&d, w, h); }
  ~DecoderHolder() { Vp3Destroy(&d); }
};

}  // namespace

TEST(Vp3Dequant, TablesMatchTheQuantiserFormulaAtSeveralIndexes) {
  DecoderHolder h(32, 32);
  ASSERT_NE(h.d, nullptr);
  for (int qi : {0, 1, 31, 47, 63}) {
    Vp3BuildDequantTables(h.d, kVp3AcScale[qi]);
    const uint8_t* bases[4] = {kVp3IntraLumaBase, kVp3IntraChromaBase, kVp3InterBase, kVp3InterBase};
    const int dcMin[4] = {16, 16, 32, 32};
    const int acMin[4] = {8, 8, 16, 16};
    for (int t = 0; t < 4; ++t) {
      for (int c = 0; c < 64; ++c) {
        int natural = kVp3ZigZag[c];
        int want = c == 0 ? Expected(kVp3DcScale[qi], bases[t][natural], dcMin[t])
                          : Expected(kVp3AcScale[qi], bases[t][natural], acMin[t]);
        ASSERT_EQ(h.d->dequant[t][c], want) << "qi " << qi << " table " << t << " position " << c;
      }
    }
  }
}

TEST(Vp3Dequant, QualityOutsideTheScaleRangeIsClamped) {
  DecoderHolder h(32, 32);
  ASSERT_NE(h.d, nullptr);
  int16_t atLimit[4][64];
  const struct { int outside, limit; } cases[] = {{5, 10}, {0, 10}, {501, 500}, {2000, 500}};
  for (const auto& c : cases) {
    Vp3BuildDequantTables(h.d, c.limit);
    for (int t = 0; t < 4; ++t) std::memcpy(atLimit[t], h.d->dequant[t], sizeof(atLimit[t]));
    Vp3BuildDequantTables(h.d, c.outside);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(std::memcmp(atLimit[t], h.d->dequant[t], sizeof(atLimit[t])), 0) << c.outside;
  }
  EXPECT_EQ(Vp3ScaleIndex(5), 63);
  EXPECT_EQ(Vp3ScaleIndex(9999), 0);
  for (int qi = 0; qi < 64; ++qi) EXPECT_EQ(Vp3ScaleIndex(kVp3AcScale[qi]), qi);
}

TEST(Vp3Tables, ZigZagIsAPermutationWalkingAntiDiagonals) {
  bool seen[64] = {};
  for (int c = 0; c < 64; ++c) {
    ASSERT_FALSE(seen[kVp3ZigZag[c]]);
    seen[kVp3ZigZag[c]] = true;
    if (c > 0) {
      int prev = kVp3ZigZag[c - 1];
      int cur = kVp3ZigZag[c];
      int prevDiagonal = prev / 8 + prev % 8;
      int diagonal = cur / 8 + cur % 8;
      EXPECT_TRUE(diagonal == prevDiagonal || diagonal == prevDiagonal + 1) << c;
    }
  }
}

TEST(Vp3Idct, SingleCoefficientsFollowTheCosineBasis) {
  // Each transform output is within 1.5 of the exact orthonormal inverse DCT
  // (scaled by 1/4: a DC of 32 gives 1).
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  alignas(16) int16_t dequant[64];
  for (int16_t& q : dequant) q = 1;
  for (int c = 1; c < 64; ++c) {
    for (int amplitude : {-2000, -64, 100, 1500}) {
      alignas(16) int16_t coefficients[64] = {};
      int natural = kVp3ZigZag[c];
      coefficients[Vp3BlockOrder(natural)] = static_cast<int16_t>(amplitude);
      int16_t residual[64];
      k.idct[64](coefficients, dequant, residual);
      int u = natural % 8;  // horizontal frequency
      int v = natural / 8;  // vertical frequency
      for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 8; ++x) {
          double cu = u == 0 ? std::sqrt(0.5) : 1.0;
          double cv = v == 0 ? std::sqrt(0.5) : 1.0;
          double exact = amplitude / 16.0 * cu * cv * std::cos((2 * x + 1) * u * M_PI / 16) *
                         std::cos((2 * r + 1) * v * M_PI / 16);
          ASSERT_NEAR(residual[r * 8 + x], exact, 1.5) << "position " << c << " at " << r << "," << x;
        }
      }
      // The reduced transform agrees with the full one whenever it applies.
      if (c <= 10) {
        int16_t reduced[64];
        k.idct[c + 1](coefficients, dequant, reduced);
        EXPECT_EQ(std::memcmp(reduced, residual, sizeof(reduced)), 0) << c;
      }
    }
  }
}

TEST(Vp3Idct, DcOnlyBlocksUseTheRoundedShortcut) {
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  alignas(16) int16_t dequant[64];
  for (int16_t& q : dequant) q = 16;
  for (int dc : {-300, -1, 0, 1, 7, 255}) {
    alignas(16) int16_t coefficients[64] = {};
    coefficients[0] = static_cast<int16_t>(dc);
    int16_t residual[64];
    k.idct[1](coefficients, dequant, residual);
    int want = static_cast<int>(std::floor((dc * 16 + 15) / 32.0));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(residual[i], want) << dc;
  }
}

TEST(Vp3Idct, FastTransformMatchesThePlainOneBitForBit) {
  // Random blocks of every density, extreme values included (where the
  // format's 16-bit truncations matter).
  uint32_t state = 1;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  const int16_t extremes[] = {32767, -32768, 32760, -32761, 16384, -16385};
  for (int n = 0; n < 20000; ++n) {
    int16_t natural[64] = {};
    const int used = 1 + static_cast<int>(next() % 64);
    for (int c = 0; c < used; ++c) {
      uint32_t pick = next();
      int16_t value;
      if (n % 5 == 0) value = extremes[pick % 6];
      else if (n % 2) value = static_cast<int16_t>(static_cast<int>(pick % 4001) - 2000);
      else value = static_cast<int16_t>(pick);
      natural[kVp3ZigZag[c]] = value;
    }
    int16_t plain[64];
    int16_t fast[64];
    Vp3Idct2DReference(natural, plain);
    Vp3Idct2D(natural, fast);
    ASSERT_EQ(std::memcmp(plain, fast, sizeof(plain)), 0) << "block " << n;
  }
}

namespace {

// Random numbers for the kernel tests; Block makes blocks for the transform
// kernels, in block order: coefficients only before coding position `count`
// (some of them zero), random dequantisation tables, small, wide and extreme
// values.
struct KernelRandom {
  uint32_t state;
  uint32_t Next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
  void Block(int n, int count, int16_t* block, int16_t* dequant) {
    static const int16_t kExtremes[] = {32767, -32768, 32760, -32761, 16384, -16385, 1, -1};
    for (int i = 0; i < 64; ++i) {
      block[i] = 0;
      dequant[i] = static_cast<int16_t>(n % 7 == 0 ? Next() : 1 + Next() % 300);
    }
    for (int c = 0; c < count; ++c) {
      if (n % 3 == 0 && Next() % 2) continue;
      const uint32_t pick = Next();
      int16_t value;
      if (n % 5 == 0) value = kExtremes[pick % 8];
      else if (n % 2) value = static_cast<int16_t>(static_cast<int>(pick % 401) - 200);
      else value = static_cast<int16_t>(pick);
      block[Vp3BlockOrder(kVp3ZigZag[c])] = value;
    }
  }
};

}  // namespace

TEST(Vp3Idct, EveryKernelMatchesThePlainTransformOfItsBlocks) {
  // Each kernel chosen by the position reached (DC-only blocks, the first
  // four rows and columns, full blocks) against dequantisation into natural
  // order and the plain transform.
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  KernelRandom random{21};
  for (int n = 0; n < 30000; ++n) {
    const int count = n % 65;
    alignas(16) int16_t block[64];
    alignas(16) int16_t dequant[64];
    random.Block(n, count, block, dequant);
    int16_t plain[64];
    int16_t fast[64];
    Vp3IdctBlockReference(block, dequant, plain);
    k.idct[count](block, dequant, fast);
    if (count <= 1) {
      // A lone DC term takes the format's rounded shortcut.
      const int dc = static_cast<int16_t>(block[0] * dequant[0]);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], static_cast<int16_t>((dc + 15) >> 5)) << "block " << n;
      continue;
    }
    ASSERT_EQ(std::memcmp(plain, fast, sizeof(plain)), 0) << "block " << n << " count " << count;
  }
}

TEST(Vp3Idct, IntraKernelsMatchTheTransformThenTheReconstruction) {
  // The transform with the intra reconstruction at once, against the
  // transform kernel followed by the reconstruction kernel, for every
  // position reached; samples clamp at both ends. Samples around the block
  // stay untouched.
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  KernelRandom random{77};
  constexpr int kStride = 24;
  for (int n = 0; n < 20000; ++n) {
    const int count = n % 65;
    alignas(16) int16_t block[64];
    alignas(16) int16_t dequant[64];
    random.Block(n, count, block, dequant);
    uint8_t want[kStride * 10];
    uint8_t got[kStride * 10];
    for (size_t i = 0; i < sizeof(want); ++i) want[i] = got[i] = static_cast<uint8_t>(random.Next());
    int16_t residual[64];
    k.idct[count](block, dequant, residual);
    k.reconIntra(want + kStride + 4, kStride, residual);
    k.idctIntra[count](block, dequant, got + kStride + 4, kStride);
    ASSERT_EQ(std::memcmp(want, got, sizeof(want)), 0) << "block " << n << " count " << count;
  }
}

TEST(Vp3LoopFilter, EdgeKernelsFollowTheBoundingTable) {
  // Brute force from the bounding table: d = f((p0 - p3 + 3 (p2 - p1) + 4) >> 3),
  // p1 + d and p2 - d clamped, for random edges and every non-zero limit.
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  uint32_t state = 5;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state >> 24);
  };
  constexpr int kStride = 16;
  int bound[512];
  for (int limit = 1; limit <= 30; ++limit) {
    k.buildBounding(bound, limit);
    for (int x = -256; x < 256; ++x) {
      int m = x < 0 ? -x : x;
      int want = m < limit ? x : (m < 2 * limit ? (x < 0 ? -(2 * limit - m) : 2 * limit - m) : 0);
      ASSERT_EQ(bound[x + 256], want);
    }
    for (int n = 0; n < 40; ++n) {
      uint8_t block[kStride * kStride];
      for (uint8_t& v : block) v = (n % 4 == 0) ? static_cast<uint8_t>(n * 3 + (next() & 7)) : next();
      uint8_t expected[kStride * kStride];
      std::memcpy(expected, block, sizeof(block));
      const bool vertical = n % 2 == 0;
      uint8_t* at = block + 4 * kStride + 4;
      uint8_t* want = expected + 4 * kStride + 4;
      for (int i = 0; i < 8; ++i) {
        const int step = vertical ? 1 : kStride;   // across the edge
        const int along = vertical ? kStride : 1;  // along the edge
        uint8_t* q = want + i * along;
        int p0 = q[-2 * step], p1 = q[-step], p2 = q[0], p3 = q[step];
        int d = bound[256 + ((p0 - p3 + 3 * (p2 - p1) + 4) >> 3)];
        q[-step] = Vp3Clamp255(p1 + d);
        q[0] = Vp3Clamp255(p2 - d);
      }
      if (vertical) k.filterAcrossVertical(at, kStride, bound, limit);
      else k.filterAcrossHorizontal(at, kStride, bound, limit);
      ASSERT_EQ(std::memcmp(block, expected, sizeof(block)), 0) << "limit " << limit << " case " << n;
    }
  }
}

TEST(Vp3Borders, ExtensionKernelMatchesThePlainForm) {
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  KernelRandom random{3};
  auto next = [&random]() { return static_cast<uint8_t>(random.Next() >> 8); };
  const struct { int width, height, border; } planes[] = {
      {176, 144, 16}, {88, 72, 8}, {16, 16, 16}, {8, 8, 8}, {24, 40, 8}, {12, 6, 4}, {20, 10, 16}};
  for (const auto& p : planes) {
    const int stride = p.width + 2 * p.border;
    const size_t bytes = static_cast<size_t>(stride * (p.height + 2 * p.border));
    std::vector<uint8_t> plain(bytes);
    for (uint8_t& v : plain) v = next();
    std::vector<uint8_t> fast = plain;
    const int origin = p.border * stride + p.border;
    Vp3ExtendPlaneReference(plain.data() + origin, stride, p.width, p.height, p.border);
    k.extendPlane(fast.data() + origin, stride, p.width, p.height, p.border);
    ASSERT_EQ(plain, fast) << p.width << "x" << p.height << " border " << p.border;
    // Spot checks of the plain form: corners take the picture's corner samples.
    EXPECT_EQ(plain[0], plain[static_cast<size_t>(origin)]);
    EXPECT_EQ(plain[bytes - 1], plain[static_cast<size_t>(origin + (p.height - 1) * stride + p.width - 1)]);
  }
}

TEST(Vp3Borders, ByteCopyKernelCopiesExactlyItsRange) {
  Vp3Kernels k;
  Vp3InstallKernels(&k);
  KernelRandom random{8};
  auto next = [&random]() { return random.Next(); };
  std::vector<uint8_t> src(600);
  for (int n = 0; n < 400; ++n) {
    for (uint8_t& v : src) v = static_cast<uint8_t>(next());
    std::vector<uint8_t> dst(600, 0xA5);
    const size_t count = n < 80 ? static_cast<size_t>(n) : next() % 520;
    const size_t from = next() % 16;
    const size_t to = next() % 16;
    std::vector<uint8_t> want = dst;
    std::memcpy(want.data() + to, src.data() + from, count);
    k.copyBytes(dst.data() + to, src.data() + from, count);
    ASSERT_EQ(dst, want) << count << " bytes";
  }
}
