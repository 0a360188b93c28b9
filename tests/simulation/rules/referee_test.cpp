// The referee's verdicts, one row per situation: the table before and after
// the shot, the facts the simulation recorded, the match before; the verdict,
// reason, flags, turn, scores, fouls, games and ball states after.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

// One unit of table length in the fixed-point format of the positions, with sixteen fractional
// bits; 5 * kOne is a length of five units.
constexpr std::int32_t kOne = 0x10000;
// Ball 0, the cue ball, takes the highest of sixteen bits and ball 15 the lowest: B(0) is 0x8000,
// B(9) is 0x0040, B(15) is 0x0001. Numbers run from 0 to 15; 16 and above shift the bit out of the
// sixteen and leave an empty mask.
constexpr std::uint32_t B(int n) { return 0x8000u >> n; }
// A mask of balls by number.
constexpr std::uint32_t Balls(std::initializer_list<int> list) {
  std::uint32_t m = 0;
  for (int n : list) m |= B(n);
  return m;
}
// The sixteen-bit mask without the cue ball's 0x8000, so balls 1 to 15.
constexpr std::uint32_t kAllObject = 0x7FFF;
// Balls kept off the lowest-ball racks.
constexpr std::uint32_t kNotInNine = 0x003F;   // 10-15
constexpr std::uint32_t kNotInSix = 0x01FF;    // 7-15
constexpr std::uint32_t kNotInTen = 0x001F;    // 11-15

// The hooks are plain functions without a context argument, so what they record has to live at
// file scope. SetUp empties both recorders before each test; Play does not, so a test that plays
// several shots clears events itself before it checks them.
std::vector<int> events;
int hudDraws = 0;
void RecordEvent(int e) { events.push_back(e); }
void RecordHud() { ++hudDraws; }

struct Side2 {
  int a, b;
};

// One row of a table, filled with designated initializers, so fields must be named in declaration
// order and an omitted field keeps its default. An omitted expectation is still checked: a row
// without foulsAfter expects both foul counts to be zero. Verdicts in the rows are 0 for play
// going on, 1 for a finished game, 2 for a scratch, 3 for another foul and 4 for a miscall that
// undid the shot.
struct Case {
  const char* name;
  int game;
  int mode = PlayTwoPlayers;
  // Match before the shot.
  int startFlags = 0;
  int shooter = 0;
  // Counts only when startFlags is not 7: on a break BeginShotJudgement overwrites the breaker
  // with the shooter. In 8-Ball it decides who breaks next.
  int breaker = 1;
  int groupOwner = 0;
  Side2 score = {0, 0};
  Side2 fouls = {0, 0};
  Side2 games = {0, 0};
  int race = 3;
  int points = 50;
  // Table and shot facts.
  std::uint32_t offBefore = 0;  // object balls already off the table
  // Each ball listed here is also given a cushion contact by Play, so a row that pockets something
  // can never fail the no-rail rule.
  std::uint32_t pocketed = 0;   // object balls pocketed on the shot
  int scratch = 0;
  int firstHit = 0;
  std::uint32_t rails = 0;      // balls with a cushion after the first contact
  // Both this and calledEight default to 0, so a row that leaves them out has the eight fall in
  // the called pocket. "match won" relies on that, and "eight with the last group ball loses"
  // shows a loss that has nothing to do with the pocket.
  int pocketFor8 = 0;           // where the eight fell, when pocketed
  int calledEight = 0;
  // Expected.
  int verdict = 0;
  // Codes 1 and 2 mean side 0 or side 1 won the game, 3 and 4 that side 0 or side 1 lost it. The
  // fouls are 7 for the lowest ball not hit first, 8 for no rail after contact, 9 for a failed
  // Straight Pool break, 10 for the wrong group first, 11 for another ball before the eight and 12
  // for no ball hit.
  int reason = 0;
  // As the rows use them: 2 is ball in hand anywhere, 6 is ball in hand behind the head string, 7
  // is a new rack waiting for its break, and 8 is a match that is over. The same 7 in startFlags
  // makes the shot a break.
  int flags = 0;
  int nextShooter = 0;
  Side2 scoreAfter = {0, 0};
  Side2 foulsAfter = {0, 0};
  Side2 gamesAfter = {0, 0};
  int groupAfter = -1;          // -1: unchanged
  // A pocketed ball missing from this mask must stay down, so an empty mask is an expectation too.
  // It is not looked at when racked is set.
  std::uint32_t spotted = 0;    // pocketed balls back on the table
  bool racked = false;          // a fresh rack of the game was made
};

// Every object ball gets its own place in the middle of the table, clear of
// the long string and of the head spot.
Vec3 HomeOf(int n) {
  // The first component is -8, -3, 2, 7 or 12 units and never 0, which lets Check tell a spotted
  // ball from one that was left at home. Ball 9, for example, gets (4 - 2) * 5 + 2 = 12 in the
  // first component and (1 - 1) * 5 = 0 in the third.
  return {((n % 5) - 2) * 5 * kOne + 2 * kOne, 0, ((n / 5) - 1) * 5 * kOne};
}

// The fixture works in two halves: Play builds the whole situation from a row and runs the
// judgement, then Check compares the global match and table with the row's expectations. The
// simulation keeps its state in globals, so Check must follow its own Play before another row is
// played.
class Referee : public ::testing::Test {
 protected:
  // Globals outlive a test, so whatever one test changes and Play does not set must be put back
  // here. The ramping opponent and the recorded calls are such cases: StraightPoolComputerCalls
  // leaves rampingOpponent at 1, which would have side 0's calls tested in later games against the
  // computer.
  void SetUp() override {
    SelectPlatformBackend(PlatformBackend::Headless);
    StartGameClock();
    // The reset has to come before the two recorders are installed, or it would drop them again.
    ResetSimulationHooks();
    simulationHooks.notifyGameEvent = RecordEvent;
    simulationHooks.drawHud = RecordHud;
    events.clear();
    hudDraws = 0;
    effectsLoaded = 0;
    matchFirstRack = 0;
    motionRunning = 0;
    tableHalfWidth = kSmallTableHalfWidth;
    tableHalfLength = kSmallTableHalfLength;
    BuildRackLayouts();
    rampingOpponent = 0;
    computerCall.kind = ShotNoCall;
    playerCall.kind = ShotNoCall;
    calledEightPocket = 0;
    // A fixed seed makes everything that draws on this generator repeat from run to run.
    crt::srand(1);
  }

