// Tracking lines (practice games): while aiming, the shot the present cue
// settings would play is simulated ahead a few steps per event, silently, and
// each moving ball's path is kept as a polyline the frame composer draws.
#pragma once

#include <cstdint>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/vertex.h"
#include "game/input_state.h"
#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"

constexpr int kTrackingBlock = 128;      // points are added in blocks of this many
constexpr int kTrackingPassesPerEvent = 5;

// One ball's line: its points as vertices (x, 0, z), index i = point i.
struct TrackingPath {
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  Vertex* vertices = nullptr;
  std::uint16_t* indices = nullptr;
  LineRecord record{0, nullptr, 0, 0, 0};
  // The ball's state when its present segment began.
  std::uint32_t startTime = 0;
  std::int32_t x = 0, z = 0;
  std::uint8_t state = 0;
  Vec3 direction{0, 0, 0};
  std::int32_t speed = 0;
  Vec3 spinAxis{0, 0, 0};
  std::int32_t spinRate = 0;
};

class TrackingLinesState : public InputState {
 public:
  TrackingLinesState();
  ~TrackingLinesState() override;

  // Starts the prediction again from the present table and aim.
  void Restart();
  // Up to five look-ahead steps; restarts first when an input of the shot changed.
  std::uint32_t OnIdle(const InputEvent& e) override;
  std::uint32_t OnCancelRequest(const InputEvent& e) override;
  std::uint32_t OnCommandRequest(const InputEvent& e) override;
  std::uint32_t OnFinishRequest(std::uint32_t result) override;
  // Appends a point to ball n's line (index i = point i), growing it a block at a time.
  void AddPoint(int n, std::int32_t x, std::int32_t z);
  // Hands the lines to the frame composer (scene/tracking_lines.h).
  void Publish() const;

  TrackingPath lines[kBallCount];
  std::int32_t speed = 0;
  std::uint32_t lookTime = 0;
  std::uint8_t started = 0;
  std::uint8_t finished = 0;     // the look-ahead found no more events
  std::uint32_t passes = 0;
  std::uint32_t stepsLastEvent = 0;
  std::uint8_t allocationFailed = 0;

 private:
  struct Inputs {
    Vec3 aim;
    std::int32_t tipSide, tipHeight, elevation, speed;
    Vec2 balls[kBallCount];
    std::uint32_t aimLines;
    bool operator==(const Inputs& o) const;
  };
  Inputs CurrentInputs() const;
  void Remember(int n, const struct BallState& b);
  void AppendSegments();
  Inputs last_{};
};

// The line colours (RGB565) of each ball; balls 9-15 alternate with white.
std::uint32_t TrackingColour(int ball);
