/*
 * Places the balls for a fresh rack, a re-rack or the spotting of pocketed balls, and finds a free
 * place for the cue ball. BuildRackLayouts turns the row tables into coordinates for the current
 * table length, so it must run before racking and again when that length changes. A rack then
 * passes through fixed steps: layout positions, a pause, random swaps, and small random shifts
 * that are undone where balls would overlap. Results go straight into tableBalls and match.
 */
#include "simulation/racks.h"

#include "platform/clock.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

RackLayout rackLayouts[kRackLayoutCount];
RackLayout* const rackLayoutOf[7] = {
    &rackLayouts[0],  // practice
    &rackLayouts[0],  // Straight Pool
    &rackLayouts[1],  // 8-Ball
    &rackLayouts[2],  // 9-Ball
    &rackLayouts[3],  // Rotation
    &rackLayouts[4],  // 6-Ball
    &rackLayouts[5],  // 10-Ball
};

// Number of entries used in each row of shuffleOrders. The shorter rows there are padded with
// zeros, and 0 is the cue ball, so too high a count would swap the cue ball into the rack.
const std::uint8_t shuffleCounts[7] = {15, 15, 12, 7, 11, 2, 3};
// Balls left out keep their layout places: in 8-Ball the 8 stays in the middle and the 1 and 15 in
// the back corners; in 9-Ball the 1 stays at the apex and the 9 in the middle.
const std::uint8_t shuffleOrders[7][15] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14},
    {2, 3, 4, 5, 6, 7, 8},
    {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    {2, 3},
    {2, 3, 4},
};

// Indexed by ball number. For n = 1..7, balls n and n + 8 share a colour and differ in the stripe
// mark.
const BallColour ballColours[kBallCount] = {
    {240, 0}, {208, 0}, {128, 0}, {176, 0}, {192, 0}, {160, 0}, {144, 0}, {224, 0},
    {112, 0}, {208, 1}, {128, 1}, {176, 1}, {192, 1}, {160, 1}, {144, 1}, {224, 1},
};

// While set, JitterOverlaps treats the foot spot as if a ball stood there.
std::uint8_t avoidFootSpot = 0;
std::uint8_t rackMadeBefore = 0;
std::uint8_t matchFirstRack = 0;