  // Sets up the table and the match for a row, and plays the shot's facts.
  void Play(const Case& c) {
    gameType = static_cast<std::int16_t>(c.game);
    playMode = static_cast<std::int16_t>(c.mode);
    // These are B(9), B(6) and B(10) written out. The other games have no game ball and get an
    // empty mask.
    gameBallMask = c.game == GameNineBall ? 0x0040 : c.game == GameSixBall ? 0x0200 : c.game == GameTenBall ? 0x0020 : 0;
    std::uint32_t absent = c.game == GameNineBall ? kNotInNine : c.game == GameSixBall ? kNotInSix
                                                               : c.game == GameTenBall ? kNotInTen : 0;
    // Starting from an empty match keeps rows independent: keptBall, the last verdict and the
    // flags of the previous row cannot leak into this one.
    match = {};
    match.flags = static_cast<std::uint8_t>(c.startFlags);
    match.shooter = static_cast<std::int8_t>(c.shooter);
    match.breaker = static_cast<std::int8_t>(c.breaker);
    match.groupOwner = static_cast<std::int8_t>(c.groupOwner);
    match.score[0] = static_cast<std::int16_t>(c.score.a);
    match.score[1] = static_cast<std::int16_t>(c.score.b);
    match.fouls[0] = static_cast<std::int16_t>(c.fouls.a);
    match.fouls[1] = static_cast<std::int16_t>(c.fouls.b);
    match.gamesWon[0] = static_cast<std::int16_t>(c.games.a);
    match.gamesWon[1] = static_cast<std::int16_t>(c.games.b);
    match.raceLength = static_cast<std::int16_t>(c.race);
    match.pointsToWin = static_cast<std::int16_t>(c.points);
    for (int n = 0; n < 16; ++n) {
      tableBalls[n] = {};
      tableBalls[n].orientation = kIdentityQuat;
      tableBalls[n].position = HomeOf(n);
      // State 16 is a ball off the table and 1 a ball in play. Neither mask of a row holds the cue
      // ball's bit, so ball 0 starts on the table.
      tableBalls[n].state = ((c.offBefore | absent) & B(n)) ? 16 : 1;
    }
    tableBalls[0].position = {0, 0, -20 * kOne};
    // This is the picture from before the shot, so it must be taken with the balls placed and
    // before any of them falls. The pocketed balls are found by comparing the table with it, and
    // an undone shot goes back to it.
    SaveTableState();
    // It has to run after the balls are placed, since it works out the lowest ball from the table,
    // and before the facts are written below, since it clears the first ball hit, the rails, the
    // pockets and the scratch.
    BeginShotJudgement();
    // The shot: balls fall, facts are recorded.
    shotRecord.firstBallHit = static_cast<std::int8_t>(c.firstHit);
    for (int n = 0; n < 16; ++n) {
      // A ball that falls into a pocket after the first contact has met a rail.
      if ((c.rails | c.pocketed) & B(n)) shotRecord.railAfterContact[n] = 1;
      if (c.pocketed & B(n)) {
        // Except for the eight, the pocket follows from the number: ball 5 and ball 11 both fall
        // in pocket 5, ball 12 in pocket 0. Rows that test a call depend on this, so changing the
        // formula changes their meaning.
        tableBalls[n].state = 16;
        shotRecord.pocketOfBall[n] = static_cast<std::int8_t>(n == 8 ? c.pocketFor8 : n % 6);
      }
    }
    calledEightPocket = c.calledEight;
    if (c.scratch) {
      tableBalls[0].state = 16;
      shotRecord.pocketOfBall[0] = 2;
      shotRecord.scratch = 1;
      // The cue ball goes back before the judgement, while the scratch stays on record in
      // shotRecord. The referee therefore learns of the scratch from the record and not from the
      // cue ball's state.
      PlaceCueBehindHeadString();
    }
    JudgeShot();
  }

  // Takes the row that was just played and compares it field by field. EXPECT is used throughout,
  // so one run reports every difference of a row, and the trace adds the row's name to each
  // message.
  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(match.verdict, c.verdict);
    EXPECT_EQ(match.reason, c.reason);
    EXPECT_EQ(match.flags, c.flags);
    EXPECT_EQ(match.shooter, c.nextShooter);
    EXPECT_EQ(match.score[0], c.scoreAfter.a);
    EXPECT_EQ(match.score[1], c.scoreAfter.b);
    EXPECT_EQ(match.fouls[0], c.foulsAfter.a);
    EXPECT_EQ(match.fouls[1], c.foulsAfter.b);
    EXPECT_EQ(match.gamesWon[0], c.gamesAfter.a);
    EXPECT_EQ(match.gamesWon[1], c.gamesAfter.b);
    if (c.groupAfter >= 0) {
      EXPECT_EQ(match.groupOwner, c.groupAfter);
    }
    // A scratch row set this state to 16, so here it also proves that the cue ball was put back.
    EXPECT_EQ(tableBalls[0].state, 1) << "one cue ball on the table";
    if (c.racked) {
      // A fresh rack: every ball of the game on the table, the cue ball on the head spot.
      for (int n = 1; n < 16; ++n) {
        // The layout marks a ball that the game does not use with a special x value. In 9-Ball
        // that makes 10 to 15 expect state 16 even on a fresh rack.
        const bool inRack = rackLayoutOf[c.game]->spot[n].x != kAbsentBallX;
        EXPECT_EQ(tableBalls[n].state, inRack ? 1 : 16) << "ball " << n;
      }
      // Three quarters of the half length, on the negative side. The shift comes before the
      // multiplication, and the comparison is exact, so the rounding must stay in this order.
      EXPECT_EQ(tableBalls[0].position.y, (tableHalfLength >> 2) * -3);
      // After a re-rack the pocketed and spotted masks describe a table that no longer exists, so
      // the ball-by-ball check below must be skipped.
      return;
    }
    for (int n = 1; n < 16; ++n) {
      if (!(c.pocketed & B(n))) continue;
      const bool back = (c.spotted & B(n)) != 0;
      EXPECT_EQ(tableBalls[n].state, back ? 1 : 16) << "pocketed ball " << n;
      if (back) {
        // No home place has x equal to 0, so a ball that merely had its state restored at home
        // would fail here.
        EXPECT_EQ(tableBalls[n].position.x, 0) << "spotted on the long string";
      }
    }
  }
};

// ---------------------------------------------------------------------------
// Straight Pool: points 50, one game.

