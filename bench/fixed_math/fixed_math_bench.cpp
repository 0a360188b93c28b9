// Cost of the hot fixed-point helpers: the square root, the two sine/cosine
// forms, the arctangent and the normalisers, over varied inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "simulation/fixed_math.h"

namespace {

constexpr std::size_t kInputs = 4096;  // a power of two, for cheap wrap-around

// A fixed seed makes mt19937 give the same words on each run, so timings compare like with like.
// Callers pass different seeds to keep paired operands unrelated.
std::vector<std::uint32_t> Words(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint32_t> v(kInputs);
  for (auto& w : v) w = rng();
  return v;
}

// Components of every magnitude, as velocities and directions have.
std::vector<Vec3> Vectors(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Vec3> v(kInputs);
  for (auto& e : v) {
    // One shift of 0 to 27 serves all three components, so a vector's parts share a scale. With
    // the extra 1, a component lies in -2^30 to 2^30 - 1 at shift 0 and in -8 to 7 at shift 27.
    const int shift = static_cast<int>(rng() % 28);
    auto comp = [&] { return static_cast<std::int32_t>(rng()) >> (shift + 1); };
    e = Vec3{comp(), comp(), comp()};
  }
  return v;
}

void BM_Sqrt64(benchmark::State& state) {
  const auto lo = Words(1), hi = Words(2);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Sqrt64(Pair64{lo[i], hi[i]}));
    // The mask 4095 takes index 4095 back to 0 without a division, which would weigh on so short a
    // loop.
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_Sqrt64);

void BM_SinCos(benchmark::State& state) {
  const auto a = Words(3);
  std::size_t i = 0;
  SinCosPair r{};
  for (auto _ : state) {
    // Full 32-bit words serve as signed angles, negative ones included. The result comes back
    // through a pointer, so r goes to DoNotOptimize to keep the work alive.
    SinCos(static_cast<std::int32_t>(a[i]), &r);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_SinCos);

void BM_SinCosFromTable(benchmark::State& state) {
  const auto a = Words(4);
  std::size_t i = 0;
  SinCosPair r{};
  for (auto _ : state) {
    SinCosFromTable(static_cast<std::int32_t>(a[i]), &r);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_SinCosFromTable);

void BM_ArcTan(benchmark::State& state) {
  const auto y = Words(5), x = Words(6);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ArcTan(static_cast<std::int32_t>(y[i]), static_cast<std::int32_t>(x[i])));
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_ArcTan);

template <void (*Normalise)(Vec3*)>
void BM_Normalise3(benchmark::State& state) {
  const auto in = Vectors(7);
  std::size_t i = 0;
  for (auto _ : state) {
    // Normalising works in place, so each pass takes a fresh copy; otherwise later laps would time
    // vectors already normalised.
    Vec3 v = in[i];
    Normalise(&v);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK_TEMPLATE(BM_Normalise3, Normalize3);
BENCHMARK_TEMPLATE(BM_Normalise3, Normalize2);
BENCHMARK_TEMPLATE(BM_Normalise3, Normalize3Prescaled);
BENCHMARK_TEMPLATE(BM_Normalise3, Normalize2Prescaled);

template <void (*Normalise)(Vec2*)>
void BM_NormalisePair(benchmark::State& state) {
  const auto in = Vectors(8);
  std::size_t i = 0;
  for (auto _ : state) {
    // The pair forms take two components, so z of the generated vector is dropped.
    Vec2 v{in[i].x, in[i].y};
    Normalise(&v);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK_TEMPLATE(BM_NormalisePair, NormalizePair);
BENCHMARK_TEMPLATE(BM_NormalisePair, NormalizePairPrescaled);

}  // namespace
