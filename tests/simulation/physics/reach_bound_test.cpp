// The sliding ball's pockets, jaw points and jaw segments that the table
// prediction passes over without a root search: for every one of them the
// root search itself finds nothing before the horizon. Random balls, circles and horizons over
// the whole range the bound accepts, many of them close to its edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "tests/simulation/physics/physics_support.h"

namespace {

using namespace physics_test;

TEST(SlidingReachBound, PassedOverCirclesHaveNoRootBeforeTheHorizon) {
  EmptyTable();
  std::mt19937_64 rng(19);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng() >> 11) / 9007199254740992.0; };
  const std::int64_t capture = static_cast<std::int64_t>((static_cast<std::uint64_t>(tableGeometry.pocketCaptureRadiusSq.hi) << 32) |
                                                         tableGeometry.pocketCaptureRadiusSq.lo);
  int passed = 0, searched = 0;
  for (int k = 0; k < 400000; ++k) {
    BallMotion m{};
    m.state = kSliding;
    m.position = Vec3{Fix(uniform(-40, 40)), 0, Fix(uniform(-70, 70))};
    m.direction = Unit(uniform(-1, 1), uniform(-1, 1));
    m.speed = Fix(k % 4 == 0 ? uniform(0, 5) : uniform(0, 720));
    m.slipDirection = Unit(uniform(-1, 1), uniform(-1, 1));
    const double reach = k % 3 == 0 ? 3.0 : 40.0;  // centres near the ball, or anywhere
    const Vec3 centre{m.position.x + Fix(uniform(-reach, reach)), 0, m.position.y + Fix(uniform(-reach, reach))};
    const bool jaw = (k & 1) != 0;
    const std::int64_t r2 = jaw ? (std::int64_t{1} << 32) : capture;
    const std::uint32_t horizon = k % 5 == 0 ? static_cast<std::uint32_t>(rng() % (1u << 25))
                                             : static_cast<std::uint32_t>(rng() % (1u << 22));
    if (!SlidingCirclePassedOver(m, centre, r2, horizon)) {
      ++searched;
      continue;
    }
    ++passed;
    const std::int64_t t = SolveContactTime(SlidingCirclePolynomial(m, centre, r2, horizon, jaw));
    ASSERT_TRUE(t < 0 || t >= static_cast<std::int64_t>(horizon))
        << "case " << k << ": root " << t << " before the horizon " << horizon;
  }
  // Both kinds occur in numbers.
  EXPECT_GT(passed, 50000);
  EXPECT_GT(searched, 50000);
}

TEST(SlidingReachBound, PassedOverJawSegmentLinesAreNotCrossedBeforeTheHorizon) {
  EmptyTable();
  std::mt19937_64 rng(23);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng() >> 11) / 9007199254740992.0; };
  int passed = 0, searched = 0;
  for (int k = 0; k < 400000; ++k) {
    BallMotion m{};
    m.state = kSliding;
    m.position = Vec3{Fix(uniform(-40, 40)), 0, Fix(uniform(-70, 70))};
    m.direction = Unit(uniform(-1, 1), uniform(-1, 1));
    m.speed = Fix(k % 4 == 0 ? uniform(0, 5) : uniform(0, 720));
    m.slipDirection = Unit(uniform(-1, 1), uniform(-1, 1));
    const int j = static_cast<int>(rng() % 12);
    const std::uint32_t horizon = k % 5 == 0 ? static_cast<std::uint32_t>(rng() % (1u << 25))
                                             : static_cast<std::uint32_t>(rng() % (1u << 22));
    if (!SlidingSegmentPassedOver(m, j, horizon)) {
      ++searched;
      continue;
    }
    ++passed;
    std::int64_t roots[2];
    const int n = SlidingSegmentRoots(m, j, roots);
    for (int r = 0; r < n; ++r) {
      ASSERT_TRUE(roots[r] < 0 || roots[r] >= static_cast<std::int64_t>(horizon))
          << "case " << k << ": crossing at " << roots[r] << " before the horizon " << horizon;
    }
  }
  EXPECT_GT(passed, 50000);
  EXPECT_GT(searched, 50000);
}

}  // namespace
