#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

constexpr std::int32_t kOne = 0x10000;

// The racks as the rows from the apex (on the foot spot) to the back, each row
// centred on the long string with its balls 2.0 radii apart.
struct RackRows {
  int game;
  const char* rows;
};
const RackRows kRackRows[] = {
    {GamePractice, "1 | 2 3 | 4 5 6 | 7 8 9 10 | 11 12 13 14 15"},
    {GameStraightPool, "1 | 2 3 | 4 5 6 | 7 8 9 10 | 11 12 13 14 15"},
    {GameEightBall, "2 | 11 12 | 14 8 6 | 7 5 9 10 | 1 3 13 4 15"},
    {GameNineBall, "1 | 6 8 | 2 9 4 | 7 5 | 3"},
    {GameRotation, "1 | 11 5 | 4 15 6 | 7 8 9 10 | 2 12 13 14 3"},
    {GameSixBall, "1 | 2 3 | 4 6 5"},
    {GameTenBall, "1 | 6 8 | 2 10 4 | 3 7 5 9"},
};

struct Spot {
  bool racked = false;
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Expected spots of balls 1-15 for a game on the current table.
std::vector<Spot> ExpectedSpots(int game) {
  std::vector<Spot> spots(16);
  const std::int64_t foot = tableHalfLength / 2;
  std::string text = kRackRows[game].rows;
  std::stringstream rows(text);
  std::string row;
  int r = 0;
  while (std::getline(rows, row, '|')) {
    std::stringstream balls(row);
    std::vector<int> in_row;
    int b;
    while (balls >> b) in_row.push_back(b);
    const int m = static_cast<int>(in_row.size());
    for (int i = 0; i < m; ++i) {
      spots[in_row[i]] = {true, static_cast<std::int64_t>(-(m - 1) + 2 * i) * kOne, foot + r * 113664};
    }
    ++r;
  }
  return spots;
}

// The shuffle lists, as the rack rules give them.
std::vector<int> ShuffleList(int game) {
  switch (game) {
    case GameEightBall: return {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14};
    case GameNineBall: return {2, 3, 4, 5, 6, 7, 8};
    case GameRotation: return {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    case GameSixBall: return {2, 3};
    case GameTenBall: return {2, 3, 4};
    default: return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  }
}

struct Lcg {
  std::uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// Closer than 2.0 radii by the rounded test on the 64-bit squared distance.
bool Touch(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  const unsigned __int128 dx = static_cast<unsigned __int128>((ax - bx) * (ax - bx));
  const unsigned __int128 dy = static_cast<unsigned __int128>((ay - by) * (ay - by));
  return ((dx + dy + (1u << 29)) >> 30) < 16;
}

// An independent model of a rack: the draws in order (shuffle, then one or two
// jitter passes), with each jitter step undone when it makes a pair touch.
struct ModelRack {
  std::int64_t x[16];
  std::int64_t y[16];
  bool on[16];
  int draws = 0;
};

ModelRack ModelOf(int game, std::uint32_t seed) {
  ModelRack m;
  Lcg rng{seed};
  const std::vector<Spot> spots = ExpectedSpots(game);
  m.x[0] = 0;
  m.y[0] = (tableHalfLength >> 2) * -3;
  m.on[0] = true;
  for (int n = 1; n < 16; ++n) {
    m.on[n] = spots[n].racked;
    m.x[n] = spots[n].racked ? spots[n].x : static_cast<std::int32_t>(0x80000000u);
    m.y[n] = spots[n].racked ? spots[n].y : 0;
  }
  const std::vector<int> list = ShuffleList(game);
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    const int j = list[rng.Next() % count];
    ++m.draws;
    std::swap(m.x[list[i]], m.x[j]);
    std::swap(m.y[list[i]], m.y[j]);
  }
  const int passes = game == GameNineBall ? 1 : 2;
  for (int p = 0; p < passes; ++p) {
    for (int n = 1; n < 16; ++n) {
      if (!m.on[n]) continue;
      const int dx = rng.Next() % 1024 - 511;
      const int dy = rng.Next() % 1024 - 511;
      m.draws += 2;
      m.x[n] += dx;
      m.y[n] += dy;
      bool bad = false;
      for (int o = 0; o < 16; ++o) {
        if (o != n && m.on[o] && Touch(m.x[n], m.y[n], m.x[o], m.y[o])) bad = true;
      }
      if (bad) {
        m.x[n] -= dx;
        m.y[n] -= dy;
      }
    }
  }
  return m;
}

void UseTable(bool large) {
  tableHalfWidth = large ? kLargeTableHalfWidth : kSmallTableHalfWidth;
  tableHalfLength = large ? kLargeTableHalfLength : kSmallTableHalfLength;
  BuildRackLayouts();
}

class Racks : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectPlatformBackend(PlatformBackend::Headless);
    VirtualClockSetReadStep(1);
    StartGameClock();
    ResetSimulationHooks();
    effectsLoaded = 0;
    matchFirstRack = 0;
    rackMadeBefore = 1;
    playMode = PlayTwoPlayers;
    gameType = GameStraightPool;
    gameBallMask = 0;
    match = {};
    UseTable(false);
  }
};