namespace {

constexpr std::int32_t kOne = 0x10000;

// The racks as rows from the apex on the foot spot: (ball, x in radii, row).
struct RackEntry {
  std::int8_t ball;
  std::int8_t x;
  std::int8_t row;
};

constexpr RackEntry kTriangle[] = {
    {1, 0, 0},   {2, -1, 1},  {3, 1, 1},   {4, -2, 2},  {5, 0, 2},  {6, 2, 2},  {7, -3, 3}, {8, -1, 3},
    {9, 1, 3},   {10, 3, 3},  {11, -4, 4}, {12, -2, 4}, {13, 0, 4}, {14, 2, 4}, {15, 4, 4},
};
constexpr RackEntry kEightBall[] = {
    {2, 0, 0},   {11, -1, 1}, {12, 1, 1},  {14, -2, 2}, {8, 0, 2},  {6, 2, 2},  {7, -3, 3}, {5, -1, 3},
    {9, 1, 3},   {10, 3, 3},  {1, -4, 4},  {3, -2, 4},  {13, 0, 4}, {4, 2, 4},  {15, 4, 4},
};
constexpr RackEntry kNineBall[] = {
    {1, 0, 0}, {6, -1, 1}, {8, 1, 1}, {2, -2, 2}, {9, 0, 2}, {4, 2, 2}, {7, -1, 3}, {5, 1, 3}, {3, 0, 4},
};
constexpr RackEntry kRotation[] = {
    {1, 0, 0},   {11, -1, 1}, {5, 1, 1},   {4, -2, 2},  {15, 0, 2}, {6, 2, 2},  {7, -3, 3}, {8, -1, 3},
    {9, 1, 3},   {10, 3, 3},  {2, -4, 4},  {12, -2, 4}, {13, 0, 4}, {14, 2, 4}, {3, 4, 4},
};
constexpr RackEntry kSixBall[] = {
    {1, 0, 0}, {2, -1, 1}, {3, 1, 1}, {4, -2, 2}, {6, 0, 2}, {5, 2, 2},
};
constexpr RackEntry kTenBall[] = {
    {1, 0, 0}, {6, -1, 1}, {8, 1, 1}, {2, -2, 2}, {10, 0, 2}, {4, 2, 2}, {3, -3, 3}, {7, -1, 3}, {5, 1, 3}, {9, 3, 3},
};

template <std::size_t N>
void BuildLayout(RackLayout* layout, const RackEntry (&entries)[N], std::int32_t foot, std::int32_t head) {
  for (int n = 0; n < kBallCount; ++n) layout->spot[n] = {kAbsentBallX, 0};
  layout->spot[0] = {0, head};
  for (const RackEntry& e : entries) {
    // x = multiples of one radius (half the in-row step), y = the foot spot plus whole row steps.
    layout->spot[e.ball] = {e.x * kOne, foot + e.row * kRackRowStep};
  }
}

// The rounded squared distance of two centres, in quarter radii squared
// (16 = 2.0 radii). Differences are taken in 64 bits, so an absent ball's
// marker coordinate simply lies far away.
std::uint64_t QuarterDistanceSq(std::int64_t dx, std::int64_t dy) {
  const std::uint64_t sum = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
  return (sum >> 30) + ((sum >> 29) & 1u);
}

int PointsTouch(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return QuarterDistanceSq(static_cast<std::int64_t>(ax) - bx, static_cast<std::int64_t>(ay) - by) < 16 ? 1 : 0;
}

void SwapPositions(int a, int b) {
  Vec3 t = tableBalls[a].position;
  tableBalls[a].position = tableBalls[b].position;
  tableBalls[b].position = t;
}

// The state becomes kAtRest, so a pocketed ball is back in play and the searches that skip
// pocketed balls see it from then on.
void PutBall(int n, std::int32_t x, std::int32_t y) {
  tableBalls[n].position = {x, 0, y};
  tableBalls[n].state = kAtRest;
  tableBalls[n].redraw = 1;
}

void PutAtStraightSpot(int n, int spotOf) {
  const Vec2 s = rackLayouts[0].spot[spotOf];
  PutBall(n, s.x, s.y);
}

// The cue ball against balls 1..15 whatever their state, at (x, y).
int CueSpotBlocked(std::int32_t x, std::int32_t y) {
  for (int n = 1; n < kBallCount; ++n) {
    if (PointsTouch(x, y, tableBalls[n].position.x, tableBalls[n].position.y)) return 1;
  }
  return 0;
}

// Table marks for the current table length.
std::int32_t FootSpotY() { return tableHalfLength >> 1; }
// A half length of 32.0 gives -24.0, with the foot spot at 16.0 and the head string at -16.0.
std::int32_t HeadSpotY() { return (tableHalfLength >> 2) * -3; }
std::int32_t HeadStringY() { return -(tableHalfLength >> 1); }

}  // namespace

int CentresTouch(const Vec3& a, const Vec3& b) { return PointsTouch(a.x, a.y, b.x, b.y); }

void BuildRackLayouts() {
  const std::int32_t foot = FootSpotY();
  const std::int32_t head = HeadSpotY();
  BuildLayout(&rackLayouts[0], kTriangle, foot, head);
  BuildLayout(&rackLayouts[1], kEightBall, foot, head);
  BuildLayout(&rackLayouts[2], kNineBall, foot, head);
  BuildLayout(&rackLayouts[3], kRotation, foot, head);
  BuildLayout(&rackLayouts[4], kSixBall, foot, head);
  BuildLayout(&rackLayouts[5], kTenBall, foot, head);
}

void RackBalls(int type) {
  if (type < 0 || type >= kGameTypeCount) type = GamePractice;
  const RackLayout& layout = *rackLayoutOf[type];
  for (int n = 0; n < kBallCount; ++n) {
    TableBall& b = tableBalls[n];
    b.position = {layout.spot[n].x, 0, layout.spot[n].y};
    b.orientation = kIdentityQuat;
    b.colour = ballColours[n].colour;
    b.stripe = ballColours[n].stripe;
    b.redraw = 1;
    b.state = layout.spot[n].x == kAbsentBallX ? kPocketed : kAtRest;
  }
  RackPause();
  match.keptBall = 0;
  match.groupOwner = 0;
  match.shotSpeed = 0;
  // Assigned, not or-ed, so flags left from the previous rack are dropped.
  match.flags = playMode != PlayPractice ? (ShotBreak | ShotBallInHand | ShotBehindHeadString) : ShotBreak;
  ShuffleRack(type);
  // The apex ball stands on the foot spot in a full rack; with the mark still set, each of its
  // shifts would be undone.
  avoidFootSpot = 0;
  JitterRack();
  if (type != GameNineBall) JitterRack();
  fullRedrawPending = 1;
}

