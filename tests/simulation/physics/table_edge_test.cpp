// Balls against the cushions: a ball over a cushion line that moves on into
// the cushion meets it at once; the overlap fix of a collision never pushes a
// ball into a cushion; a glancing pair that a later impact of the
// same instant drives together is judged again; and breaks that once sent a
// rack ball through the foot cushion keep every ball on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "physics_support.h"
#include "simulation/ball_collisions.h"

using namespace physics_test;

namespace {

struct OverLineCase {
  const char* name;
  double x, y;      // ball position, radii (small table: limits +-15, +-31)
  double dx, dy;    // direction of travel
  bool sliding;
  int cushionNow;   // ContactId expected at time 0, or -1 for none
};

TEST(Prediction, ABallOverACushionLineMeetsItNowOnlyWhenMovingIntoIt) {
  const OverLineCase cases[] = {
      {"over the foot line, moving on", 0.5, 31.1, 0.3, 0.9, false, 21},
      {"over the foot line, sliding on", 0.5, 31.1, 0.3, 0.9, true, 21},
      {"just over the head line, sliding", -4.0, -31.004, 0.1, -1.0, true, 20},
      {"over the left line, moving on", -15.05, 10.0, -0.8, 0.6, false, 16},
      {"over the right line, sliding on", 15.02, -9.0, 1.0, 0.2, true, 17},
      {"over the foot line, coming back", 0.5, 31.1, 0.3, -0.9, false, -1},
      {"over the foot line, sliding back", 0.5, 31.1, 0.3, -0.9, true, -1},
      {"in the corner pocket's mouth", 13.6, 31.1, 0.2, 1.0, false, -1},
      {"in the side pocket's mouth", -15.3, 1.0, -1.0, 0.1, true, -1},
  };
  for (const OverLineCase& c : cases) {
    EmptyTable();
    simcli::PlaceBall(3, Fix(c.x), Fix(c.y));
    StartFromTable([&c](BallState* s) {
      if (c.sliding) {
        SetSliding(&s[3], 20, Unit(c.dx, c.dy), 3, 1, -2);
      } else {
        SetRolling(&s[3], 20, Unit(c.dx, c.dy));
      }
    });
    FindNextEvents();
    ASSERT_GT(EventListLength(), 0) << c.name;
    const bool cushionNow = eventTime == 0 && events[0].contact >= 16 && events[0].contact <= 21;
    if (c.cushionNow >= 0) {
      EXPECT_TRUE(cushionNow) << c.name << ": first event " << int(events[0].contact) << " after " << eventTime;
      EXPECT_EQ(events[0].contact, c.cushionNow) << c.name;
      // The rebound puts it back on the line, leaving the cushion.
      RunSimulationStep();
      const BallState& b = CurrentSnapshot()[3];
      EXPECT_LE(std::fabs(Val(b.position.x)), 15.0) << c.name;
      EXPECT_LE(std::fabs(Val(b.position.y)), 31.0) << c.name;
    } else {
      EXPECT_FALSE(cushionNow) << c.name << ": cushion " << int(events[0].contact);
    }
  }
}

struct OverlapFixCase {
  const char* name;
  double y;                  // both balls on this line across the table
  double xA, vA, xB, vB;     // ball 1 (A) and ball 2 (B): x and velocity along x
  int striker;               // the ball the contact is resolved for
  bool heldBack;             // A stays on the right cushion's line
};

TEST(Collision, TheOverlapFixNeverPushesABallIntoACushion) {
  const OverlapFixCase cases[] = {
      // Both move: the fix moves each half the overlap (0.02) along the line of centres.
      {"two moving balls beside the right cushion", -10, 15.0, 0.5, 13.02, 5, 2, true},
      // Only A moves: it is put back 2.00003 radii from B, 2 raw units over the line.
      {"a moving ball between the cushion and a still one", -10, 14.99, -5, 13.0, 0, 1, true},
      // No cushion in the side pocket's mouth: the fix is left as it is.
      {"two moving balls in the side pocket's mouth", 1.0, 15.0, 0.5, 13.02, 5, 2, false},
  };
  for (const OverlapFixCase& c : cases) {
    EmptyTable();
    simcli::PlaceBall(1, Fix(c.xA), Fix(c.y));
    simcli::PlaceBall(2, Fix(c.xB), Fix(c.y));
    StartFromTable([&c](BallState* s) {
      if (c.vA != 0) SetSliding(&s[1], std::fabs(c.vA), Unit(c.vA, 0.3), 0, 0, 0);
      if (c.vB != 0) SetSliding(&s[2], std::fabs(c.vB), Unit(c.vB, 0.3), 0, 0, 0);
    });
    std::memcpy(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount);
    TwoBallCollision(c.striker, 3 - c.striker);
    const BallState* b = BuiltSnapshot();
    if (c.heldBack) {
      EXPECT_EQ(b[1].position.x, tableGeometry.maxX) << c.name;
    } else {
      EXPECT_GT(b[1].position.x, tableGeometry.maxX) << c.name;
    }
    EXPECT_EQ(b[1].position.y, Fix(c.y)) << c.name;
  }
  ClearContactIgnoreList();
}

// Ball 7 touches ball 4 on its right; their glancing contact was resolved at
// this instant (the pair is ignored). Then a step of the same instant gives
// ball 7 a new motion.
struct ReleaseCase {
  const char* name;
  SimEvent event;     // the step's event
  double vx7;         // ball 7's velocity along x after it (toward 4 is negative)
  bool addedInStep;   // the entry was written by this very step
  bool stillIgnored;
};

TEST(IgnoreList, AGlancingPairDrivenTogetherAtTheSameInstantIsJudgedAgain) {
  const ReleaseCase cases[] = {
      {"struck by ball 8 toward 4", {7, 8}, -20, false, false},
      {"struck by ball 8 away from 4", {7, 8}, 20, false, true},
      {"rebounds off the foot cushion toward 4", {7, 21}, -20, false, false},
      {"only changes its motion state", {7, 7}, -20, false, true},
      {"the pair itself resolved again", {4, 7}, -20, false, true},
      {"the entry written by this step", {7, 8}, -20, true, true},
  };
  for (const ReleaseCase& c : cases) {
    EmptyTable();
    simcli::PlaceBall(4, 0, Fix(20));
    simcli::PlaceBall(7, Fix(2.00003), Fix(20));
    simcli::PlaceBall(8, Fix(4.0), Fix(18.0));
    StartFromTable([](BallState* s) {
      SetSliding(&s[4], 40, Unit(0, 1), 0, 0, 0);
      SetSliding(&s[7], 30, Unit(0, 1), 0, 0, 0);
    });
    std::memcpy(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount);
    SetSliding(&BuiltSnapshot()[7], std::fabs(c.vx7), Unit(c.vx7, 30), 0, 0, 0);
    ClearContactIgnoreList();
    AddIgnoredPair(4, 7);
    AddIgnoredPair(2, 9);  // an unrelated pair stays
    const int before = c.addedInStep ? 0 : contactIgnoreLength;
    events[0] = c.event;
    eventCount = 2;
    ReleaseIgnoredPairs(before);
    EXPECT_EQ(IsPairIgnored(4, 7), c.stillIgnored) << c.name;
    EXPECT_TRUE(IsPairIgnored(9, 2)) << c.name;
  }
  ClearContactIgnoreList();
  eventCount = 0;
}

// Breaks of random self-play in which a back-row ball left the table through
// the foot cushion: the table before the shot (raw 16.16) and the stroke.
struct CapturedBreak {
  const char* name;
  bool large;
  int ball;  // the ball that escaped
  struct {
    int n, x, y;
  } balls[16];
  int count;
  simcli::Stroke stroke;
};

const CapturedBreak kBreaks[] = {
    // Rotation, self-play seed 10, shot 37: balls 4 and 7 part glancingly,
    // ball 8 then drives 7 back into 4 at the same instant; unseen, they
    // overlap by 0.3 radii until 7 meets the cushion and the overlap fix
    // pushes it 0.11 radii over the line.
    {"rotation seed 10 shot 37",
     false,
     7,
     {{0, 895988, -1476849}, {1, -11, 1048562}, {2, -262261, 1503208}, {3, 262076, 1503841},
      {4, 370, 1503005}, {5, 66016, 1389866}, {6, 65524, 1162115}, {7, 130922, 1503443},
      {8, 196252, 1389336}, {9, -65405, 1389188}, {10, -65253, 1161579}, {11, -195940, 1389958},
      {12, 130733, 1276262}, {13, -130282, 1504086}, {14, -131580, 1275285}, {15, 621, 1275426}},
     16,
     {-350948605, 1014769242, 33554432, -4113, -1637, 1636}},
    // 9-Ball, seed 11, shot 287: ball 4 rebounds from the foot cushion into
    // ball 2 beside it; the overlap fix leaves it 0.005 radii over the line,
    // moving into the cushion.
    {"nine seed 11 shot 287",
     false,
     4,
     {{0, 679736, -1506629}, {1, -509, 1048573}, {2, 65592, 1389181}, {3, 65148, 1161992},
      {4, 253, 1503425}, {5, -131270, 1275507}, {6, 131342, 1275865}, {7, -65199, 1389139},
      {8, -65988, 1162276}, {9, -461, 1275555}},
     10,
     {-267557816, 1039872279, 32243712, -1355, -17219, 1778}},
    // 9-Ball on the large table, seed 12, shot 639: the same with ball 2.
    {"nine large seed 12 shot 639",
     true,
     2,
     {{0, -1120761, -2354495}, {1, 6, 1259880}, {2, 369, 1713917}, {3, 65235, 1373581},
      {4, -65634, 1373154}, {5, -65504, 1600248}, {6, 130984, 1486365}, {7, 65698, 1600792},
      {8, -131434, 1487017}, {9, 315, 1486808}},
     10,
     {306462479, 1029078363, 36241408, 12093, -5435, 2498}},
};

struct EdgeWatch {
  double worstOutside;  // radii beyond the cushion lines, outside the pocket regions
  double worstOverlap;  // radii
  std::string first;    // the first step that broke a bound
};

double Outside(const Vec3& p) {
  const TableGeometry& g = tableGeometry;
  for (int k = 0; k < 6; ++k) {
    const double dx = Val(p.x - g.pocketDrop[k].x), dy = Val(p.y - g.pocketDrop[k].y);
    if (dx * dx + dy * dy <= 25.0) return 0;  // a pocket's mouth and jaws
  }
  const double ox = std::fabs(Val(p.x)) - Val(g.maxX), oy = std::fabs(Val(p.y)) - Val(g.maxY);
  return std::max(0.0, std::max(ox, oy));
}

bool WatchStep(void* context) {
  EdgeWatch* w = static_cast<EdgeWatch*>(context);
  const BallState* s = CurrentSnapshot();
  for (int i = 0; i < kBallCount; ++i) {
    if (s[i].state == kPocketed) continue;
    const double out = Outside(s[i].position);
    if (out > 0.035 && w->first.empty()) w->first = "ball " + std::to_string(i) + " over a cushion line";
    w->worstOutside = std::max(w->worstOutside, out);
    for (int j = i + 1; j < kBallCount; ++j) {
      if (s[j].state == kPocketed) continue;
      const double dx = Val(s[i].position.x - s[j].position.x), dy = Val(s[i].position.y - s[j].position.y);
      w->worstOverlap = std::max(w->worstOverlap, 2.0 - std::sqrt(dx * dx + dy * dy));
    }
  }
  return true;
}

TEST(CapturedBreaks, BackRowBallsStayOnTheTable) {
  for (const CapturedBreak& c : kBreaks) {
    EmptyTable(c.large);
    for (int k = 0; k < c.count; ++k) simcli::PlaceBall(c.balls[k].n, c.balls[k].x, c.balls[k].y);
    simcli::Strike(c.stroke);
    EdgeWatch watch{0, -2, ""};
    SimulateStats stats{};
    const SimulateResult r = SimulateToRest(kDefaultSimulateLimits, WatchStep, &watch, &stats);
    ASSERT_EQ(r, SimulateAtRest) << c.name;
    EXPECT_TRUE(watch.first.empty()) << c.name << ": " << watch.first;
    // Within the overlap bound of the fuzz, which an overlap fix beside a
    // cushion may also push a ball into it.
    EXPECT_LE(watch.worstOutside, 0.035) << c.name;
    EXPECT_LE(watch.worstOverlap, 0.035) << c.name;
    const BallState& b = CurrentSnapshot()[c.ball];
    if (b.state != kPocketed) {
      EXPECT_EQ(Outside(b.position), 0.0) << c.name << ": ball " << c.ball << " ends at (" << Val(b.position.x)
                                          << ", " << Val(b.position.y) << ")";
    }
  }
}

}  // namespace