TEST_F(Racks, EveryGameBothTablesManySeeds) {
  const int expectedDraws[7] = {75, 75, 72, 25, 71, 26, 43};
  for (int large = 0; large < 2; ++large) {
    UseTable(large != 0);
    for (int game = 0; game < 7; ++game) {
      const std::vector<Spot> spots = ExpectedSpots(game);
      std::int64_t worst = 0;
      for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(::testing::Message() << "large " << large << " game " << game << " seed " << seed);
        crt::srand(seed);
        match.keptBall = 99;
        match.groupOwner = 2;
        match.shotSpeed = 1234;
        RackBalls(game);
        const ModelRack model = ModelOf(game, seed);
        ASSERT_EQ(model.draws, expectedDraws[game]);
        Lcg after{seed};
        for (int i = 0; i < model.draws; ++i) after.Next();
        ASSERT_EQ(crt::rand(), after.Next()) << "the rack took a different number of draws";

        EXPECT_EQ(tableBalls[0].position.x, 0);
        EXPECT_EQ(tableBalls[0].position.y, (tableHalfLength >> 2) * -3);
        EXPECT_EQ(tableBalls[0].state, 1);
        for (int n = 0; n < 16; ++n) {
          const TableBall& b = tableBalls[n];
          EXPECT_EQ(b.position.h, 0);
          EXPECT_EQ(b.orientation.w, 0x40000000);
          EXPECT_EQ(b.orientation.x | b.orientation.h | b.orientation.y, 0);
          EXPECT_EQ(b.redraw, 1);
          EXPECT_EQ(b.stripe, n >= 9 ? 1 : 0);
          if (n == 0) continue;
          if (!spots[n].racked) {
            EXPECT_EQ(b.state, 16) << "ball " << n;
            EXPECT_EQ(static_cast<std::uint32_t>(b.position.x), 0x80000000u);
            EXPECT_EQ(b.position.y, 0);
            continue;
          }
          EXPECT_EQ(b.state, 1);
          EXPECT_EQ(b.position.x, model.x[n]) << "ball " << n;
          EXPECT_EQ(b.position.y, model.y[n]) << "ball " << n;
        }
        // Every ball lies within the jitter of some spot of the rack, the balls not
        // in the shuffle list within it of their own spot; no pair touches.
        const std::vector<int> list = ShuffleList(game);
        const std::int64_t reach = 512 * (game == GameNineBall ? 1 : 2);
        for (int n = 1; n < 16; ++n) {
          if (!spots[n].racked) continue;
          bool listed = false;
          for (int l : list) listed |= l == n;
          bool near = false;
          for (int s = 1; s < 16; ++s) {
            if (!spots[s].racked || (!listed && s != n)) continue;
            const std::int64_t dx = std::llabs(tableBalls[n].position.x - spots[s].x);
            const std::int64_t dy = std::llabs(tableBalls[n].position.y - spots[s].y);
            if (dx <= reach && dy <= reach) {
              near = true;
              worst = std::max(worst, std::max(dx, dy));
            }
          }
          EXPECT_TRUE(near) << "ball " << n;
          for (int o = 0; o < n; ++o) {
            if (tableBalls[o].state == 16) continue;
            EXPECT_FALSE(Touch(tableBalls[n].position.x, tableBalls[n].position.y, tableBalls[o].position.x,
                               tableBalls[o].position.y))
                << n << " and " << o;
          }
        }
        EXPECT_EQ(match.keptBall, 0);
        EXPECT_EQ(match.groupOwner, 0);
        EXPECT_EQ(match.shotSpeed, 0);
        EXPECT_EQ(match.flags, 7);
      }
      std::printf("rack game %d %s table: largest jitter offset %lld raw (bound %d per axis)\n", game,
                  large ? "large" : "small", static_cast<long long>(worst), game == GameNineBall ? 512 : 1024);
    }
  }
}