void ShuffleRack(int type) {
  if (type < 0 || type >= kGameTypeCount) return;
  const int n = shuffleCounts[type];
  const std::uint8_t* list = shuffleOrders[type];
  for (int i = 0; i < n; ++i) {
    // Both partners come from the list, so the other balls cannot move; a ball may draw itself and
    // stay.
    SwapPositions(list[i], list[NextRandom() % n]);
  }
}

int JitterOverlaps(int ball) {
  const Vec3& p = tableBalls[ball].position;
  for (int n = 0; n < kBallCount; ++n) {
    if (n == ball || tableBalls[n].state == kPocketed) continue;
    if (CentresTouch(p, tableBalls[n].position)) return 1;
  }
  if (avoidFootSpot && PointsTouch(p.x, p.y, 0, FootSpotY())) return 1;
  return 0;
}

// Shifts each ball by -511..512 units per axis, at most 1/128 radius, and takes back the whole
// shift if it causes an overlap. Balls move one after another, so each is tested against the
// already shifted places of those before it.
void JitterRack() {
  for (int n = 1; n < kBallCount; ++n) {
    // keptBall is the ball number times 32, so ball 5 matches at 160; 0 matches none because n
    // starts at 1.
    if (match.keptBall == n * 32 || tableBalls[n].state == kPocketed) continue;
    const std::int32_t dx = (NextRandom() % 1024) - 511;
    const std::int32_t dy = (NextRandom() % 1024) - 511;
    tableBalls[n].position.x += dx;
    tableBalls[n].position.y += dy;
    if (JitterOverlaps(n)) {
      tableBalls[n].position.x -= dx;
      tableBalls[n].position.y -= dy;
    }
  }
  fullRedrawPending = 1;
}

void RackPause() {
  // The wait is 125 clock units of 4 ms, half a second. Clearing matchFirstRack below keeps later
  // racks from waiting until it is set again.
  if (rackMadeBefore && matchFirstRack && effectsLoaded) {
    const std::uint32_t start = GameTime();
    while (GameTime() - start < 125) Sleep(1);
  }
  RackHook();
  rackMadeBefore = 1;
  matchFirstRack = 0;
}

int CueBallOverlaps() {
  const Vec3& cue = tableBalls[0].position;
  return CueSpotBlocked(cue.x, cue.y);
}

// Racks the other fourteen balls while ball b stays where it lies, unless it is in the way of the
// rack. Both old positions are recorded first, since the kept ball and the cue ball may have to
// move below.
void ReRackAroundBall(int b) {
  if (b < 1 || b >= kBallCount) return;
  const std::int32_t l = tableHalfLength;
  match.reRackCuePosition = tableBalls[0].position;
  match.keptBall = static_cast<std::int16_t>(b * 32);
  match.reRackBallPosition = tableBalls[b].position;

  for (int n = 2; n < kBallCount; ++n) {
    if (n != b) PutAtStraightSpot(n, n);
  }
  // Ball 1 takes the kept ball's place in the triangle, which leaves the foot spot empty. With b =
  // 5, ball 1 goes to the middle of the third row.
  if (b != 1) PutAtStraightSpot(1, b);

  int kept_touches = 0;
  for (int n = 1; n < kBallCount; ++n) {
    if (n != b && CentresTouch(tableBalls[b].position, tableBalls[n].position)) kept_touches = 1;
  }
  TableBall& kept = tableBalls[b];
  TableBall& cue = tableBalls[0];
  if (kept_touches) {
    kept.redraw = 1;
    kept.position = {0, 0, -(l >> 1)};
    // This test also counts the racked balls. A cue ball lying in the rack therefore fails here
    // and at the table centre, and the kept ball ends on the empty foot spot while the cue ball
    // goes to the head spot.
    if (CueBallOverlaps()) {
      kept.position = {0, 0, 0};
      if (CueBallOverlaps()) {
        kept.position = {0, 0, l >> 1};
        cue.position = {0, 0, (l >> 2) * -3};
        cue.redraw = 1;
        match.flags |= ShotBallInHand | ShotBehindHeadString;
      }
    }
  } else if (CueBallOverlaps()) {
    // The kept ball's side of the head string decides: on or beyond it, the cue ball goes to the
    // head spot in hand; behind it, the cue ball goes on the head string, or to the table centre
    // if that place is blocked, with no flags added.
    if (kept.position.y >= -(l >> 1)) {
      cue.position = {0, 0, (l >> 2) * -3};
      cue.redraw = 1;
      match.flags |= ShotBallInHand | ShotBehindHeadString;
    } else {
      cue.position = {0, 0, -(l >> 1)};
      cue.redraw = 1;
      if (CueBallOverlaps()) cue.position = {0, 0, 0};
    }
  }

  RackPause();
  ShuffleReRack(b);
  avoidFootSpot = 1;
  JitterRack();
  JitterRack();
  fullRedrawPending = 1;
}

