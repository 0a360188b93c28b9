// Test helpers: lay balls on an empty table and give them a motion directly.
#pragma once

#include <cmath>
#include <cstdint>

#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/sim_hooks.h"
#include "tools/simcli/shot_setup.h"

namespace physics_test {

constexpr double kR = 65536.0;       // 16.16
constexpr double kU = 1073741824.0;  // 2.30
constexpr double kT = 16777216.0;    // 8.24 seconds

inline std::int32_t Fix(double v) { return static_cast<std::int32_t>(std::lround(v * kR)); }
inline double Val(std::int32_t v) { return v / kR; }
inline double Sec(std::uint32_t t) { return t / kT; }

inline Vec3 Unit(double x, double y) {
  Vec3 v{static_cast<std::int32_t>(std::lround(x * 1e6)), 0, static_cast<std::int32_t>(std::lround(y * 1e6))};
  Normalize2Prescaled(&v);
  return v;
}

// A small table with nothing on it; sounds muted unless asked for.
inline void EmptyTable(bool large = false) {
  simcli::SetUpTable(large);
  simcli::ClearTable();
  ResetSimulationHooks();
  soundsMuted = 1;
  lookAheadActive = 0;
  computerThinking = 0;
}

// Copies the table into snapshot 0 and starts every ball's segment there;
// `setup` may give balls a motion in snapshot 0 first.
template <typename F>
void StartFromTable(F setup) {
  CopyTableToSnapshot(0);
  setup(snapshotRing);
  InitMotionRecords();
  ClearShotFacts();
}
inline void StartFromTable() {
  StartFromTable([](BallState*) {});
}

// A ball in pure rolling motion at speed v along (dx, dy).
inline void SetRolling(BallState* b, double v, Vec3 dir) {
  b->state = kRolling;
  b->speed = Fix(v);
  b->spinRate = Fix(v);
  b->direction = dir;
  b->spinAxis = Vec3{-dir.y, 0, dir.x};
}

// A sliding ball with a given velocity and angular velocity vector (rad/s).
inline void SetSliding(BallState* b, double v, Vec3 dir, double wx, double wh, double wy) {
  b->state = kSliding;
  b->speed = Fix(v);
  b->direction = dir;
  Vec3 w{Fix(wx), Fix(wh), Fix(wy)};
  b->spinRate = static_cast<std::int32_t>(Length3(w));
  Normalize3Prescaled(&w);
  b->spinAxis = w;
}

inline double Speed(const BallState& b) { return Val(b.speed); }

}  // namespace physics_test
