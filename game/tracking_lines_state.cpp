/*
 * Predicts the balls' paths for the current aim by running the simulation ahead, a limited number
 * of steps per idle event. OnIdle starts over when the inputs differ from those last used;
 * otherwise it goes on finding events, stepping and appending points until no event is left.
 * Publish hands out pointers into the arrays owned here, so it runs after points were added, when
 * the arrays may have moved. The work depends on shared simulation state: the snapshot ring, the
 * event list and simTime.
 */
#include "game/tracking_lines_state.h"

#include <cstdlib>
#include <cstring>

#include "game/view_states.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/tracking_lines.h"
#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/match_state.h"
#include "simulation/snapshot_ring.h"
#include "simulation/table_geometry.h"

namespace {

constexpr std::uint32_t kColours[9] = {0xFFFF, 0xFFE0, 0x001F, 0xF800, 0xB817, 0xFC20, 0x0430, 0xAA8A, 0x18C3};

}  // namespace

// Balls above 8 take the colour of the ball eight below: 9 uses entry 1 and 15 uses entry 7.
std::uint32_t TrackingColour(int ball) { return kColours[ball <= 8 ? ball : ball - 8]; }

bool TrackingLinesState::Inputs::operator==(const Inputs& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }

TrackingLinesState::TrackingLinesState() {}

TrackingLinesState::~TrackingLinesState() {
  // The composer must not keep pointers into the arrays freed here.
  for (TrackingLine& t : trackingLines) t = TrackingLine{};
  for (TrackingPath& l : lines) {
    std::free(l.vertices);
    std::free(l.indices);
  }
}

TrackingLinesState::Inputs TrackingLinesState::CurrentInputs() const {
  Inputs in;
  // Clears padding bytes too, because operator== compares the raw memory.
  std::memset(&in, 0, sizeof in);
  in.aim = match.aimDirection;
  in.tipSide = match.tipSide;
  in.tipHeight = match.tipHeight;
  in.elevation = match.cueElevation;
  in.speed = savedMatch.shotSpeed;
  in.aimLines = aimLinePredictions;
  // Pocketed balls all get one fixed marker, so their leftover coordinates cannot cause a restart.
  for (int n = 0; n < kBallCount; ++n)
    in.balls[n] = tableBalls[n].state == kPocketed ? Vec2{0x7FFFFFFF, 0} : Vec2{tableBalls[n].position.x, tableBalls[n].position.y};
  return in;
}

void TrackingLinesState::AddPoint(int n, std::int32_t x, std::int32_t z) {
  TrackingPath& l = lines[n];
  if (l.count == l.capacity) {
    // Grown before a point is written past the end.
    const std::int32_t capacity = l.capacity + kTrackingBlock;
    // Indices are 16-bit, so a path may not outgrow them; further points are dropped and the line
    // keeps what it has.
    if (capacity > 0xFFFF) return;
    void* v = std::realloc(l.vertices, sizeof(Vertex) * static_cast<std::size_t>(capacity));
    if (!v) {
      allocationFailed = 1;
      return;
    }
    // Stored at once, since realloc may have released the old block. Capacity is raised only after
    // both arrays have grown, so a failure of the second leaves it at the size both can hold.
    l.vertices = static_cast<Vertex*>(v);
    void* i = std::realloc(l.indices, sizeof(std::uint16_t) * static_cast<std::size_t>(capacity));
    if (!i) {
      allocationFailed = 1;
      return;
    }
    l.indices = static_cast<std::uint16_t*>(i);
    l.capacity = capacity;
  }
  Vertex& v = l.vertices[l.count];
  std::memset(&v, 0, sizeof v);
  v.x = x;
  v.z = z;
  l.indices[l.count] = static_cast<std::uint16_t>(l.count);
  ++l.count;
  // One less than the points: three points join into two segments. The index pointer is renewed as
  // well, because growing may have moved the array.
  l.record.count = l.count - 1;
  l.record.indices = l.indices;
}

// Keeps the start of the motion that AppendSegments will draw later; the table's y is stored as z.
void TrackingLinesState::Remember(int n, const BallState& b) {
  TrackingPath& l = lines[n];
  l.startTime = lookTime;
  l.x = b.position.x;
  l.z = b.position.y;
  l.state = b.state;
  l.direction = b.direction;
  l.speed = b.speed;
  l.spinAxis = b.spinAxis;
  l.spinRate = b.spinRate;
}

void TrackingLinesState::Restart() {
  passes = 0;
  speed = savedMatch.shotSpeed;
  last_ = CurrentInputs();
  SetUpShot(speed);
  lookTime = 0;
  const BallState* now = CurrentSnapshot();
  for (int n = 0; n < kBallCount; ++n) {
    TrackingPath& l = lines[n];
    // Only the count goes back to 0; the arrays and their capacity stay for reuse.
    l.count = 0;
    l.record = LineRecord{0, l.indices, static_cast<std::int32_t>(TrackingColour(n)),
                          static_cast<std::int32_t>(n <= 8 ? TrackingColour(n) : 0xFFFF), n <= 8 ? 0 : kLineDashed};
    Remember(n, now[n]);
    if (now[n].state != kPocketed) AddPoint(n, now[n].position.x, now[n].position.y);
  }
  started = 1;
  finished = 0;
  FindNextEvents();
  Publish();
}