void ShuffleReRack(int b) {
  for (int i = 1; i < kBallCount; ++i) {
    if (i == b) continue;
    int j;
    do {
      // Drawing again until j differs from b keeps the kept ball out of the swaps.
      j = 1 + NextRandom() % 15;
    } while (j == b);
    SwapPositions(i, j);
  }
}

void ReRackAll() {
  match.reRackCuePosition = tableBalls[0].position;
  match.keptBall = 0;
  for (int n = 1; n < kBallCount; ++n) PutAtStraightSpot(n, n);
  // Tested after the triangle is laid, so it finds a cue ball lying where the rack now stands.
  if (CueBallOverlaps()) {
    tableBalls[0].position = {0, 0, HeadSpotY()};
    tableBalls[0].redraw = 1;
    match.flags |= ShotBallInHand | ShotBehindHeadString;
  }
  RackPause();
  ShuffleRack(GameStraightPool);
  avoidFootSpot = 0;
  JitterRack();
  JitterRack();
  fullRedrawPending = 1;
}

// Returns how far along y a centre at spotX must be from ball i to clear it, or 0 if the spot is
// already clear. A ball on the same x gives 131072 + 1, just over 2.0 radii; one 1.0 radius aside
// gives 113511 + 1, about 1.73. The added unit makes up for the floor root.
std::int32_t SpotOverlapOffset(std::int32_t spotX, std::int32_t spotY, int i) {
  const std::int64_t dx = static_cast<std::int64_t>(tableBalls[i].position.x) - spotX;
  const std::int64_t dy = static_cast<std::int64_t>(tableBalls[i].position.y) - spotY;
  if (QuarterDistanceSq(dx, dy) >= 16) return 0;
  // Closer than 2.0 radii, so dx^2 < 4.0 and the radicand stays positive.
  const std::uint64_t four = std::uint64_t{4} << 32;
  const std::uint64_t r = four - static_cast<std::uint64_t>(dx * dx);
  const Pair64 p = {static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(r >> 32)};
  return static_cast<std::int32_t>(Sqrt64(p)) + 1;
}

// Finds the first free place on the long string from the foot spot toward the foot end, or returns
// kAbsentBallX if none is left. Ball b itself is ignored.
std::int32_t FindSpotBehindFootSpot(int b) {
  const std::int32_t l = tableHalfLength;
  std::int32_t y = l >> 1;
  for (;;) {
    int moved = 0;
    for (int n = 0; n < kBallCount; ++n) {
      if (n == b || tableBalls[n].state == kPocketed) continue;
      const std::int32_t offset = SpotOverlapOffset(0, y, n);
      if (offset != 0) {
        // The new y is larger than the old one and clear of ball n, but may meet a ball already
        // checked, so the scan starts again from ball 0.
        y = tableBalls[n].position.y + offset;
        // The centre must stay more than one radius short of the end of the table.
        if (y >= l - kOne) return kAbsentBallX;
        moved = 1;
        break;
      }
    }
    if (!moved) return y;
  }
}