TEST_F(Racks, PlayingConventions) {
  // The fixed balls of each rack, whatever the shuffle: 9 in the middle of the
  // 9-Ball diamond, 8 in the middle of the 8-Ball triangle with 1 and 15 in the
  // back corners, the 15 in the middle of the Rotation triangle.
  crt::srand(7);
  const std::int32_t foot = tableHalfLength / 2;
  struct Fixed {
    int game, ball, x, row;
  } fixed[] = {{GameNineBall, 1, 0, 0}, {GameNineBall, 9, 0, 2},  {GameEightBall, 8, 0, 2},
               {GameEightBall, 1, -4, 4}, {GameEightBall, 15, 4, 4}, {GameRotation, 15, 0, 2},
               {GameRotation, 2, -4, 4}, {GameRotation, 3, 4, 4},   {GameSixBall, 6, 0, 2},
               {GameTenBall, 10, 0, 2}};
  for (const Fixed& f : fixed) {
    RackBalls(f.game);
    EXPECT_LE(std::abs(tableBalls[f.ball].position.x - f.x * kOne), 1024) << f.game << " " << f.ball;
    EXPECT_LE(std::abs(tableBalls[f.ball].position.y - (foot + f.row * 113664)), 1024) << f.game << " " << f.ball;
  }
  // Practice racks without ball in hand.
  playMode = PlayPractice;
  RackBalls(GamePractice);
  EXPECT_EQ(match.flags, 1);
}

TEST_F(Racks, PauseOnlyAtTheFirstRackOfAMatch) {
  struct Row {
    int before, first, effects;
    bool waits;
  } rows[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
  for (const Row& r : rows) {
    rackMadeBefore = static_cast<std::uint8_t>(r.before);
    matchFirstRack = static_cast<std::uint8_t>(r.first);
    effectsLoaded = static_cast<std::uint8_t>(r.effects);
    const std::uint32_t t0 = GameTime();
    RackBalls(GameNineBall);
    const std::uint32_t waited = GameTime() - t0;
    if (r.waits) {
      EXPECT_GE(waited, 125u);
      EXPECT_LT(waited, 140u);
    } else {
      EXPECT_LT(waited, 10u);
    }
    EXPECT_EQ(rackMadeBefore, 1);
    EXPECT_EQ(matchFirstRack, 0);
  }
}

// A table with every ball off, for spotting fixtures.
void ClearTable() {
  for (int n = 0; n < 16; ++n) {
    tableBalls[n] = {};
    tableBalls[n].state = 16;
    tableBalls[n].position = {static_cast<std::int32_t>(0x80000000u), 0, 0};
  }
  tableBalls[0].state = 1;
  tableBalls[0].position = {0, 0, -20 * kOne};
}

TEST_F(Racks, SpottingOnTheLongString) {
  const std::int32_t foot = tableHalfLength >> 1;
  // Two balls at once: the lower number on the foot spot, the next touching it
  // from behind, one raw unit clear.
  ClearTable();
  match.pocketedThisShot = static_cast<std::int16_t>(BallBit(3) | BallBit(11));
  SpotPocketedBalls();
  EXPECT_EQ(tableBalls[3].position.x, 0);
  EXPECT_EQ(tableBalls[3].position.y, foot);
  EXPECT_EQ(tableBalls[11].position.y, foot + 2 * kOne + 1);
  EXPECT_EQ(tableBalls[3].state, 1);
  EXPECT_EQ(tableBalls[11].state, 1);

  // A ball sitting off the string near the foot spot: the spotted ball goes just
  // behind it, touching at the distance the geometry gives.
  const std::int32_t offsets[] = {0, kOne / 3, kOne, 3 * kOne / 2, 19 * kOne / 10};
  for (std::int32_t dx : offsets) {
    ClearTable();
    tableBalls[5].state = 1;
    tableBalls[5].position = {dx, 0, foot + 1000};
    match.pocketedThisShot = static_cast<std::int16_t>(BallBit(9));
    SpotPocketedBalls();
    const double along = std::sqrt(4.0 - std::pow(dx / 65536.0, 2)) * 65536.0;
    EXPECT_NEAR(tableBalls[9].position.y, foot + 1000 + along + 1, 1.0) << dx;
  }

  // Nine-ball family: only the game ball comes back.
  gameType = GameNineBall;
  gameBallMask = 0x0040;
  ClearTable();
  match.pocketedThisShot = static_cast<std::int16_t>(BallBit(4) | BallBit(9));
  SpotPocketedBalls();
  EXPECT_EQ(tableBalls[9].state, 1);
  EXPECT_EQ(tableBalls[9].position.y, foot);
  EXPECT_EQ(tableBalls[4].state, 16);
}

TEST_F(Racks, FullStringSpotsInFrontOfTheFootSpot) {
  const std::int32_t foot = tableHalfLength >> 1;
  // Balls 1-8 on the string from the foot spot to the foot rail leave no room
  // behind: balls 9 and 10 go in front, 10 first (nearest the foot spot).
  ClearTable();
  for (int n = 1; n <= 8; ++n) {
    tableBalls[n].state = 1;
    tableBalls[n].position = {0, 0, foot + (n - 1) * (2 * kOne + 2)};
  }
  ASSERT_EQ(FindSpotBehindFootSpot(9), kAbsentBallX);
  match.pocketedThisShot = static_cast<std::int16_t>(BallBit(9) | BallBit(10));
  SpotPocketedBalls();
  EXPECT_EQ(tableBalls[10].position.y, foot - (2 * kOne + 1));
  EXPECT_EQ(tableBalls[9].position.y, foot - 2 * (2 * kOne + 1));
  EXPECT_EQ(tableBalls[9].state, 1);
  // With one ball short of full, the spot behind the last one is taken.
  ClearTable();
  for (int n = 1; n <= 7; ++n) {
    tableBalls[n].state = 1;
    tableBalls[n].position = {0, 0, foot + (n - 1) * (2 * kOne + 2)};
  }
  match.pocketedThisShot = static_cast<std::int16_t>(BallBit(12));
  SpotPocketedBalls();
  EXPECT_EQ(tableBalls[12].position.y, foot + 6 * (2 * kOne + 2) + 2 * kOne + 1);
  // Nothing touches after spotting.
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < a; ++b) {
      if (tableBalls[a].state == 1 && tableBalls[b].state == 1) {
        EXPECT_FALSE(CentresTouch(tableBalls[a].position, tableBalls[b].position)) << a << " " << b;
      }
    }
  }
}