const Case kStraightPool[] = {
    {.name = "break touching nothing", .game = 1, .startFlags = 7, .race = 1, .verdict = 3, .reason = 12,
     .nextShooter = 1, .scoreAfter = {-2, 0}, .foulsAfter = {1, 0}},
    {.name = "break with the cue ball and one object ball at a rail", .game = 1, .startFlags = 7, .race = 1,
     .firstHit = 1, .rails = Balls({0, 4}), .verdict = 3, .reason = 9, .nextShooter = 1, .scoreAfter = {-2, 0},
     .foulsAfter = {1, 0}},
    {.name = "break with three object balls but not the cue ball at a rail", .game = 1, .startFlags = 7, .race = 1,
     .firstHit = 1, .rails = Balls({3, 4, 5}), .verdict = 3, .reason = 9, .nextShooter = 1, .scoreAfter = {-2, 0},
     .foulsAfter = {1, 0}},
    {.name = "legal safe break: cue ball and two object balls at a rail", .game = 1, .startFlags = 7,
     .fouls = {2, 0}, .race = 1, .firstHit = 1, .rails = Balls({0, 4, 9}), .nextShooter = 1},
    {.name = "break scratch spots the pocketed ball", .game = 1, .startFlags = 7, .race = 1, .pocketed = B(5),
     .scratch = 1, .firstHit = 1, .rails = Balls({0, 5}), .verdict = 2, .flags = 6, .nextShooter = 1,
     .scoreAfter = {-2, 0}, .foulsAfter = {1, 0}, .spotted = B(5)},
    {.name = "no ball hit", .game = 1, .shooter = 1, .race = 1, .verdict = 3, .reason = 12, .nextShooter = 0,
     .scoreAfter = {0, -1}, .foulsAfter = {0, 1}},
    {.name = "no rail after contact", .game = 1, .score = {10, 0}, .race = 1, .firstHit = 2, .verdict = 3,
     .reason = 8, .nextShooter = 1, .scoreAfter = {9, 0}, .foulsAfter = {1, 0}},
    {.name = "legal miss clears the fouls", .game = 1, .fouls = {2, 1}, .race = 1, .firstHit = 2,
     .rails = B(2), .nextShooter = 1, .foulsAfter = {0, 1}},
    {.name = "scratch costs a point, ball in hand behind the head string", .game = 1, .score = {5, 0}, .race = 1,
     .pocketed = Balls({3, 12}), .scratch = 1, .firstHit = 3, .verdict = 2, .flags = 6, .nextShooter = 1,
     .scoreAfter = {4, 0}, .foulsAfter = {1, 0}, .spotted = Balls({3, 12})},
    {.name = "second foul in a row", .game = 1, .score = {-1, 0}, .fouls = {1, 0}, .race = 1, .firstHit = 2,
     .verdict = 3, .reason = 8, .nextShooter = 1, .scoreAfter = {-2, 0}, .foulsAfter = {2, 0}},
    {.name = "third foul in a row costs fifteen more", .game = 1, .score = {-2, 0}, .fouls = {2, 0}, .race = 1,
     .firstHit = 2, .verdict = 3, .reason = 8, .nextShooter = 1, .scoreAfter = {-18, 0}, .foulsAfter = {3, 0}},
    {.name = "fourth foul in a row costs fifteen again", .game = 1, .score = {-18, 0}, .fouls = {3, 0},
     .race = 1, .verdict = 3, .reason = 12, .nextShooter = 1, .scoreAfter = {-34, 0}, .foulsAfter = {3, 0}},
    {.name = "score never below -99", .game = 1, .score = {-95, 0}, .fouls = {2, 0}, .race = 1, .firstHit = 2,
     .verdict = 3, .reason = 8, .nextShooter = 1, .scoreAfter = {-99, 0}, .foulsAfter = {3, 0}},
    {.name = "two balls pocketed score two and the shooter continues", .game = 1, .score = {3, 4},
     .fouls = {2, 0}, .race = 1, .pocketed = Balls({6, 13}), .firstHit = 6, .scoreAfter = {5, 4},
     .foulsAfter = {0, 0}},
    {.name = "side 0 reaching the points", .game = 1, .score = {48, 3}, .race = 1, .pocketed = Balls({6, 7}),
     .firstHit = 6, .verdict = 1, .reason = 1, .flags = 8, .nextShooter = 0, .scoreAfter = {50, 3},
     .gamesAfter = {1, 0}},
    {.name = "reaching the points wins the game and the match", .game = 1, .shooter = 1, .score = {12, 49},
     .race = 1, .pocketed = B(6), .firstHit = 6, .verdict = 1, .reason = 2, .flags = 8, .nextShooter = 1,
     .scoreAfter = {12, 50}, .gamesAfter = {0, 1}},
};

// A foul costs one point, or two on the break, and the third in a row takes fifteen more: -2 - 1 -
// 15 = -18. The count then stays at 3, so a fourth foul costs sixteen again, -18 - 16 = -34. The
// floor cuts -95 - 16 = -111 to -99. A legal shot clears only the shooter's own count. A break
// without a pocketed ball needs the cue ball and two object balls at a rail. Unlike the other
// games, a won match leaves the turn with the winner here.
TEST_F(Referee, StraightPool) {
  for (const Case& c : kStraightPool) {
    Play(c);
    Check(c);
  }
}

TEST_F(Referee, StraightPoolReRacks) {
  // Pocketing the next-to-last object ball: fourteen balls re-racked around the last.
  Case c = {.name = "next-to-last", .game = 1, .race = 1, .points = 100};
  // Only balls 3 and 9 are left, so pocketing 3 leaves 9 alone on the table. The 100 points keep
  // the score from ending the game.
  c.offBefore = kAllObject & ~Balls({3, 9});
  c.pocketed = B(3);
  c.firstHit = 3;
  Play(c);
  EXPECT_EQ(match.verdict, 0);
  EXPECT_EQ(match.shooter, 0);
  EXPECT_EQ(match.score[0], 1);
  // The kept ball is stored as its number times 32, so ball 9 gives 288, and 0 means that no ball
  // was kept.
  EXPECT_EQ(match.keptBall, 9 * 32);
  // The last ball must stay exactly where it lay, as the next break is played around it; the other
  // fourteen come back, which the state check below covers.
  EXPECT_EQ(tableBalls[9].position.x, HomeOf(9).x);
  EXPECT_EQ(tableBalls[9].position.y, HomeOf(9).y);
  for (int n = 1; n < 16; ++n) EXPECT_EQ(tableBalls[n].state, 1);

  // The last two at once: all fifteen re-racked.
  c.offBefore = kAllObject & ~Balls({3, 9});
  c.pocketed = Balls({3, 9});
  Play(c);
  EXPECT_EQ(match.score[0], 2);
  EXPECT_EQ(match.keptBall, 0);
  for (int n = 1; n < 16; ++n) EXPECT_EQ(tableBalls[n].state, 1);
  EXPECT_EQ(match.shooter, 0);
}