void TrackingLinesState::AppendSegments() {
  const BallState* now = CurrentSnapshot();
  // One snapshot takes kBallCount entries, so the previous one lies that far back, and the first
  // wraps round to the last.
  const std::uint32_t before = snapshotIndex >= kBallCount ? snapshotIndex - kBallCount : kLastSnapshotIndex;
  const BallState* then = &snapshotRing[before];
  const int eventsFound = EventListLength();
  for (int n = 0; n < kBallCount; ++n) {
    TrackingPath& l = lines[n];
    const bool wasStill = (then[n].state & (kAtRest | kSpinning | kPocketed)) != 0;
    const bool moving = (now[n].state & (kRolling | kSliding)) != 0;
    // The ball was set in motion by this step: its new start is remembered, and no point is added
    // because it stood still until now.
    if (wasStill && moving) {
      Remember(n, now[n]);
      continue;
    }
    bool hadEvent = false;
    for (int k = 0; k < eventsFound; ++k) hadEvent = hadEvent || events[k].ball == n;
    // Points are needed only where this ball has an event. The state tested is that of the motion
    // now ending, not the one just begun.
    if (!hadEvent || !(l.state & (kRolling | kSliding))) continue;
    if (l.state == kSliding) {
      // A sliding ball curves: points along p0 + (u + c d t) t.
      const std::uint32_t dt = lookTime - l.startTime;
      const std::int32_t dx = now[n].position.x - l.x, dz = now[n].position.y - l.z;
      // One part for each 65536 units of the distance along both axes plus a 32nd of the time,
      // held between 1 and 64: a sum of 200000 gives 3.
      std::int64_t parts = (std::int64_t{dx < 0 ? -dx : dx} + (dz < 0 ? -dz : dz) + (dt >> 5)) >> 16;
      if (parts < 1) parts = 1;
      if (parts > 64) parts = 64;
      const std::int32_t ux = FixMul30(l.speed, l.direction.x), uz = FixMul30(l.speed, l.direction.y);
      const std::int32_t wx = FixMul30(l.spinRate, l.spinAxis.x), wz = FixMul30(l.spinRate, l.spinAxis.y);
      Vec3 d{wz - ux, 0, -(uz + wx)};
      Normalize2Prescaled(&d);
      const std::int32_t c = physicsConstants.slideFactor2of7Half;
      // The start is already in the path and the end is added after the loop, so 3 parts add
      // points at one and two thirds of the time. The 64-bit product keeps the multiplication from
      // overflowing.
      for (std::int64_t k = 1; k < parts; ++k) {
        const std::int32_t t = static_cast<std::int32_t>(std::int64_t{dt} * k / parts);
        const std::int32_t cdt = FixMul24(c, t);
        const std::int32_t px = l.x + FixMul24(ux + FixMul30(cdt, d.x), t);
        const std::int32_t pz = l.z + FixMul24(uz + FixMul30(cdt, d.y), t);
        AddPoint(n, px, pz);
      }
    }
    AddPoint(n, now[n].position.x, now[n].position.y);
    // The end of this motion is the start of the next.
    Remember(n, now[n]);
  }
}

std::uint32_t TrackingLinesState::OnIdle(const InputEvent&) {
  stepsLastEvent = 0;
  if (!started || !(CurrentInputs() == last_)) Restart();
  if (finished) return 0;
  Camera* cam = RootCamera();
  const std::uint8_t savedThinking = computerThinking;
  for (int pass = 0; pass < kTrackingPassesPerEvent; ++pass) {
    FindNextEvents();
    // With no event left the prediction is complete; finished makes later idle events return early
    // until the inputs change.
    if (eventCount == 0) {
      CommitSnapshot();
      AppendSegments();
      finished = 1;
      break;
    }
    // Both flags are set just for this step. Afterwards computerThinking gets back the value it
    // had, while lookAheadActive goes to 0.
    lookAheadActive = 1;
    computerThinking = 1;
    RunSimulationStep();
    lookAheadActive = 0;
    computerThinking = savedThinking;
    ++stepsLastEvent;
    // Must be taken before AppendSegments, which measures the length of a motion by it.
    lookTime = simTime;
    AppendSegments();
    ++passes;
  }
  Publish();
  if (cam) cam->matrixChanged = cam->viewChanged = 1;
  return 0;
}

std::uint32_t TrackingLinesState::OnCancelRequest(const InputEvent&) { return kResultAccepted; }
std::uint32_t TrackingLinesState::OnCommandRequest(const InputEvent&) { return kResultAccepted; }
std::uint32_t TrackingLinesState::OnFinishRequest(std::uint32_t) { return kResultAccepted; }

void TrackingLinesState::Publish() const {
  for (int n = 0; n < kBallCount; ++n) {
    const TrackingPath& l = lines[n];
    // A line needs two points. A shorter path gets an empty entry, which also withdraws pointers
    // published earlier.
    trackingLines[n] = l.count >= 2 && l.vertices ? TrackingLine{l.vertices, l.count - 1, &l.record} : TrackingLine{};
  }
}