TEST_F(Racks, CueBallBehindTheHeadString) {
  const std::int32_t h = (tableHalfLength >> 2) * -3;
  for (int large = 0; large < 2; ++large) {
    UseTable(large != 0);
    const std::int32_t h = (tableHalfLength >> 2) * -3;
    const std::int32_t h2 = h + 4 * kOne;  // four radii nearer the centre
    struct Row {
      int blocked;  // how many of the four spots are taken
      std::int32_t x, y;
    } rows[] = {{0, 0, h}, {1, 4 * kOne, h}, {2, 0, h2}, {3, 4 * kOne, h2}};
    const Vec2 spots[4] = {{0, h}, {4 * kOne, h}, {0, h2}, {4 * kOne, h2}};
    for (const Row& r : rows) {
      ClearTable();
      tableBalls[0].state = 16;
      for (int i = 0; i < r.blocked; ++i) {
        tableBalls[1 + i].state = i == 1 ? 16 : 1;  // a pocketed ball's last position blocks too
        tableBalls[1 + i].position = {spots[i].x + 1000, 0, spots[i].y};
      }
      PlaceCueBehindHeadString();
      EXPECT_EQ(tableBalls[0].state, 1);
      EXPECT_EQ(tableBalls[0].position.x, r.x) << r.blocked;
      EXPECT_EQ(tableBalls[0].position.y, r.y) << r.blocked;
    }
  }
  // All four spots blocked: another free place behind the head string.
  UseTable(false);
  ClearTable();
  const Vec2 spots[4] = {{0, h}, {4 * kOne, h}, {0, h + 4 * kOne}, {4 * kOne, h + 4 * kOne}};
  for (int i = 0; i < 4; ++i) {
    tableBalls[1 + i].state = 1;
    tableBalls[1 + i].position = {spots[i].x, 0, spots[i].y};
  }
  PlaceCueBehindHeadString();
  const Vec3 p = tableBalls[0].position;
  EXPECT_LT(p.y, -(tableHalfLength >> 1));
  EXPECT_GE(p.y, kOne - tableHalfLength);
  EXPECT_LE(std::abs(p.x), tableHalfWidth - kOne);
  EXPECT_EQ(CueBallOverlaps(), 0);
  // Even with the whole area behind the head string crowded.
  ClearTable();
  for (int n = 1; n < 16; ++n) {
    tableBalls[n].state = 1;
    tableBalls[n].position = {((n % 5) - 2) * 5 * kOne, 0, h + ((n / 5) - 1) * 3 * kOne};
  }
  PlaceCueBehindHeadString();
  EXPECT_EQ(CueBallOverlaps(), 0);
  EXPECT_LT(tableBalls[0].position.y, -(tableHalfLength >> 1));
}

