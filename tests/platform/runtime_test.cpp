/*
 * Pins crt::rand to an exact sequence, first by literal values after seed 1, then step by step
 * against an independent model.
 */
#include <gtest/gtest.h>

#include "platform/runtime.h"

TEST(HandsetRand, FirstValuesAfterSeedOne) {
  crt::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int v : expected) EXPECT_EQ(crt::rand(), v);
}

TEST(HandsetRand, MatchesTheLinearCongruentialRecurrence) {
  // Independent model: 64-bit arithmetic reduced modulo 2^32.
  for (unsigned seed : {0u, 7u, 0xFFFFFFFFu, 123456789u}) {
    crt::srand(seed);
    std::uint64_t s = seed;
    for (int i = 0; i < 1000; ++i) {
      s = (s * 214013 + 2531011) % (1ull << 32);
      // Bits 16 to 30 form the output: seed 0 steps to 2531011, which yields 38.
      ASSERT_EQ(crt::rand(), static_cast<int>((s >> 16) & 0x7FFF)) << "seed " << seed << " step " << i;
    }
  }
}
