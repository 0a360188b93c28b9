// Event prediction against a brute-force scan of the closed-form paths: for
// random single balls and random pairs, the predicted event's time and
// contact must match the first event a fine time scan finds. The cases the
// model deliberately leaves unpredicted are counted and reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "physics_support.h"

using namespace physics_test;

namespace {

constexpr double kStep = 1.0 / 4096;   // scan step, seconds

// The scans are slow under the sanitizers: there a quarter of the cases run
// (the same first cases as in the optimised build).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCaseDivisor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kCaseDivisor = 4;
#else
constexpr int kCaseDivisor = 1;
#endif
#else
constexpr int kCaseDivisor = 1;
#endif
constexpr double kSlack = 2e-3;        // radii: exact closed forms, and grazes

// The contact quartic (sliding balls against circles, and ball pairs) accepts
// a time where |d|^2 - R^2 lies between -64/256 and 5/256 squared radii: the
// contact may come slightly early, or late by a small overshoot. Depth band
// (radii inside the circle) that this allows, with a little coefficient
// rounding on top.
// Each coefficient is rounded to 1/256 squared radius, which adds up to
// 0.5 (1 + t + t^2 + t^3 + t^4) / 256 at time t.
bool InQuarticBand(double depth, double R, double t) {
  const double rounding = 0.5 * (1 + t + t * t + t * t * t + t * t * t * t) / 256;
  const double early = R - std::sqrt(R * R + 5.0 / 256 + rounding);
  const double late = R - std::sqrt(R * R - 64.0 / 256 - rounding);
  return depth >= early - kSlack && depth <= late + kSlack;
}

struct Path {
  double x, y, vx, vy, ax, ay, end;  // p(t) = p + v t + a t^2 / 2 for t <= end
  double X(double t) const { t = std::min(t, end); return x + vx * t + 0.5 * ax * t * t; }
  double Y(double t) const { t = std::min(t, end); return y + vy * t + 0.5 * ay * t * t; }
  double VX(double t) const { return t > end ? 0 : vx + ax * t; }
  double VY(double t) const { return t > end ? 0 : vy + ay * t; }
};

// The path of a ball's current segment, from its motion record.
Path PathOf(const BallMotion& m) {
  const double dx = m.direction.x / kU, dy = m.direction.y / kU, v = Val(m.speed);
  Path p{Val(m.position.x), Val(m.position.y), dx * v, dy * v, 0, 0, 0};
  if (m.state == kRolling) {
    const double A = Val(physicsConstants.rollingDecel);
    p.ax = -A * dx;
    p.ay = -A * dy;
    p.end = v / A;
  } else if (m.state == kSliding) {
    const double k = Val(physicsConstants.slideFactor2of7);
    p.ax = k * m.slipDirection.x / kU;
    p.ay = k * m.slipDirection.y / kU;
    p.end = Val(m.slipSpeed) / Val(physicsConstants.slideFactor);
  }
  return p;
}

// The path of a ball from its state in a snapshot (as the pair search sees it).
Path PathOf(const BallState& b) {
  const double dx = b.direction.x / kU, dy = b.direction.y / kU, v = Val(b.speed);
  Path p{Val(b.position.x), Val(b.position.y), dx * v, dy * v, 0, 0, 1e9};
  if (b.state == kRolling) {
    p.ax = -Val(physicsConstants.rollingDecel) * dx;
    p.ay = -Val(physicsConstants.rollingDecel) * dy;
    p.end = v / Val(physicsConstants.rollingDecel);
  } else if (b.state == kSliding) {
    const double w = Val(b.spinRate);
    double ux = p.vx - b.spinAxis.y / kU * w, uy = p.vy + b.spinAxis.x / kU * w;
    const double u = std::hypot(ux, uy);
    if (u > 0) {
      p.ax = -Val(physicsConstants.slideFactor2of7) * ux / u;
      p.ay = -Val(physicsConstants.slideFactor2of7) * uy / u;
    }
  } else {
    p.vx = p.vy = 0;
  }
  return p;
}

// Signed "distance inside" for each table feature a ball can meet: the event
// is the moment it turns positive (beyond the cushion line, inside a circle,
// past a jaw facing) while the ball moves that way and the contact counts.
struct Feature {
  int id;
  double Depth(const Path& p, double t) const;
  bool Counts(const Path& p, double t) const;
};

const TableGeometry& G() { return tableGeometry; }

double Feature::Depth(const Path& p, double t) const {
  const double x = p.X(t), y = p.Y(t);
  if (id == 16) return Val(G().minX) - x;
  if (id == 17) return x - Val(G().maxX);
  if (id == 20) return Val(G().minY) - y;
  if (id == 21) return y - Val(G().maxY);
  if (id >= 22 && id <= 27) {
    const Vec3& c = G().pocketDrop[id - 22];
    return 2.25 - std::hypot(x - Val(c.x), y - Val(c.y));
  }
  if (id >= 40) {
    const Vec3& c = G().jawPoints[id - 40];
    return 1.0 - std::hypot(x - Val(c.x), y - Val(c.y));
  }
  const Vec3& s = G().jawSegments[id - 28];
  const Vec3& n = G().jawNormals[id - 28];
  return -((x - Val(s.x)) * n.x / kU + (y - Val(s.y)) * n.y / kU);
}

bool Feature::Counts(const Path& p, double t) const {
  const double x = p.X(t), y = p.Y(t);
  if (id == 16 || id == 17) {
    const double a = std::fabs(y);
    return (id == 16 ? p.VX(t) < 0 : p.VX(t) > 0) && a >= Val(G().sideSpanMin) && a <= Val(G().sideSpanMax);
  }
  if (id == 20 || id == 21) {
    return (id == 20 ? p.VY(t) < 0 : p.VY(t) > 0) && std::fabs(x) <= Val(G().endSpanMax);
  }
  if (id >= 28 && id <= 39) {
    const Vec3& s = G().jawSegments[id - 28];
    const Vec3& n = G().jawNormals[id - 28];
    if (p.VX(t) * n.x + p.VY(t) * n.y >= 0) return false;
    const double sx = Val(s.x), sy = Val(s.y);
    if (sx <= Val(G().minX)) return x <= sx;
    if (sx >= Val(G().maxX)) return x >= sx;
    if (sy <= Val(G().minY)) return y <= sy;
    if (sy >= Val(G().maxY)) return y >= sy;
    return false;
  }
  return true;
}

// First time in [0, limit] at which some feature's depth turns positive where
// it counts; refined by bisection. Returns the feature id, or -1 (then t =
// the state change time if it comes before limit).
int FirstTableEvent(const Path& p, double limit, double* when, double* deepest) {
  static const int ids[] = {16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                            36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
  double best = 1e9;
  int bestId = -1;
  *deepest = 0;
  // The box the path stays in (sampled, widened by what a ball can move
  // between samples): features out of its reach need no scan.
  const int samples = 256;
  const double dt = limit / samples;
  const double speed = std::hypot(p.vx, p.vy), accel = std::hypot(p.ax, p.ay);
  const double margin = (speed + accel * limit) * dt + 0.5 * accel * dt * dt + 1e-6;
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (int k = 0; k <= samples; ++k) {
    const double x = p.X(k * dt), y = p.Y(k * dt);
    lo[0] = std::min(lo[0], x - margin), hi[0] = std::max(hi[0], x + margin);
    lo[1] = std::min(lo[1], y - margin), hi[1] = std::max(hi[1], y + margin);
  }
  auto reachable = [&](int id) {
    Path corner = p;
    corner.vx = corner.vy = corner.ax = corner.ay = 0;
    double deepestCorner = -1e9;
    for (int c = 0; c < 4; ++c) {
      corner.x = (c & 1) ? hi[0] : lo[0];
      corner.y = (c & 2) ? hi[1] : lo[1];
      deepestCorner = std::max(deepestCorner, Feature{id}.Depth(corner, 0));
    }
    if (id < 22 || (id >= 28 && id <= 39)) return deepestCorner > 0;  // a line: some corner beyond it
    const Vec3& c = id <= 27 ? G().pocketDrop[id - 22] : G().jawPoints[id - 40];
    const double R = id <= 27 ? 2.25 : 1.0;
    const double cx = Val(c.x), cy = Val(c.y);
    return cx >= lo[0] - R && cx <= hi[0] + R && cy >= lo[1] - R && cy <= hi[1] + R;
  };
  for (int id : ids) {
    if (!reachable(id)) continue;
    const Feature f{id};
    double prev = f.Depth(p, 0);
    for (double t = kStep; t <= limit + kStep && t - kStep < best; t += kStep) {
      const double d = f.Depth(p, t);
      if (d > 0 && prev <= 0) {
        double lo = t - kStep, hi = t;
        for (int k = 0; k < 40; ++k) {
          const double mid = 0.5 * (lo + hi);
          (f.Depth(p, mid) > 0 ? hi : lo) = mid;
        }
        if (f.Counts(p, hi) && hi < best) {
          best = hi;
          bestId = id;
        }
      }
      prev = d;
    }
  }
  *when = best;
  return bestId;
}

struct Tally {
  int cases = 0, matched = 0, grazes = 0, noEventDeliberate = 0, twoRolling = 0, solverMisses = 0, wrong = 0;
};

void Report(const char* what, const Tally& t) {
  std::printf("[ oracle   ] %s: %d cases, %d matched, %d grazes, %d two-rolling misses, %d other solver misses, %d wrong\n",
              what, t.cases, t.matched, t.grazes, t.twoRolling, t.solverMisses, t.wrong);
}

TEST(PredictionOracle, SingleBallsAgainstATimeScan) {
  std::mt19937 rng(2024);
  auto U = [&rng](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
  Tally tally;
  for (int k = 0; k < 2000 / kCaseDivisor; ++k) {
    EmptyTable((k & 1) != 0);
    const double x = U(Val(G().minX), Val(G().maxX)), y = U(Val(G().minY), Val(G().maxY));
    simcli::PlaceBall(3, Fix(x), Fix(y));
    const bool sliding = (k & 2) != 0;
    const double ang = U(0, 2 * M_PI);
    const double v = sliding ? U(1, 120) : U(0.5, 40);
    StartFromTable([&](BallState* s) {
      if (sliding) {
        SetSliding(&s[3], v, Unit(std::cos(ang), std::sin(ang)), U(-80, 80), U(-20, 20), U(-80, 80));
      } else {
        SetRolling(&s[3], v, Unit(std::cos(ang), std::sin(ang)));
      }
    });
    FindNextEvents();
    ++tally.cases;
    ASSERT_GT(eventCount, 0);
    const double tPred = Sec(eventTime);
    const int idPred = events[0].contact;
    const Path p = PathOf(ballMotion[3]);
    double tScan, deepest;
    const int idScan = FirstTableEvent(p, std::min(p.end, tPred + 2 * kStep), &tScan, &deepest);
    if (idScan < 0) {
      // No table event before the predicted one: it must be the state change
      // or an event the scan finds right at the predicted time.
      if (idPred == 3 && std::fabs(tPred - p.end) < 1e-5 + 1e-6 * p.end) {
        ++tally.matched;
      } else if (idPred != 3 && std::fabs(Feature{idPred}.Depth(p, tPred)) < kSlack) {
        ++tally.matched;  // a touch the scan step passed over
      } else {
        ++tally.wrong;
        ADD_FAILURE() << "case " << k << ": predicted " << idPred << " at " << tPred << ", scan finds nothing";
      }
      continue;
    }
    // The predicted event is real when the ball meets that feature at the
    // predicted time, and right when the scan finds nothing clearly earlier.
    const double depthThere = idPred == 3 ? 0.0 : Feature{idPred}.Depth(p, tPred);
    const bool circle = idPred >= 22 && (idPred <= 27 || idPred >= 40);
    bool real;
    if (idPred == 3) {
      real = std::fabs(tPred - p.end) < 1e-5 + 1e-6 * p.end;
    } else if (sliding && circle) {
      real = InQuarticBand(depthThere, idPred <= 27 ? 2.25 : 1.0, tPred);
    } else {
      real = std::fabs(depthThere) < kSlack;
    }
    // A quartic overshoot meets the scan's contact a little after it began.
    const bool sameContactLater = idScan == idPred && sliding && circle;
    if (real && (tScan >= tPred - kStep || sameContactLater)) {
      ++tally.matched;
    } else {
      // How deep does the scan's event go? A barely touched circle is a graze.
      double maxDepth = 0;
      for (double t = tScan; t < std::min(p.end, tScan + 0.05); t += kStep / 8)
        maxDepth = std::max(maxDepth, Feature{idScan}.Depth(p, t));
      if (real && maxDepth < kSlack) {
        ++tally.grazes;
      } else {
        ++tally.wrong;
        ADD_FAILURE() << "case " << k << (sliding ? " sliding" : " rolling") << ": predicted " << idPred << " at "
                      << tPred << " s (depth there " << (idPred == 3 ? 0.0 : Feature{idPred}.Depth(p, tPred))
                      << "), scan finds " << idScan << " at " << tScan << " s (depth " << maxDepth << ")";
      }
    }
  }
  Report("single balls", tally);
  EXPECT_EQ(tally.wrong, 0);
}

TEST(PredictionOracle, BallPairsAgainstATimeScan) {
  std::mt19937 rng(77);
  auto U = [&rng](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
  Tally tally;
  for (int k = 0; k < 3000 / kCaseDivisor; ++k) {
    EmptyTable();
    // Ball 1 travels; ball 2 rests, spins or travels, a few radii away.
    const double x1 = U(-8, 8), y1 = U(-20, 20);
    const double ang = U(0, 2 * M_PI), dist = U(2.2, 12);
    const double x2 = x1 + dist * std::cos(ang), y2 = y1 + dist * std::sin(ang);
    simcli::PlaceBall(1, Fix(x1), Fix(y1));
    simcli::PlaceBall(2, Fix(x2), Fix(y2));
    const int kind1 = k % 2;        // 0 rolling, 1 sliding
    const int kind2 = (k / 2) % 4;  // 0 rest, 1 rolling, 2 sliding, 3 spinning
    const double aim = ang + U(-0.4, 0.4);
    StartFromTable([&](BallState* s) {
      const Vec3 d1 = Unit(std::cos(aim), std::sin(aim));
      if (kind1 == 0) SetRolling(&s[1], U(1, 30), d1);
      else SetSliding(&s[1], U(1, 60), d1, U(-40, 40), U(-10, 10), U(-40, 40));
      // Half of the rolling targets roll ahead of ball 1 in nearly its own
      // direction: the slow, flat approaches the solver finds hardest.
      const bool chase = kind2 == 1 && (k / 8) % 2 == 0;
      const double a2 = chase ? aim + U(-0.3, 0.3) : U(0, 2 * M_PI);
      const Vec3 d2 = Unit(std::cos(a2), std::sin(a2));
      if (kind2 == 1) SetRolling(&s[2], chase ? U(0.5, 0.9) * Val(s[1].speed) : U(1, 20), d2);
      if (kind2 == 2) SetSliding(&s[2], U(1, 40), d2, U(-40, 40), U(-10, 10), U(-40, 40));
      if (kind2 == 3) {
        s[2].state = kSpinning;
        s[2].spinRate = Fix(U(1, 20));
        s[2].spinAxis = Vec3{0, kUnitOne, 0};
      }
    });
    PredictBallEvents();
    PredictBallContacts();
    ++tally.cases;
    const std::uint32_t stored = contactTimes[1][2];
    // The closed forms hold until either ball's next table event or state change.
    std::uint32_t until = eventCache[1].time;
    if (kind2 == 1 || kind2 == 2) until = std::min(until, eventCache[2].time);
    const double horizon = Sec(until);
    const Path a = PathOf(CurrentSnapshot()[1]);
    const Path b = PathOf(CurrentSnapshot()[2]);
    auto gap = [&](double t) { return std::hypot(a.X(t) - b.X(t), a.Y(t) - b.Y(t)) - 2.0; };
    double tScan = -1, deepest = 0;
    for (double t = 0; t <= horizon; t += kStep / 4) {
      if (gap(t) < 0) {
        double lo = std::max(0.0, t - kStep / 4), hi = t;
        for (int it = 0; it < 40; ++it) {
          const double mid = 0.5 * (lo + hi);
          (gap(mid) < 0 ? hi : lo) = mid;
        }
        tScan = hi;
        for (double u = t; u <= std::min(horizon, t + 0.2); u += kStep / 8) deepest = std::max(deepest, -gap(u));
        break;
      }
    }
    const bool predicted = stored < kContactNone;
    const double tPred = predicted ? Sec(stored) : -1;
    const bool straight = kind1 == 0 && (kind2 == 0 || kind2 == 3);  // rolling ball, still target
    const bool real = predicted && (straight ? std::fabs(gap(tPred)) < kSlack : InQuarticBand(-gap(tPred), 2.0, tPred));
    if (!predicted && tScan < 0) {
      ++tally.matched;
    } else if (real && (tScan < 0 || tScan >= tPred - kStep || !straight)) {
      ++tally.matched;
    } else if (!predicted && deepest < kSlack) {
      ++tally.grazes;
    } else if (!predicted && kind1 == 0 && kind2 == 1) {
      ++tally.twoRolling;  // two rolling balls: Newton's method alone, by design
    } else if (!predicted) {
      ++tally.solverMisses;
    } else {
      ++tally.wrong;
      ADD_FAILURE() << "pair case " << k << " (" << kind1 << ", " << kind2 << "): predicted " << tPred
                    << " s, scan " << tScan << " s, gap at prediction " << gap(tPred);
    }
  }
  Report("ball pairs", tally);
  EXPECT_EQ(tally.wrong, 0);
  // The deliberate misses stay rare.
  EXPECT_LT(tally.solverMisses + tally.twoRolling, tally.cases / 20);
}

}  // namespace