bool AllPairsClear() {
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < a; ++b)
      if (tableBalls[a].state != 16 && tableBalls[b].state != 16 &&
          CentresTouch(tableBalls[a].position, tableBalls[b].position))
        return false;
  return true;
}

// The rack spots occupied after a re-rack (within two jitter passes).
int OccupiedSpot(int n) {
  for (int s = 1; s < 16; ++s) {
    const Vec2 spot = rackLayouts[0].spot[s];
    if (std::abs(tableBalls[n].position.x - spot.x) <= 1024 && std::abs(tableBalls[n].position.y - spot.y) <= 1024)
      return s;
  }
  return 0;
}

TEST_F(Racks, StraightPoolReRacks) {
  gameType = GameStraightPool;
  for (int kept : {1, 7}) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      crt::srand(seed);
      ClearTable();
      tableBalls[kept].state = 1;
      tableBalls[kept].position = {-9 * kOne, 0, -2 * kOne};
      tableBalls[0].position = {5 * kOne, 0, -25 * kOne};
      match.flags = 0;
      ReRackAroundBall(kept);
      EXPECT_EQ(match.keptBall, kept * 32);
      EXPECT_EQ(tableBalls[kept].position.x, -9 * kOne);  // left where it lies, not jittered
      EXPECT_EQ(tableBalls[kept].position.y, -2 * kOne);
      EXPECT_EQ(match.reRackBallPosition.x, -9 * kOne);
      EXPECT_EQ(match.reRackCuePosition.y, -25 * kOne);
      EXPECT_EQ(match.flags, 0);
      int used[16] = {};
      for (int n = 1; n < 16; ++n) {
        if (n == kept) continue;
        EXPECT_EQ(tableBalls[n].state, 1);
        const int s = OccupiedSpot(n);
        ASSERT_NE(s, 0) << "ball " << n;
        ++used[s];
      }
      EXPECT_EQ(used[1], 0) << "the apex stays empty";
      for (int s = 2; s < 16; ++s) EXPECT_EQ(used[s], 1);
      EXPECT_TRUE(AllPairsClear());
      // Nothing jittered onto the empty foot spot.
      for (int n = 1; n < 16; ++n) {
        EXPECT_FALSE(CentresTouch(tableBalls[n].position, {0, 0, tableHalfLength >> 1}));
      }
    }
  }
  // The draws of a re-rack around ball 7: for each of the fourteen other balls
  // a draw 1-15 repeated until it is not 7, then two jitter passes of fourteen
  // balls (the kept ball is never jittered).
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    crt::srand(seed);
    ClearTable();
    tableBalls[7].state = 1;
    tableBalls[7].position = {-9 * kOne, 0, -2 * kOne};
    ReRackAroundBall(7);
    Lcg model{seed};
    for (int i = 1; i < 16; ++i) {
      if (i == 7) continue;
      while (1 + model.Next() % 15 == 7) {
      }
    }
    for (int i = 0; i < 2 * 14 * 2; ++i) model.Next();
    EXPECT_EQ(crt::rand(), model.Next()) << seed;
  }

  // Everything pocketed: all fifteen balls re-racked, the cue ball moved to the
  // head spot with ball in hand behind the head string when it is in the way.
  crt::srand(5);
  ClearTable();
  tableBalls[0].position = {0, 0, (tableHalfLength >> 1) + 2 * 113664};
  match.flags = 0;
  ReRackAll();
  EXPECT_EQ(match.keptBall, 0);
  EXPECT_EQ(tableBalls[0].position.y, (tableHalfLength >> 2) * -3);
  EXPECT_EQ(match.flags, 6);
  int used[16] = {};
  for (int n = 1; n < 16; ++n) ++used[OccupiedSpot(n)];
  for (int s = 1; s < 16; ++s) EXPECT_EQ(used[s], 1);
  EXPECT_TRUE(AllPairsClear());
}