std::int32_t FindSpotBeforeFootSpot(int b) {
  // Starts 16 units short of the foot spot and moves toward the head end; y falls with every step,
  // so no ball can block twice and the search ends.
  std::int32_t y = (tableHalfLength >> 1) - 16;
  for (;;) {
    int moved = 0;
    for (int n = 0; n < kBallCount; ++n) {
      if (n == b || tableBalls[n].state == kPocketed) continue;
      const std::int32_t offset = SpotOverlapOffset(0, y, n);
      if (offset != 0) {
        y = tableBalls[n].position.y - offset;
        moved = 1;
        break;
      }
    }
    if (!moved) return y;
  }
}

void SpotPocketedBalls() {
  // The cast to 16 bits keeps a set cue-ball bit from spreading into the upper half; the loops
  // start at 1 and so ignore that bit.
  std::uint32_t set = static_cast<std::uint16_t>(match.pocketedThisShot);
  if (gameType == GameNineBall || gameType == GameSixBall || gameType == GameTenBall) set &= gameBallMask;
  int stoppedAt = 0;
  for (int k = 1; k < kBallCount; ++k) {
    if (!(set & BallBit(k))) continue;
    const std::int32_t y = FindSpotBehindFootSpot(k);
    if (y == kAbsentBallX) {
      stoppedAt = k;
      break;
    }
    PutBall(k, 0, y);
  }
  // When the space behind the foot spot runs out, all balls of the set, including those just
  // placed, are put before it instead, highest number first.
  if (stoppedAt) {
    set |= BallBit(stoppedAt);
    for (int k = kBallCount - 1; k >= 1; --k) {
      if (set & BallBit(k)) PutBall(k, 0, FindSpotBeforeFootSpot(k));
    }
  }
  fullRedrawPending = 1;
}

void PlaceCueBehindHeadString() {
  TableBall& cue = tableBalls[0];
  cue.state = kAtRest;
  const std::int32_t h = HeadSpotY();
  // Flipping this bit moves the row by 4.0 radii, up or down depending on the bit: -24.0 becomes
  // -20.0, while -28.0 becomes -32.0.
  const std::int32_t h2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) ^ 0x40000u);
  const Vec2 spots[4] = {{0, h}, {4 * kOne, h}, {0, h2}, {4 * kOne, h2}};
  for (const Vec2& s : spots) {
    if (!CueSpotBlocked(s.x, s.y)) {
      cue.position = {s.x, 0, s.y};
      cue.redraw = 1;
      fullRedrawPending = 1;
      return;
    }
  }
  // All four spots are taken: search the area behind the head string row by
  // row, from the head spot's row outward, each row from the long string
  // outward, on a grid of one radius.
  const std::int32_t minY = 1 * kOne - tableHalfLength;
  const std::int32_t maxY = HeadStringY() - kOne;
  const std::int32_t maxX = tableHalfWidth - kOne;
  for (int ring = 0; ring < 64; ++ring) {
    // Ring 0 and step 0 have no mirror image, so they are tried once.
    for (int side = 0; side < (ring ? 2 : 1); ++side) {
      const std::int64_t y64 = static_cast<std::int64_t>(h) + (side ? -ring : ring) * static_cast<std::int64_t>(kOne);
      if (y64 < minY || y64 > maxY) continue;
      const std::int32_t y = static_cast<std::int32_t>(y64);
      for (std::int32_t step = 0; step * kOne <= maxX; ++step) {
        for (int sign = 0; sign < (step ? 2 : 1); ++sign) {
          const std::int32_t x = sign ? -step * kOne : step * kOne;
          if (!CueSpotBlocked(x, y)) {
            cue.position = {x, 0, y};
            cue.redraw = 1;
            fullRedrawPending = 1;
            return;
          }
        }
      }
    }
  }
  // Fifteen balls cannot cover the whole area; should they, the head spot stands.
  cue.position = {0, 0, h};
  cue.redraw = 1;
  fullRedrawPending = 1;
}

// Keeps one level of undo: a second save overwrites the first.
void SaveTableState() {
  savedMatch = match;
  for (int n = 0; n < kBallCount; ++n) savedBalls[n] = tableBalls[n];
}

void RestoreTableState() {
  match = savedMatch;
  for (int n = 0; n < kBallCount; ++n) tableBalls[n] = savedBalls[n];
  // The redraw marks come back with the saved balls and say nothing about what has moved since, so
  // a full redraw is requested.
  fullRedrawPending = 1;
}