TEST_F(Referee, StraightPoolComputerCalls) {
  // The computer (side 1) called ball 5 in pocket 4; ball 5 drops in pocket 5.
  Case c = {.name = "miscall", .game = 1, .mode = PlayVsComputer, .shooter = 1, .score = {7, 20},
            .fouls = {0, 2}, .race = 1, .pocketed = Balls({5, 11}), .firstHit = 5, .verdict = 4, .reason = 0,
            .nextShooter = 0, .scoreAfter = {7, 20}, .foulsAfter = {0, 2}, .spotted = Balls({5, 11})};
  // The leading values are the kind, the pocket, the object ball and the second ball. Ball 5 falls
  // in pocket 5 % 6 = 5, so the call of pocket 4 fails. The miscall is not a foul: score and foul
  // count stay as they were, the balls are spotted and the turn passes.
  computerCall = {ShotPot, 4, 5, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Play(c);
  Check(c);
  // Called right (ball 5 falls in pocket 5 = 5 % 6): it counts.
  computerCall.pocket = 5;
  // Only ball 5 was called, yet ball 11 scores as well once the call holds: 20 + 2 = 22.
  Case ok = {.name = "called pocket", .game = 1, .mode = PlayVsComputer, .shooter = 1, .score = {7, 20},
             .race = 1, .pocketed = Balls({5, 11}), .firstHit = 5, .nextShooter = 1, .scoreAfter = {7, 22}};
  Play(ok);
  Check(ok);
  // A game-winning shot with the wrong call is undone, the match goes on.
  computerCall.pocket = 1;
  Case win = {.name = "winning miscall", .game = 1, .mode = PlayVsComputer, .shooter = 1, .score = {7, 49},
              .race = 1, .pocketed = B(5), .firstHit = 5, .verdict = 4, .nextShooter = 0, .scoreAfter = {7, 49},
              .spotted = B(5)};
  Play(win);
  Check(win);
  // The human's shots are never tested in a plain match against the computer.
  Case human = {.name = "human", .game = 1, .mode = PlayVsComputer, .race = 1, .pocketed = B(5), .firstHit = 5,
                .scoreAfter = {1, 0}};
  // The computer's wrong call of pocket 1 is still recorded at this point, so the point scored
  // shows that it is not applied to side 0's shot.
  Play(human);
  Check(human);
  // With the ramping opponent side 0's recorded call is tested too.
  rampingOpponent = 1;
  playerCall = {ShotPot, 0, 5, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Case ramp = {.name = "ramping, human miscall", .game = 1, .mode = PlayVsComputer, .score = {3, 0}, .race = 1,
               .pocketed = B(5), .firstHit = 5, .verdict = 4, .nextShooter = 1, .scoreAfter = {3, 0},
               .spotted = B(5)};
  Play(ramp);
  Check(ramp);
  // For side 0 a missing call means that there is nothing to test, and the shot counts. For the
  // computer the same kind is an invalid call, as CallKinds checks.
  playerCall.kind = ShotNoCall;
  Case rampNoCall = {.name = "ramping, no call recorded", .game = 1, .mode = PlayVsComputer, .race = 1,
                     .pocketed = B(5), .firstHit = 5, .scoreAfter = {1, 0}};
  Play(rampNoCall);
  Check(rampNoCall);
}

// Calls ComputerCallValid directly, without Play, so the test fills in the mode, the shooter and
// the pockets itself. The -1 for a ball that stayed up matters, because it must not match any
// called pocket.
TEST_F(Referee, CallKinds) {
  playMode = PlayVsComputer;
  match.shooter = 1;
  for (int n = 0; n < 16; ++n) shotRecord.pocketOfBall[n] = -1;
  shotRecord.pocketOfBall[4] = 2;   // object ball
  shotRecord.pocketOfBall[12] = 3;  // second ball
  // A pot is judged by the object ball's pocket, a combination by the second ball's, and a kick by
  // the second ball's if one is named, otherwise by the object ball's. Thus the kick to pocket 3
  // is valid with second ball 12, and the one to pocket 2 is not. The safety kinds, the unknown
  // kind 8 and no call are invalid even with ball 4 in the named pocket. The last rows cover a
  // ball that never fell and a ball number outside the table.
  struct Row {
    int kind, pocket, object, second, valid;
  } rows[] = {
      {ShotHardHit, 2, 4, 0, 0},         {ShotArriveHit, 2, 4, 0, 0},       {ShotSoftTouch, 2, 4, 0, 0},
      {ShotPot, 2, 4, 0, 1},             {ShotPot, 3, 4, 0, 0},             {ShotPotWithDraw, 2, 4, 0, 1},
      {ShotCombination, 3, 4, 12, 1},    {ShotCombination, 2, 4, 12, 0},    {ShotCombinationWithDraw, 3, 4, 12, 1},
      {ShotKick, 2, 4, 0, 1},            {ShotKick, 3, 4, 12, 1},           {ShotKick, 2, 4, 12, 0},
      {8, 2, 4, 0, 0},                   {ShotNoCall, 2, 4, 0, 0},          {ShotPot, kNoPocket, 7, 0, 0},
      {ShotPot, 2, 200, 0, 0},
  };
  for (const Row& r : rows) {
    computerCall.kind = static_cast<std::uint8_t>(r.kind);
    computerCall.pocket = static_cast<std::uint8_t>(r.pocket);
    computerCall.objectBall = static_cast<std::uint8_t>(r.object);
    computerCall.secondBall = static_cast<std::uint8_t>(r.second);
    EXPECT_EQ(ComputerCallValid(), r.valid) << r.kind << " " << r.pocket << " " << r.second;
  }
  // Two players: never tested.
  playMode = PlayTwoPlayers;
  computerCall.kind = ShotHardHit;
  // Against the computer this same kind gives 0, so the 1 comes from the play mode alone.
  EXPECT_EQ(ComputerCallValid(), 1);
}

// The result is one level up, capped at 14. Levels beyond the cap, such as 40, come down to 14 and
// do not run past the end.
TEST_F(Referee, RampingSkillStopsAtTheTablesEnd) {
  EXPECT_EQ(RampedSkillLevel(8), 9);
  EXPECT_EQ(RampedSkillLevel(11), 12);
  EXPECT_EQ(RampedSkillLevel(12), 13);
  EXPECT_EQ(RampedSkillLevel(13), 14);
  EXPECT_EQ(RampedSkillLevel(14), 14);
  EXPECT_EQ(RampedSkillLevel(40), 14);
  EXPECT_EQ(RampedSkillLevel(0), 1);
}

// ---------------------------------------------------------------------------
// 8-Ball: race to 3. groupOwner 1: side 0 owns the solids; 2: side 1 does.

const std::uint32_t kSolidsGone = Balls({1, 2, 3, 4, 5, 6, 7});
// Used as offBefore, either mask puts the owner of that group on the eight from the start of the
// shot.
const std::uint32_t kStripesGone = Balls({9, 10, 11, 12, 13, 14, 15});

// With an open table, side 0 pocketing only stripes gives solids to side 1, hence group 2. A foul
// brings back the eight and the shooter's own balls, or everything while the table is open.
// Whether the group is cleared is judged before the shot, so the last solid and the eight together
// lose. The next break goes to the side that did not break last, whoever won. A match-ending game
// is racked again too, unlike in the lowest-ball games. Only a race longer than one has its games
// reset by the next break.
const Case kEightBall[] = {
    {.name = "eight on the break wins", .game = 2, .startFlags = 7, .breaker = 1, .pocketed = Balls({8, 3}),
     .firstHit = 2, .rails = Balls({0, 5}), .verdict = 1, .reason = 1, .flags = 7, .nextShooter = 1,
     .gamesAfter = {1, 0}, .groupAfter = 0, .racked = true},
    {.name = "eight on the break with a scratch is spotted", .game = 2, .startFlags = 7,
     .pocketed = Balls({8, 3, 12}), .scratch = 1, .firstHit = 2, .rails = Balls({0, 5}), .verdict = 2,
     .flags = 6, .nextShooter = 1, .groupAfter = 0, .spotted = Balls({8, 3, 12})},
    {.name = "open table: only stripes give the solids to the opponent", .game = 2,
     .pocketed = Balls({10, 14}), .firstHit = 10, .rails = B(3), .nextShooter = 0, .groupAfter = 2},
    {.name = "open table: only solids", .game = 2, .shooter = 1, .pocketed = B(4), .firstHit = 4,
     .nextShooter = 1, .groupAfter = 2},
    {.name = "open table: a solid and a stripe keep it open", .game = 2, .pocketed = Balls({4, 9}),
     .firstHit = 9, .nextShooter = 0, .groupAfter = 0},
    {.name = "open table: the eight may be hit first", .game = 2, .pocketed = B(4), .firstHit = 8,
     .nextShooter = 0, .groupAfter = 1},
    {.name = "break pocketing stripes assigns groups", .game = 2, .startFlags = 7, .breaker = 0,
     .pocketed = B(11), .firstHit = 2, .rails = B(0), .nextShooter = 0, .groupAfter = 2},
    {.name = "own ball pocketed: shooter continues", .game = 2, .groupOwner = 1, .pocketed = B(2),
     .firstHit = 2, .nextShooter = 0},
    {.name = "only the opponent's ball pocketed: turn passes", .game = 2, .groupOwner = 1, .pocketed = B(12),
     .firstHit = 3, .nextShooter = 1},
    {.name = "nothing pocketed: turn passes", .game = 2, .groupOwner = 1, .firstHit = 3, .rails = B(3),
     .nextShooter = 1},
    {.name = "no ball hit", .game = 2, .groupOwner = 1, .verdict = 3, .reason = 12, .flags = 2,
     .nextShooter = 1},
    {.name = "opponent's group hit first", .game = 2, .groupOwner = 2, .firstHit = 3, .rails = B(3),
     .verdict = 3, .reason = 10, .flags = 2, .nextShooter = 1},
    {.name = "stripes' owner hits the eight first", .game = 2, .groupOwner = 2, .firstHit = 8, .rails = B(8),
     .verdict = 3, .reason = 10, .flags = 2, .nextShooter = 1},
    {.name = "on the eight, another ball first", .game = 2, .groupOwner = 1, .offBefore = kSolidsGone,
     .firstHit = 12, .rails = B(12), .verdict = 3, .reason = 11, .flags = 2, .nextShooter = 1},
    {.name = "no rail after contact", .game = 2, .groupOwner = 1, .firstHit = 2, .verdict = 3, .reason = 8,
     .flags = 2, .nextShooter = 1},
    {.name = "foul on the break: behind the head string", .game = 2, .startFlags = 7, .firstHit = 2,
     .verdict = 3, .reason = 8, .flags = 6, .nextShooter = 1},
    {.name = "foul spots only the shooter's group and the eight", .game = 2, .groupOwner = 1,
     .pocketed = Balls({2, 12}), .firstHit = 12, .rails = B(12), .verdict = 3, .reason = 10, .flags = 2,
     .nextShooter = 1, .spotted = B(2)},
    {.name = "scratch with groups: ball in hand anywhere", .game = 2, .shooter = 1, .groupOwner = 1,
     .pocketed = Balls({2, 12}), .scratch = 1, .firstHit = 12, .rails = B(12), .verdict = 2, .flags = 2,
     .nextShooter = 0, .spotted = B(12)},
    {.name = "scratch on an open table spots everything", .game = 2, .pocketed = Balls({2, 12}), .scratch = 1,
     .firstHit = 2, .verdict = 2, .flags = 2, .nextShooter = 1, .spotted = Balls({2, 12})},
    {.name = "scratch while on the eight loses", .game = 2, .shooter = 1, .breaker = 1, .groupOwner = 1,
     .games = {1, 1}, .offBefore = kStripesGone, .scratch = 1, .firstHit = 8, .verdict = 1, .reason = 4,
     .flags = 7, .nextShooter = 0, .gamesAfter = {2, 1}, .racked = true},
    {.name = "eight in the called pocket wins", .game = 2, .groupOwner = 1, .offBefore = kSolidsGone,
     .pocketed = B(8), .firstHit = 8, .pocketFor8 = 3, .calledEight = 3, .verdict = 1, .reason = 1, .flags = 7,
     .nextShooter = 0, .gamesAfter = {1, 0}, .racked = true},
    {.name = "eight in another pocket loses", .game = 2, .groupOwner = 1, .offBefore = kSolidsGone,
     .pocketed = B(8), .firstHit = 8, .pocketFor8 = 2, .calledEight = 3, .verdict = 1, .reason = 3,
     .flags = 7, .nextShooter = 0, .gamesAfter = {0, 1}, .racked = true},
    {.name = "eight before the group is cleared loses", .game = 2, .shooter = 1, .groupOwner = 1,
     .pocketed = B(8), .firstHit = 9, .rails = B(9), .verdict = 1, .reason = 4, .flags = 7,
     .nextShooter = 0, .gamesAfter = {1, 0}, .racked = true},
    {.name = "eight with the last group ball loses", .game = 2, .groupOwner = 1,
     .offBefore = Balls({1, 2, 3, 4, 5, 6}), .pocketed = Balls({7, 8}), .firstHit = 7, .verdict = 1,
     .reason = 3, .flags = 7, .nextShooter = 0, .gamesAfter = {0, 1}, .racked = true},
    {.name = "eight on a foul loses", .game = 2, .groupOwner = 1, .offBefore = kSolidsGone, .pocketed = B(8),
     .firstHit = 12, .pocketFor8 = 3, .calledEight = 3, .verdict = 1, .reason = 3, .flags = 7,
     .nextShooter = 0, .gamesAfter = {0, 1}, .racked = true},
    {.name = "match won", .game = 2, .shooter = 1, .groupOwner = 2, .games = {1, 2}, .offBefore = kSolidsGone,
     .pocketed = B(8), .firstHit = 8, .verdict = 1, .reason = 2, .flags = 8, .nextShooter = 0,
     .gamesAfter = {1, 3}, .racked = true},
    {.name = "break after a decided match starts a new one", .game = 2, .startFlags = 7, .games = {3, 1},
     .firstHit = 1, .rails = B(0), .nextShooter = 1, .gamesAfter = {0, 0}},
    {.name = "race of one: games never reset by a break", .game = 2, .startFlags = 7, .games = {1, 0},
     .race = 1, .firstHit = 1, .rails = B(0), .nextShooter = 1, .gamesAfter = {1, 0}},
};

TEST_F(Referee, EightBall) {
  for (const Case& c : kEightBall) {
    Play(c);
    Check(c);
  }
}

TEST_F(Referee, EightBallAgainstTheComputer) {
  // The computer's eight: its own call is what counts, not calledEightPocket.
  computerCall = {ShotPot, 3, 8, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Case c = {.name = "computer calls the eight right", .game = 2, .mode = PlayVsComputer, .shooter = 1,
            .breaker = 0, .groupOwner = 2, .offBefore = kSolidsGone, .pocketed = B(8), .firstHit = 8,
            .pocketFor8 = 3, .calledEight = 0, .verdict = 1, .reason = 2, .flags = 7, .nextShooter = 1,
            .gamesAfter = {0, 1}, .racked = true};
  Play(c);
  Check(c);
  // The same shot with the call moved to pocket 1: the eight now loses the game for side 1, which
  // gives reason 4 and the game to side 0.
  computerCall.pocket = 1;
  Case miss = c;
  miss.name = "computer calls the eight wrong";
  miss.reason = 4;
  miss.gamesAfter = {1, 0};
  Play(miss);
  Check(miss);
}

// ---------------------------------------------------------------------------
// 9-Ball, 6-Ball, 10-Ball: race to 3.

std::vector<Case> LowestBallCases(int game, int gameBall) {
  // The game ball is the only ball that differs between the three games. The other rows use balls
  // 1 to 4, which are in all three racks and are never the game ball, so the same list fits each
  // game.
  const std::uint32_t gb = B(gameBall);
  // On a foul the game ball is spotted and other pocketed balls stay down: with ball 4 and the
  // game ball pocketed, only the latter returns. A third foul in a row gives the game to the other
  // side, which then breaks, and its count of 3 stays visible until that break clears it. The rows
  // that end the match expect no new rack, so a pocketed game ball stays down, and the turn is
  // back at side 0.
  return {
      {.name = "game ball on the break wins, the winner breaks", .game = game, .startFlags = 7,
       .fouls = {2, 2}, .pocketed = gb, .firstHit = 1, .verdict = 1, .reason = 1, .flags = 7,
       .nextShooter = 0, .gamesAfter = {1, 0}, .racked = true},
      {.name = "game ball by combination wins", .game = game, .shooter = 1, .fouls = {0, 2},
       .pocketed = gb | B(3), .firstHit = 1, .verdict = 1, .reason = 2, .flags = 7, .nextShooter = 1,
       .gamesAfter = {0, 1}, .racked = true},
      {.name = "game ball on a foul is spotted, ball in hand anywhere", .game = game,
       .pocketed = gb | B(4), .firstHit = 3, .verdict = 3, .reason = 7, .flags = 2, .nextShooter = 1,
       .foulsAfter = {1, 0}, .spotted = gb},
      {.name = "legal pot without the game ball", .game = game, .fouls = {2, 0}, .pocketed = B(2),
       .firstHit = 1, .nextShooter = 0},
      {.name = "no ball hit", .game = game, .verdict = 3, .reason = 12, .flags = 2, .nextShooter = 1,
       .foulsAfter = {1, 0}},
      {.name = "lowest ball not first", .game = game, .offBefore = B(1), .firstHit = 3, .rails = B(3),
       .verdict = 3, .reason = 7, .flags = 2, .nextShooter = 1, .foulsAfter = {1, 0}},
      {.name = "no rail", .game = game, .firstHit = 1, .verdict = 3, .reason = 8, .flags = 2,
       .nextShooter = 1, .foulsAfter = {1, 0}},
      {.name = "legal miss", .game = game, .shooter = 1, .fouls = {1, 2}, .firstHit = 1, .rails = B(1),
       .nextShooter = 0, .foulsAfter = {1, 0}},
      {.name = "scratch", .game = game, .pocketed = B(2), .scratch = 1, .firstHit = 1, .verdict = 2,
       .flags = 2, .nextShooter = 1, .foulsAfter = {1, 0}},
      {.name = "third foul loses the game", .game = game, .fouls = {2, 0}, .games = {0, 1}, .firstHit = 1,
       .verdict = 1, .reason = 3, .flags = 7, .nextShooter = 1, .foulsAfter = {3, 0}, .gamesAfter = {0, 2},
       .racked = true},
      {.name = "third foul ends the match", .game = game, .shooter = 1, .fouls = {0, 2}, .games = {2, 1},
       .pocketed = gb, .scratch = 1, .firstHit = 1, .verdict = 1, .reason = 4, .flags = 8, .nextShooter = 0,
       .foulsAfter = {0, 3}, .gamesAfter = {3, 1}},
      {.name = "game ball wins the match", .game = game, .shooter = 1, .fouls = {1, 1}, .games = {0, 2},
       .pocketed = gb, .firstHit = 1, .verdict = 1, .reason = 2, .flags = 8, .nextShooter = 0,
       .foulsAfter = {1, 0}, .gamesAfter = {0, 3}},
      {.name = "break clears fouls and a decided match", .game = game, .startFlags = 7, .fouls = {2, 2},
       .games = {1, 3}, .firstHit = 1, .rails = B(2), .nextShooter = 1, .gamesAfter = {0, 0}},
      {.name = "race of one: a break keeps the games", .game = game, .startFlags = 7, .games = {0, 1},
       .race = 1, .firstHit = 1, .rails = B(2), .nextShooter = 1, .gamesAfter = {0, 1}},
  };
}

TEST_F(Referee, LowestBallGames) {
  const int games[3][2] = {{GameNineBall, 9}, {GameSixBall, 6}, {GameTenBall, 10}};
  for (const auto& g : games) {
    for (const Case& c : LowestBallCases(g[0], g[1])) {
      // The row names are the same for all three games, so the game's number is added to tell
      // failures apart.
      SCOPED_TRACE(g[0]);
      Play(c);
      Check(c);
    }
  }
}

// ---------------------------------------------------------------------------
// Rotation: 61 points or a cleared table win the game; race to 2.

const Case kRotation[] = {
    {.name = "legal pot scores the ball numbers", .game = 4, .score = {10, 0}, .fouls = {1, 0}, .race = 2,
     .pocketed = Balls({1, 5}), .firstHit = 1, .nextShooter = 0, .scoreAfter = {16, 0}},
    {.name = "reaching 61 ends the game at once", .game = 4, .shooter = 1, .score = {20, 58}, .race = 2,
     .offBefore = B(1), .pocketed = B(3), .firstHit = 2, .verdict = 1, .reason = 2, .flags = 7,
     .nextShooter = 1, .scoreAfter = {20, 61}, .gamesAfter = {0, 1}, .racked = true},
    {.name = "clearing the table below 61 wins", .game = 4, .score = {60, 45}, .race = 2,
     .offBefore = kAllObject & ~B(15), .pocketed = B(15), .firstHit = 15, .verdict = 1, .reason = 1,
     .flags = 7, .nextShooter = 0, .scoreAfter = {75, 45}, .gamesAfter = {1, 0}, .racked = true},
    {.name = "winning the match", .game = 4, .score = {55, 0}, .games = {1, 0}, .race = 2,
     .pocketed = Balls({1, 14}), .firstHit = 1, .verdict = 1, .reason = 1, .flags = 8, .nextShooter = 0,
     .scoreAfter = {70, 0}, .gamesAfter = {2, 0}},
    {.name = "pocketed with another first ball", .game = 4, .pocketed = Balls({4, 7}), .firstHit = 4,
     .verdict = 3, .reason = 7, .flags = 2, .nextShooter = 1, .foulsAfter = {1, 0}, .spotted = Balls({4, 7})},
    {.name = "no ball hit", .game = 4, .verdict = 3, .reason = 12, .flags = 2, .nextShooter = 1,
     .foulsAfter = {1, 0}},
    {.name = "wrong ball first", .game = 4, .firstHit = 2, .rails = B(2), .verdict = 3, .reason = 7, .flags = 2,
     .nextShooter = 1, .foulsAfter = {1, 0}},
    {.name = "no rail", .game = 4, .firstHit = 1, .verdict = 3, .reason = 8, .flags = 2, .nextShooter = 1,
     .foulsAfter = {1, 0}},
    {.name = "legal miss", .game = 4, .fouls = {2, 0}, .firstHit = 1, .rails = B(0), .nextShooter = 1},
    {.name = "scratch spots every pocketed ball", .game = 4, .score = {5, 5}, .pocketed = Balls({1, 9}),
     .scratch = 1, .firstHit = 1, .verdict = 2, .flags = 2, .nextShooter = 1, .scoreAfter = {5, 5},
     .foulsAfter = {1, 0}, .spotted = Balls({1, 9})},
    {.name = "third foul loses the game", .game = 4, .shooter = 1, .score = {30, 40}, .fouls = {0, 2},
     .race = 2, .verdict = 1, .reason = 4, .flags = 7, .nextShooter = 0, .scoreAfter = {30, 40},
     .foulsAfter = {0, 3}, .gamesAfter = {1, 0}, .racked = true},
    {.name = "side 0's third foul loses the game", .game = 4, .fouls = {2, 1}, .race = 2, .firstHit = 2,
     .rails = B(2), .verdict = 1, .reason = 3, .flags = 7, .nextShooter = 1, .foulsAfter = {3, 1},
     .gamesAfter = {0, 1}, .racked = true},
    {.name = "third foul ends the match", .game = 4, .shooter = 1, .fouls = {0, 2}, .games = {1, 0},
     .race = 2, .verdict = 1, .reason = 4, .flags = 8, .nextShooter = 0, .foulsAfter = {0, 3},
     .gamesAfter = {2, 0}},
    {.name = "break clears scores, fouls and a decided match", .game = 4, .startFlags = 7, .score = {61, 20},
     .fouls = {1, 2}, .games = {2, 1}, .race = 2, .firstHit = 1, .rails = B(3), .nextShooter = 1,
     .gamesAfter = {0, 0}},
};

// Pocketed balls score their numbers: 10 + 1 + 5 = 16, and 58 + 3 = 61 ends the game with balls
// still on the table. The lowest ball follows the table, so with ball 1 gone ball 2 is the legal
// first hit. A foul scores nothing and spots every pocketed ball, not just one as in 9-Ball. The
// cue ball alone reaching a rail is enough for a legal miss. The winner of a game breaks the next
// one.
TEST_F(Referee, Rotation) {
  for (const Case& c : kRotation) {
    Play(c);
    Check(c);
  }
}

TEST_F(Referee, PracticeAndScratchOutsideTheRules) {
  // Practice mode: nothing but the scratch verdict.
  Case c = {.name = "practice", .game = GameNineBall, .mode = PlayPractice, .fouls = {1, 0},
            .pocketed = B(9), .scratch = 1, .firstHit = 4, .verdict = 2, .nextShooter = 0, .foulsAfter = {1, 0}};
  // Under 9-Ball rules this shot would be a foul on ball 1 with the 9 spotted. In practice the 9
  // stays down, the foul count stays at 1, no ball in hand is given and the turn does not pass.
  Play(c);
  Check(c);
}

// ---------------------------------------------------------------------------
// Pause-menu commands.

TEST_F(Referee, ResignAndConcede) {
  Case setup = {.name = "setup", .game = GameEightBall, .shooter = 1, .breaker = 1, .firstHit = 1,
                .rails = B(1), .nextShooter = 0};
  Play(setup);
  match.score[0] = 4;
  match.fouls[1] = 2;
  motionRunning = 1;
  EXPECT_EQ(ForfeitGame(), 0) << "refused while the balls move";
  EXPECT_EQ(match.score[0], 4);
  motionRunning = 0;
  // The side at the table is the one that resigns, so side 1 here gives the game to side 0, and
  // the reason is 6. Side 0 resigning gives 5 further down.
  match.shooter = 1;
  ASSERT_EQ(ForfeitGame(), 1);
  EXPECT_EQ(match.verdict, 1);
  EXPECT_EQ(match.reason, 6);
  EXPECT_EQ(match.gamesWon[0], 1);
  EXPECT_EQ(match.score[0], 0);
  EXPECT_EQ(match.fouls[1], 0);
  EXPECT_EQ(match.shooter, 0) << "8-Ball: the side that did not break last breaks";
  // Both recorders have run since SetUp, so one HUD draw and one event also show that the refused
  // attempt left no trace.
  EXPECT_EQ(hudDraws, 1);
  EXPECT_EQ(events, std::vector<int>{23});

  gameType = GameNineBall;
  match.shooter = 0;
  match.breaker = 0;
  ASSERT_EQ(ForfeitGame(), 1);
  EXPECT_EQ(match.reason, 5);
  EXPECT_EQ(match.gamesWon[1], 1);
  EXPECT_EQ(match.shooter, 1) << "other games: the side that did not resign";

  playMode = PlayPractice;
  EXPECT_EQ(ForfeitGame(), 0);

  // Conceding against the computer: side 0 gives up.
  events.clear();
  playMode = PlayVsComputer;
  // The turn is with the computer on purpose: conceding must still count as side 0's act, and the
  // shooter must end up as 0.
  match.shooter = 1;
  match.raceLength = 5;
  match.gamesWon[0] = 3;
  match.score[1] = 9;
  EXPECT_EQ(ConcedeMatch(), 1);
  EXPECT_EQ(match.shooter, 0);
  // The result is rewritten and not added to: the conceding side drops from 3 games to 0 and the
  // other gets the full race length of 5, which ends the match.
  EXPECT_EQ(match.gamesWon[0], 0);
  EXPECT_EQ(match.gamesWon[1], 5);
  EXPECT_EQ(match.score[1], 0);
  EXPECT_EQ(match.verdict, 6);
  EXPECT_EQ(match.flags, 8);
  EXPECT_EQ(events, std::vector<int>{13});
  // Two players: the shooter concedes.
  playMode = PlayTwoPlayers;
  // The earlier result of 0 to 5 must turn around completely. The shooter stays the side that
  // conceded.
  match.shooter = 1;
  EXPECT_EQ(ConcedeMatch(), 1);
  EXPECT_EQ(match.gamesWon[0], 5);
  EXPECT_EQ(match.gamesWon[1], 0);
  EXPECT_EQ(match.shooter, 1);
}

TEST_F(Referee, StraightPoolMiscallClaim) {
  // A scoring shot claimed as a miscall is undone.
  Case c = {.name = "scoring", .game = 1, .shooter = 1, .score = {5, 8}, .race = 1, .pocketed = Balls({4, 6}),
            .firstHit = 4};
  Play(c);
  ASSERT_EQ(match.score[1], 10);
  // The claim comes after Play has judged the shot. It takes back the two points, 10 to 8, returns
  // both balls and passes the turn, as a failed call by the computer would.
  ApplyShotOutcome();
  EXPECT_EQ(match.verdict, 4);
  EXPECT_EQ(match.score[1], 8);
  EXPECT_EQ(match.shooter, 0);
  EXPECT_EQ(tableBalls[4].state, 1);
  EXPECT_EQ(tableBalls[6].state, 1);
  EXPECT_EQ(events, std::vector<int>{18});
  // Nothing scored: nothing to claim.
  events.clear();
  Case miss = {.name = "miss", .game = 1, .race = 1, .firstHit = 4, .rails = B(4)};
  Play(miss);
  ApplyShotOutcome();
  EXPECT_EQ(match.verdict, 0);
  EXPECT_TRUE(events.empty());
  // A claim against the match-winning shot: the match is not over any more.
  Case win = {.name = "win", .game = 1, .score = {49, 8}, .race = 1, .pocketed = B(4), .firstHit = 4};
  Play(win);
  ASSERT_EQ(match.flags, 8);
  ApplyShotOutcome();
  EXPECT_EQ(match.verdict, 4);
  // The point, the game and the match-over flag were all set by the same shot, 49 + 1 = 50, and
  // have to be undone together.
  EXPECT_EQ(match.gamesWon[0], 0);
  EXPECT_EQ(match.score[0], 49);
  EXPECT_EQ(match.flags & 8, 0);
  EXPECT_EQ(match.shooter, 1);
  // Refused after a foul verdict and in practice.
  Case foul = {.name = "foul", .game = 1, .score = {4, 0}, .race = 1, .firstHit = 0};
  Play(foul);
  events.clear();
  // Side 1's score of 0 is now higher than the saved -5, which looks like a scoring shot. Only the
  // foul verdict can be what refuses the claim.
  savedMatch.score[1] = -5;  // even with a side now above the undo point
  ApplyShotOutcome();
  EXPECT_EQ(match.verdict, 3);
  EXPECT_TRUE(events.empty());
}

TEST_F(Referee, EightBallMiscallClaim) {
  Case win = {.name = "win", .game = 2, .groupOwner = 1, .games = {0, 1}, .offBefore = kSolidsGone,
              .pocketed = B(8), .firstHit = 8, .pocketFor8 = 3, .calledEight = 3};
  Play(win);
  ASSERT_EQ(match.reason, 1);
  ApplyShotOutcome();
  // The won game is moved, not just cancelled: Play made the games 1 to 1, and the claim turns
  // that into 0 to 2, with side 0 as the loser in the reason.
  EXPECT_EQ(match.gamesWon[0], 0);
  EXPECT_EQ(match.gamesWon[1], 2);
  EXPECT_EQ(match.reason, 3);
  EXPECT_EQ(match.flags, 7);
  EXPECT_EQ(events, std::vector<int>{18});

  // The claim hands the other side the match.
  events.clear();
  Case hand = win;
  hand.mode = PlayVsComputer;
  // With the race at 3, the moved game takes side 1 from 2 to 3, so a claim can also end the
  // match.
  hand.games = {0, 2};
  Play(hand);
  ApplyShotOutcome();
  EXPECT_EQ(match.gamesWon[1], 3);
  EXPECT_EQ(match.flags, 8);
  EXPECT_EQ(match.shooter, 0);

  // The claim takes back a match-ending win: the match goes on with the new
  // rack, broken by the side whose turn it is to break.
  Case ends = win;
  // Play takes side 0 to 3 games and sets the match-over flag. The claim leaves 2 to 1, and since
  // side 0 broke last, side 1 gets the break.
  ends.games = {2, 0};
  ends.breaker = 0;
  ends.startFlags = 0;
  Play(ends);
  ASSERT_EQ(match.flags, 8);
  ApplyShotOutcome();
  EXPECT_EQ(match.gamesWon[0], 2);
  EXPECT_EQ(match.gamesWon[1], 1);
  EXPECT_EQ(match.flags, 7);
  EXPECT_EQ(match.shooter, 1);
  EXPECT_EQ(match.reason, 3);

  // Refused for anything but a won game, and outside Straight Pool and 8-Ball.
  events.clear();
  Case loss = win;
  // The called pocket is still 3, so the eight in pocket 1 loses the game and there is no win to
  // claim against.
  loss.pocketFor8 = 1;
  Play(loss);
  ASSERT_EQ(match.reason, 3);
  ApplyShotOutcome();
  EXPECT_EQ(match.reason, 3);
  Case nine = {.name = "nine", .game = 3, .pocketed = B(9), .firstHit = 1};
  Play(nine);
  // This 9-Ball shot won its game, so the refusal rests on the kind of game alone. Comparing the
  // whole structure catches a change in any field, not only in those the tables check.
  const MatchState before = match;
  ApplyShotOutcome();
  EXPECT_EQ(std::memcmp(&before, &match, sizeof match), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(Referee, ShotJudgementStartAndTally) {
  gameType = GameNineBall;
  // Balls 3 to 9 and the cue ball stay up, which makes 3 the lowest. The values set below are
  // leftovers from an earlier shot that BeginShotJudgement has to clear.
  for (int n = 0; n < 16; ++n) tableBalls[n].state = n == 1 || n == 2 || n >= 10 ? 16 : 1;
  match.flags = 7;
  match.shooter = 1;
  match.breaker = 0;
  shotRecord.scratch = 1;
  shotRecord.firstBallHit = 5;
  shotRecord.railAfterContact[4] = 1;
  shotRecord.pocketOfBall[4] = 3;
  BeginShotJudgement();
  EXPECT_EQ(shotRecord.shotStartFlags, 7);
  // Flags of 7 mark a break, so the side at the table is recorded as the breaker.
  EXPECT_EQ(match.breaker, 1);
  EXPECT_EQ(shotRecord.lowestBall, 3);
  EXPECT_EQ(shotRecord.scratch, 0);
  EXPECT_EQ(shotRecord.firstBallHit, 0);
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(shotRecord.railAfterContact[n], 0);
    EXPECT_EQ(shotRecord.pocketOfBall[n], -1);
  }
  SaveTableState();
  // These two fall after the table was saved, and only they count as pocketed on this shot; 1, 2
  // and 10 to 15 were already down and must not appear.
  tableBalls[3].state = 16;
  tableBalls[7].state = 16;
  TallyPocketedBalls();
  EXPECT_EQ(static_cast<std::uint16_t>(match.pocketedThisShot), Balls({3, 7}));
  EXPECT_EQ(shotRecord.pocketedCount, 2);
  // The complement is taken over 32 bits, so the upper half is set as well: ~(0x7100 | 0x003F) is
  // 0xFFFF8EC0. Its lower half stands for the cue ball and balls 4, 5, 6, 8 and 9.
  EXPECT_EQ(shotRecord.onTableMask, ~(Balls({1, 2, 3, 7}) | 0x003Fu));
  // Every ball off: lowest ball 0.
  for (int n = 1; n < 16; ++n) tableBalls[n].state = 16;
  BeginShotJudgement();
  EXPECT_EQ(shotRecord.lowestBall, 0);
  // Group cleared: the live table, and before the shot.
  match.groupOwner = 1;
  // Group owner 1 with side 0 shooting means the solids, and all of them are off. Putting ball 6
  // back is enough to undo that.
  match.shooter = 0;
  EXPECT_EQ(IsGroupCleared(), 1);
  tableBalls[6].state = 1;
  EXPECT_EQ(IsGroupCleared(), 0);
  // On an open table the shooter has no group, so it cannot count as cleared.
  match.groupOwner = 0;
  EXPECT_EQ(IsGroupCleared(), 0);
}

}  // namespace