TEST_F(Racks, ReRackWithTheKeptBallInTheWay) {
  const std::int32_t l = tableHalfLength;
  const Vec2 rackSpot5 = rackLayouts[0].spot[5];
  struct Row {
    const char* name;
    Vec3 kept, cue;
    Vec3 keptAfter, cueAfter;
    int flags;
  } rows[] = {
      // The kept ball sits in the rack: it goes to the head string.
      {"kept in rack", {rackSpot5.x, 0, rackSpot5.y}, {8 * kOne, 0, -25 * kOne}, {0, 0, -(l >> 1)}, {8 * kOne, 0, -25 * kOne}, 0},
      // ... and the cue ball there: the centre spot.
      {"cue on head string", {rackSpot5.x, 0, rackSpot5.y}, {kOne, 0, -(l >> 1)}, {0, 0, 0}, {kOne, 0, -(l >> 1)}, 0},
      // Kept ball and cue ball both in the rack area: kept ball to the apex, cue
      // ball to the head spot, ball in hand behind the head string.
      {"both in rack", {rackSpot5.x, 0, rackSpot5.y}, {rackLayouts[0].spot[12].x, 0, rackLayouts[0].spot[12].y},
       {0, 0, l >> 1}, {0, 0, (l >> 2) * -3}, 6},
      // Kept ball clear of the rack, cue ball in it: cue ball to the head spot.
      {"cue in rack", {-9 * kOne, 0, 0}, {rackLayouts[0].spot[12].x, 0, rackLayouts[0].spot[12].y}, {-9 * kOne, 0, 0},
       {0, 0, (l >> 2) * -3}, 6},
      // Kept ball behind the head string and the cue ball in the rack: cue ball to the head string.
      {"kept behind head string", {-9 * kOne, 0, -25 * kOne}, {rackLayouts[0].spot[12].x, 0, rackLayouts[0].spot[12].y},
       {-9 * kOne, 0, -25 * kOne}, {0, 0, -(l >> 1)}, 0},
      // ... and that spot taken by the kept ball: the centre spot.
      {"kept on head string", {kOne, 0, -(l >> 1) - 4 * kOne}, {rackLayouts[0].spot[12].x, 0, rackLayouts[0].spot[12].y},
       {kOne, 0, -(l >> 1) - 4 * kOne}, {0, 0, 0}, 0},
  };
  // The last row needs the kept ball near the head string spot: move it there.
  rows[5].kept = {kOne, 0, -(l >> 1) - kOne};
  rows[5].keptAfter = rows[5].kept;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    crt::srand(11);
    ClearTable();
    tableBalls[9].state = 1;
    tableBalls[9].position = r.kept;
    tableBalls[0].position = r.cue;
    match.flags = 0;
    ReRackAroundBall(9);
    EXPECT_EQ(tableBalls[9].position.x, r.keptAfter.x);
    EXPECT_EQ(tableBalls[9].position.y, r.keptAfter.y);
    EXPECT_EQ(tableBalls[0].position.x, r.cueAfter.x);
    EXPECT_EQ(tableBalls[0].position.y, r.cueAfter.y);
    EXPECT_EQ(match.flags, r.flags);
  }
}

TEST_F(Racks, UndoPointRoundTrip) {
  crt::srand(9);
  RackBalls(GameEightBall);
  match.score[1] = -7;
  match.reservedAxes[2] = {1, 2, 3};
  match.reservedWords[1] = 0x20000000;
  match.reservedShort = 2;
  match.aimAngle = 0x3FFFF;
  SaveTableState();
  const MatchState before = match;
  TableBall balls[16];
  for (int n = 0; n < 16; ++n) balls[n] = tableBalls[n];
  RackBalls(GameNineBall);
  match = {};
  fullRedrawPending = 0;
  RestoreTableState();
  EXPECT_EQ(std::memcmp(&match, &before, sizeof match), 0);
  EXPECT_EQ(std::memcmp(tableBalls, balls, sizeof balls), 0);
  EXPECT_EQ(fullRedrawPending, 1);
}

}  // namespace
