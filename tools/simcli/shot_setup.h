// Helpers shared by simcli, the physics tests, the benchmarks and simhash:
// table set-up, plain layouts, strokes and the event log of a shot.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/fixed_math.h"
#include "simulation/match_state.h"
#include "simulation/shot_facts.h"
#include "simulation/simulate_to_rest.h"
#include "simulation/snapshot_ring.h"
#include "simulation/table_geometry.h"

namespace simcli {

constexpr std::int32_t kRowStep = 113664;  // 1.734375 radii between rack rows

inline void SetUpTable(bool large) {
  tableHalfWidth = large ? kLargeTableHalfWidth : kSmallTableHalfWidth;
  tableHalfLength = large ? kLargeTableHalfLength : kSmallTableHalfLength;
  SetPhysicsConstants();
  SetUpTableGeometry();
}

inline void ClearTable() {
  for (int i = 0; i < kBallCount; ++i) {
    TableBall& b = tableBalls[i];
    b.position = Vec3{0, 0, 0};
    b.orientation = kIdentityQuat;
    b.colour = static_cast<std::uint8_t>(i);
    b.stripe = i >= 9 ? 1 : 0;
    b.state = kPocketed;
    b.redraw = 1;
  }
}

inline void PlaceBall(int n, std::int32_t x, std::int32_t y) {
  tableBalls[n].position = Vec3{x, 0, y};
  tableBalls[n].state = kAtRest;
}

inline std::int32_t FootSpotY() { return tableHalfLength >> 1; }
inline std::int32_t HeadSpotY() { return (tableHalfLength >> 2) * -3; }

// Balls 1-15 in a plain triangle, apex on the foot spot; the cue ball on the
// head spot shifted across by cueX.
inline void RackTriangle(std::int32_t cueX) {
  ClearTable();
  PlaceBall(0, cueX, HeadSpotY());
  int ball = 1;
  for (int row = 0; row < 5; ++row) {
    for (int k = 0; k <= row; ++k) {
      PlaceBall(ball++, (2 * k - row) * kFixOne, FootSpotY() + row * kRowStep);
    }
  }
}

struct Stroke {
  std::int32_t dirX;  // unit direction of the cue ball, 2.30
  std::int32_t dirY;
  std::int32_t speed;      // 16.16 radii per second
  std::int32_t tipSide;    // 16.16 radii
  std::int32_t tipHeight;  // 16.16 radii
  std::int32_t elevation;  // 18-bit turn
};

// The player's strike: the match's cue parameters, then StrikeCueBall.
inline void Strike(const Stroke& s) {
  match.aimDirection = Vec3{-s.dirX, 0, -s.dirY};
  match.tipSide = s.tipSide;
  match.tipHeight = s.tipHeight;
  match.cueElevation = s.elevation;
  match.shotSpeed = s.speed;
  ClearShotFacts();
  StrikeCueBall();
}

// Unit direction from ball a's table position to (x, y).
inline Vec2 DirectionTo(int a, std::int32_t x, std::int32_t y) {
  Vec2 d{x - tableBalls[a].position.x, y - tableBalls[a].position.y};
  NormalizePairPrescaled(&d);
  return d;
}

// The plain triangle break: the cue ball moved across the head spot by the
// seed, struck at the apex at 640 radii/s.
inline void StrikeTriangleBreak(bool large, std::uint32_t seed) {
  SetUpTable(large);
  RackTriangle(static_cast<std::int32_t>((seed * 2654435761u) % 2049) * 256 - 4 * kFixOne);
  const Vec2 d = DirectionTo(0, 0, FootSpotY());
  Strike(Stroke{d.x, d.y, 640 << 16, 0, 0, 768});
}

struct LoggedEvent {
  std::uint32_t time;  // absolute 8.24
  std::int8_t ball;
  std::int8_t contact;
};

struct Fnv64 {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
};

struct ShotLog {
  std::vector<LoggedEvent> events;
  SimulateStats stats{};
  SimulateResult result = SimulateAtRest;
  std::uint64_t ballPredictions = 0;
  std::uint64_t pairPredictions = 0;
  std::uint64_t solverCalls = 0;

  std::uint64_t Hash() const {
    Fnv64 f;
    for (const LoggedEvent& e : events) {
      f.Add(e.time);
      f.Add(static_cast<std::uint32_t>(static_cast<std::uint8_t>(e.ball)) |
            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(e.contact)) << 8));
    }
    const BallState* last = CurrentSnapshot();
    for (int i = 0; i < kBallCount; ++i) {
      f.Add(last[i].state);
      f.Add(static_cast<std::uint32_t>(last[i].position.x));
      f.Add(static_cast<std::uint32_t>(last[i].position.y));
    }
    return f.h;
  }
};

inline bool LogStep(void* context) {
  ShotLog* log = static_cast<ShotLog*>(context);
  for (int k = 0; k < EventListLength(); ++k) log->events.push_back(LoggedEvent{simTime, events[k].ball, events[k].contact});
  return true;
}

// Simulates the struck shot to rest, logging every event.
inline void RunLogged(ShotLog* log, StepObserver extra = nullptr, void* extraContext = nullptr,
                      StepObserver before = nullptr) {
  const PredictionStats start = predictionStats;
  struct Both {
    ShotLog* log;
    StepObserver extra;
    void* context;
    StepObserver before;
  } both{log, extra, extraContext, before};
  log->result = SimulateToRest(
      kDefaultSimulateLimits,
      [](void* c) {
        Both* b = static_cast<Both*>(c);
        return b->before == nullptr || b->before(b->context);
      },
      [](void* c) {
        Both* b = static_cast<Both*>(c);
        LogStep(b->log);
        return b->extra == nullptr || b->extra(b->context);
      },
      &both, &log->stats);
  log->ballPredictions = predictionStats.ballPredictions - start.ballPredictions;
  log->pairPredictions = predictionStats.pairPredictions - start.pairPredictions;
  log->solverCalls = predictionStats.solverCalls - start.solverCalls;
}

}  // namespace simcli
