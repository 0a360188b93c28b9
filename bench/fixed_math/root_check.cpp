// root_check: Sqrt64 against the floor root over every perfect square k^2 of a
// 32-bit k and both its neighbours k^2 - 1 and k^2 + 1 (where the root steps,
// and where a root one off would show), and against the digit-by-digit root
// over 10^8 random values of every magnitude. Exits 1 at the first difference.
// Run in the Release tree (about 1.3 * 10^10 roots, spread over the cores).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "simulation/fixed_math.h"

namespace {

Pair64 P(std::uint64_t v) { return Pair64{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}; }

std::atomic<bool> failed{false};

void Report(const char* what, std::uint64_t v, std::uint32_t got, std::uint32_t want) {
  if (!failed.exchange(true)) {
    std::printf("{\"ok\":false,\"check\":\"%s\",\"value\":%llu,\"root\":%u,\"expected\":%u}\n", what,
                static_cast<unsigned long long>(v), got, want);
  }
}

// Roots k in [from, to): k^2 - 1, k^2 and k^2 + 1 (for k = 0 only k^2).
void Squares(std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t k = from; k < to && !failed.load(std::memory_order_relaxed); ++k) {
    const std::uint64_t sq = k * k;
    const auto r = static_cast<std::uint32_t>(k);
    std::uint32_t bad = 0;
    bad |= Sqrt64(P(sq)) ^ r;
    if (k > 0) bad |= (Sqrt64(P(sq - 1)) ^ (r - 1)) | (Sqrt64(P(sq + 1)) ^ r);
    if (bad != 0) {
      for (std::uint64_t v : {sq - 1, sq, sq + 1}) {
        const std::uint32_t want = v < sq ? r - 1 : r;
        if ((k > 0 || v == sq) && Sqrt64(P(v)) != want) Report("square", v, Sqrt64(P(v)), want);
      }
    }
  }
}

// Random words shifted right by 0-63 bits, so that short values are as common as long ones.
void Random(std::uint64_t seed, std::uint64_t count) {
  std::mt19937_64 rng(seed);
  for (std::uint64_t i = 0; i < count && !failed.load(std::memory_order_relaxed); ++i) {
    const std::uint64_t w = rng();
    const std::uint64_t v = w >> (w & 63);
    const std::uint32_t got = Sqrt64(P(v)), want = Sqrt64ByDigits(P(v));
    if (got != want) Report("random", v, got, want);
  }
}

}  // namespace

int main() {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  constexpr std::uint64_t kRoots = std::uint64_t{1} << 32;
  constexpr std::uint64_t kRandom = 100000000;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([t, threads] {
      // Interleaved blocks so that every thread gets small and large roots alike.
      constexpr std::uint64_t kBlock = std::uint64_t{1} << 20;
      for (std::uint64_t b = t * kBlock; b < kRoots; b += threads * kBlock) Squares(b, b + kBlock);
      Random(0x5eed0000 + t, kRandom / threads + (t < kRandom % threads ? 1 : 0));
    });
  }
  for (std::thread& t : pool) t.join();
  const std::uint64_t top = ~std::uint64_t{0};  // 2^64 - 1, below (2^32)^2
  if (!failed && Sqrt64(P(top)) != 0xFFFFFFFFu) Report("square", top, Sqrt64(P(top)), 0xFFFFFFFFu);
  if (failed) return 1;
  std::printf("{\"ok\":true,\"squares\":%llu,\"random\":%llu}\n", static_cast<unsigned long long>(kRoots),
              static_cast<unsigned long long>(kRandom));
  return 0;
}
