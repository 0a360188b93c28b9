// The saved-game stream: round trips, the byte layout against hand-placed
// values, the older form's derived aiming angle, and refusal of streams holding
// values no game produces.
#include "simulation/saved_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/computer_skill.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/racks.h"

namespace {

using Stream = std::vector<std::uint8_t>;

// Stores the low bytes of value first, and the shift drops whatever lies above the asked width.
// Negative fields are therefore passed as their unsigned bit pattern: 0xFFF0 with two bytes at
// offset 76 writes F0 then FF, which a signed 16-bit reader sees as -16. The caller must keep
// offset + bytes inside the stream.
void Put(Stream& s, int offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) s[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// A stream that reads: every index-like field valid, the rest zero.
Stream ValidStream() {
  Stream s(kSavedGameBytes, 0);
  // Ball records are 32 bytes each from offset 184, so ball 15 ends at byte 695 and the game type
  // follows at 696. Colour, stripe and state sit at 28, 29 and 30 within a record; a zero state is
  // refused by the reader, so the records can't stay blank.
  for (int n = 0; n < kBallCount; ++n) {
    Put(s, 184 + 32 * n + 28, ballColours[n].colour, 1);
    Put(s, 184 + 32 * n + 29, ballColours[n].stripe, 1);
    Put(s, 184 + 32 * n + 30, kAtRest, 1);
  }
  // Zero is outside the accepted skill range of 1 to 14, so this field needs a real value too.
  Put(s, 700, 5, 2);  // skill level
  // The tag marks the newer form, in which the roster rows, play-view values and aiming angle
  // follow. Without it the bytes from 712 on are taken as the older form's player names.
  Put(s, 712, kSavedGameTag, 2);
  return s;
}

// The draws run over the whole 32-bit range, negative values included. Braced initialisers are
// evaluated left to right, so one seed gives the same vector each time.
Vec3 RandomVec(std::mt19937& r) {
  return {static_cast<std::int32_t>(r()), static_cast<std::int32_t>(r()), static_cast<std::int32_t>(r())};
}

// Fills the live state with random values, every one of them valid.
void RandomiseLiveState(std::mt19937& r) {
  MatchState& m = match;
  for (Vec3& v : m.viewAxes) v = RandomVec(r);
  m.aimDirection = RandomVec(r);
  for (std::int32_t* v : {&m.tipSide, &m.tipHeight, &m.cueDistance, &m.cueElevation, &m.tipDepth, &m.shotSpeed})
    *v = static_cast<std::int32_t>(r());
  // The index-like fields below are reduced to the range the reader accepts, because a single
  // value outside it makes the whole stream refused. Plain quantities such as scores keep their
  // full width.
  m.shooter = static_cast<std::int8_t>(r() & 1);
  m.breaker = static_cast<std::int8_t>(r() & 1);
  for (std::int16_t* v : {&m.score[0], &m.score[1], &m.gamesWon[0], &m.gamesWon[1], &m.fouls[0], &m.fouls[1],
                          &m.pointsToWin, &m.raceLength, &m.pocketedThisShot, &m.reservedShort})
    *v = static_cast<std::int16_t>(r());
  m.verdict = static_cast<std::uint8_t>(r() % 7);
  m.reason = static_cast<std::uint8_t>(r() % 13);
  m.flags = static_cast<std::uint8_t>(r());
  m.groupOwner = static_cast<std::int8_t>(r() % 3);
  // The kept ball is stored as ball number times 32, so valid values run from 0 to 480 in steps of
  // 32; 33 and 512 are refused.
  m.keptBall = static_cast<std::int16_t>(32 * (r() % 16));
  m.reRackCuePosition = RandomVec(r);
  m.reRackBallPosition = RandomVec(r);
  m.viewTarget = RandomVec(r);
  for (Vec3& v : m.reservedAxes) v = RandomVec(r);
  for (std::int32_t& v : m.reservedWords) v = static_cast<std::int32_t>(r());
  m.aimAngle = static_cast<std::int32_t>(r());
  for (int n = 0; n < kBallCount; ++n) {
    TableBall& b = tableBalls[n];
    b.position = RandomVec(r);
    b.orientation = {static_cast<std::int32_t>(r()), static_cast<std::int32_t>(r()), static_cast<std::int32_t>(r()),
                     static_cast<std::int32_t>(r())};
    // The colour has to be one found in ballColours, but it is drawn independently of the ball
    // number and the stripe, so the round trip also covers pairings that differ from the standard
    // set.
    b.colour = ballColours[r() % kBallCount].colour;
    b.stripe = static_cast<std::uint8_t>(r() & 1);
    // A state is one bit out of five: 1, 2, 4, 8 or 16. Zero and combinations such as 3 are
    // refused.
    b.state = static_cast<std::uint8_t>(1u << (r() % 5));
    b.redraw = static_cast<std::uint8_t>(r());
  }
  gameType = static_cast<std::int16_t>(r() % kGameTypeCount);
  playMode = static_cast<std::int16_t>(r() % 3);
  // The remainder runs from 0 to kMaxSkillLevel - 1, so the sum stays within the maximum as long
  // as kMinSkillLevel is 1.
  skillLevel = static_cast<std::int16_t>(kMinSkillLevel + r() % kMaxSkillLevel);
  reservedSetting32 = static_cast<std::int32_t>(r());
  aimLineBall = static_cast<std::int16_t>(r() % kBallCount);
  reservedSetting16 = static_cast<std::int16_t>(r());
  controlMode = static_cast<std::int16_t>(r() % kControlModeCount);
  matchSetup.playerRow = static_cast<std::uint16_t>(r());
  matchSetup.opponentRow = static_cast<std::uint16_t>(r());
  for (std::int32_t& v : playViewValues) v = static_cast<std::int32_t>(r());
}

// The fields of a match record one by one (the struct has padding).
void ExpectSameMatch(const MatchState& a, const MatchState& b) {
  for (int i = 0; i < 3; ++i) {
    // A Vec3 can be compared as raw bytes, being three 32-bit integers with no gaps, unlike the
    // record around it.
    EXPECT_EQ(std::memcmp(&a.viewAxes[i], &b.viewAxes[i], sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&a.reservedAxes[i], &b.reservedAxes[i], sizeof(Vec3)), 0);
    EXPECT_EQ(a.reservedWords[i], b.reservedWords[i]);
  }
  // The first entry names std::pair and the remaining braces take their type from it. x and y are
  // copies of the vectors, which is enough for a comparison by value.
  for (auto [x, y] : {std::pair{a.aimDirection, b.aimDirection}, {a.reRackCuePosition, b.reRackCuePosition},
                      {a.reRackBallPosition, b.reRackBallPosition}, {a.viewTarget, b.viewTarget}})
    EXPECT_EQ(std::memcmp(&x, &y, sizeof(Vec3)), 0);
  EXPECT_EQ(a.tipSide, b.tipSide);
  EXPECT_EQ(a.tipHeight, b.tipHeight);
  EXPECT_EQ(a.cueDistance, b.cueDistance);
  EXPECT_EQ(a.cueElevation, b.cueElevation);
  EXPECT_EQ(a.tipDepth, b.tipDepth);
  EXPECT_EQ(a.shotSpeed, b.shotSpeed);
  EXPECT_EQ(a.shooter, b.shooter);
  EXPECT_EQ(a.breaker, b.breaker);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(a.score[i], b.score[i]);
    EXPECT_EQ(a.gamesWon[i], b.gamesWon[i]);
    EXPECT_EQ(a.fouls[i], b.fouls[i]);
  }
  EXPECT_EQ(a.pointsToWin, b.pointsToWin);
  EXPECT_EQ(a.raceLength, b.raceLength);
  EXPECT_EQ(a.verdict, b.verdict);
  EXPECT_EQ(a.reason, b.reason);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.groupOwner, b.groupOwner);
  EXPECT_EQ(a.pocketedThisShot, b.pocketedThisShot);
  EXPECT_EQ(a.keptBall, b.keptBall);
  EXPECT_EQ(a.reservedShort, b.reservedShort);
  EXPECT_EQ(a.aimAngle, b.aimAngle);
}

// The fixed seed makes a failing round repeat. Each round keeps copies of the live state, writes
// it, scrambles the globals and reads back. The reader puts the match and balls into savedMatch
// and savedBalls, but the settings, roster rows and view values straight into the live globals, so
// the two groups are checked in different places.
TEST(SavedGame, RoundTripGivesTheSameMatchTableAndSettings) {
  std::mt19937 r(1234);
  for (int round = 0; round < 50; ++round) {
    RandomiseLiveState(r);
    // Setting the bit by hand makes every round exercise its removal, whatever flags were drawn.
    // The expected record below is the same match with the bit taken out.
    match.flags |= ShotMatchOver;
    const MatchState live = [] { MatchState m = match; m.flags &= ~ShotMatchOver; return m; }();
    TableBall balls[kBallCount];
    std::memcpy(balls, tableBalls, sizeof balls);
    const std::int16_t settings[] = {gameType, playMode, skillLevel, aimLineBall, reservedSetting16, controlMode};
    const std::int32_t reserved32 = reservedSetting32;
    const MatchSetup setup = matchSetup;
    std::int32_t view[4];
    std::memcpy(view, playViewValues, sizeof view);

    // A filler other than zero lets the check below notice a writer that clears the tail from byte
    // 740 on.
    Stream s(kSavedGameBytes, 0xEE);
    WriteSavedGame(s.data());
    EXPECT_EQ(match.flags & ShotMatchOver, 0) << "the writer clears the live bit; the caller sets it again";
    EXPECT_EQ(s[92] & ShotMatchOver, 0);
    for (int i = 740; i < kSavedGameBytes; ++i) ASSERT_EQ(s[i], 0xEE) << "reserved tail byte " << i << " written";

    // Scramble everything the reader stores, then read.
    RandomiseLiveState(r);
    // The scrambling above changes the live match and not savedMatch, so the destination gets its
    // own pattern; a field the reader skipped would keep 0x5A bytes and fail the comparison.
    std::memset(&savedMatch, 0x5A, sizeof savedMatch);
    std::memset(savedBalls, 0x5A, sizeof savedBalls);
    ASSERT_EQ(ReadSavedGame(s.data()), 1);
    ExpectSameMatch(savedMatch, live);
    EXPECT_EQ(std::memcmp(savedBalls, balls, sizeof balls), 0);
    const std::int16_t read[] = {gameType, playMode, skillLevel, aimLineBall, reservedSetting16, controlMode};
    EXPECT_EQ(std::memcmp(read, settings, sizeof read), 0);
    EXPECT_EQ(reservedSetting32, reserved32);
    EXPECT_EQ(matchSetup.playerRow, setup.playerRow);
    EXPECT_EQ(matchSetup.opponentRow, setup.opponentRow);
    EXPECT_EQ(std::memcmp(playViewValues, view, sizeof view), 0);
  }
}

// Each field at its place in the stream, little-endian, by hand.
TEST(SavedGame, FieldsSitAtTheirOffsets) {
  Stream g = ValidStream();
  Put(g, 0, 0x01020304, 4);        // viewAxes[0].x
  // Vectors take 12 bytes in the order x, h, y, so the y of the third axis is at 2 * 12 + 8 = 32.
  Put(g, 32, 0x05060708, 4);       // viewAxes[2].y
  Put(g, 44, 0xF0E0D0C0, 4);       // aimDirection.y
  Put(g, 48, 0x11111111, 4);       // tipSide
  Put(g, 68, 0x00280000, 4);       // shotSpeed
  Put(g, 72, 1, 1);                // shooter
  Put(g, 73, 1, 1);                // breaker
  Put(g, 76, 0xFFF0, 2);           // score of side 1: -16
  Put(g, 80, 7, 2);                // gamesWon of side 1
  Put(g, 84, 2, 2);                // fouls of side 1
  Put(g, 86, 100, 2);              // pointsToWin
  Put(g, 88, 9, 2);                // raceLength
  Put(g, 90, VerdictFoul, 1);
  Put(g, 91, ReasonNoRail, 1);
  Put(g, 92, ShotBallInHand, 1);
  Put(g, 93, 2, 1);                // groupOwner
  Put(g, 94, 0x4001, 2);           // pocketedThisShot
  Put(g, 96, 5 * 32, 2);           // keptBall
  // Fields are packed without alignment: this 32-bit value starts at 98, directly after the 16-bit
  // keptBall at 96. Reading the stream through a naturally aligned struct would shift everything
  // from here on.
  Put(g, 98, 0xA1A2A3A4, 4);       // reRackCuePosition.x
  Put(g, 118, 0xB1B2B3B4, 4);      // reRackBallPosition.y
  Put(g, 122, 0xC1C2C3C4, 4);      // viewTarget.x
  Put(g, 134, 0xD1D2D3D4, 4);      // reservedAxes[0].x
  Put(g, 178, 0xE1E2E3E4, 4);      // reservedWords[2]
  Put(g, 182, 0x7FFE, 2);          // reservedShort
  // Ball 3 starts at 184 + 96 = 280. Its position fills the first 12 bytes, with the height
  // second, and the quaternion follows with w first.
  Put(g, 184 + 32 * 3 + 4, 0x12345678, 4);   // ball 3's height
  Put(g, 184 + 32 * 3 + 12, 0x40000000, 4);  // ball 3's quaternion w
  Put(g, 184 + 32 * 15 + 30, kPocketed, 1);  // ball 15's state
  Put(g, 184 + 32 * 15 + 31, 1, 1);          // ball 15's redraw flag
  Put(g, 696, GameRotation, 2);
  Put(g, 698, PlayVsComputer, 2);
  Put(g, 700, 14, 2);              // skillLevel
  Put(g, 702, 0xCAFEF00D, 4);      // reserved 32-bit setting
  Put(g, 706, 9, 2);               // aimLineBall
  Put(g, 708, 0x8001, 2);          // reserved 16-bit setting
  Put(g, 710, 13, 2);              // controlMode
  Put(g, 714, 160, 2);             // roster row of side 0
  Put(g, 716, 42, 2);              // roster row of side 1
  Put(g, 720, 0xFFDE0000, 4);      // play-view values
  Put(g, 732, 2304, 4);
  Put(g, 736, 0x2ABCD, 4);         // aimAngle

  ASSERT_EQ(ReadSavedGame(g.data()), 1);
  const MatchState& m = savedMatch;
  EXPECT_EQ(m.viewAxes[0].x, 0x01020304);
  EXPECT_EQ(m.viewAxes[2].y, 0x05060708);
  // The top bit is set in this pattern, so the field is compared as unsigned; the literal doesn't
  // fit a signed 32-bit integer.
  EXPECT_EQ(static_cast<std::uint32_t>(m.aimDirection.y), 0xF0E0D0C0u);
  EXPECT_EQ(m.tipSide, 0x11111111);
  EXPECT_EQ(m.shotSpeed, 0x00280000);
  EXPECT_EQ(m.shooter, 1);
  EXPECT_EQ(m.breaker, 1);
  EXPECT_EQ(m.score[1], -16);
  EXPECT_EQ(m.gamesWon[1], 7);
  EXPECT_EQ(m.fouls[1], 2);
  EXPECT_EQ(m.pointsToWin, 100);
  EXPECT_EQ(m.raceLength, 9);
  EXPECT_EQ(m.verdict, VerdictFoul);
  EXPECT_EQ(m.reason, ReasonNoRail);
  EXPECT_EQ(m.flags, ShotBallInHand);
  EXPECT_EQ(m.groupOwner, 2);
  EXPECT_EQ(m.pocketedThisShot, 0x4001);
  EXPECT_EQ(m.keptBall, 5 * 32);
  EXPECT_EQ(static_cast<std::uint32_t>(m.reRackCuePosition.x), 0xA1A2A3A4u);
  EXPECT_EQ(static_cast<std::uint32_t>(m.reRackBallPosition.y), 0xB1B2B3B4u);
  EXPECT_EQ(static_cast<std::uint32_t>(m.viewTarget.x), 0xC1C2C3C4u);
  EXPECT_EQ(static_cast<std::uint32_t>(m.reservedAxes[0].x), 0xD1D2D3D4u);
  EXPECT_EQ(static_cast<std::uint32_t>(m.reservedWords[2]), 0xE1E2E3E4u);
  EXPECT_EQ(m.reservedShort, 0x7FFE);
  EXPECT_EQ(savedBalls[3].position.h, 0x12345678);
  EXPECT_EQ(savedBalls[3].orientation.w, 0x40000000);
  EXPECT_EQ(savedBalls[15].state, kPocketed);
  EXPECT_EQ(savedBalls[15].redraw, 1);
  EXPECT_EQ(gameType, GameRotation);
  EXPECT_EQ(playMode, PlayVsComputer);
  EXPECT_EQ(skillLevel, 14);
  EXPECT_EQ(static_cast<std::uint32_t>(reservedSetting32), 0xCAFEF00Du);
  EXPECT_EQ(aimLineBall, 9);
  EXPECT_EQ(static_cast<std::uint16_t>(reservedSetting16), 0x8001);
  EXPECT_EQ(controlMode, 13);
  EXPECT_EQ(matchSetup.playerRow, 160);
  EXPECT_EQ(matchSetup.opponentRow, 42);
  EXPECT_EQ(playViewValues[0], -34 * 65536);
  EXPECT_EQ(playViewValues[3], 2304);
  // This shows that the stored angle is used: deriving it from the aim direction above, with x
  // zero and y negative, would give 0.
  EXPECT_EQ(m.aimAngle, 0x2ABCD);

  // Written back from the same state, the defined bytes come out as they went in.
  match = savedMatch;
  std::memcpy(tableBalls, savedBalls, sizeof tableBalls);
  // Bytes of g not set by hand are zero, so w starts as zeros too, and a gap the writer leaves
  // alone still compares equal. The writer takes the match and balls from the live globals, hence
  // the two copies above; the settings were already put there by the read.
  Stream w(kSavedGameBytes, 0);
  WriteSavedGame(w.data());
  EXPECT_TRUE(std::equal(g.begin(), g.begin() + 740, w.begin()));
}

TEST(SavedGame, OlderFormDerivesTheAimingAngleAndKeepsTheSetUp) {
  // A full turn is 0x40000 = 262144 units, so valid angles end at 0x3FFFF.
  const double kTurn = 0x40000;
  for (int k = 0; k < 360; k += 7) {
    // The small offset moves heading 0 off the exact +y axis.
    const double heading = k * M_PI / 180 + 0.01;
    const Vec3 d = {static_cast<std::int32_t>(std::lround(std::sin(heading) * 0x40000000)), 0,
                    static_cast<std::int32_t>(std::lround(std::cos(heading) * 0x40000000))};
    Stream s = ValidStream();
    Put(s, 36, static_cast<std::uint32_t>(d.x), 4);
    Put(s, 44, static_cast<std::uint32_t>(d.y), 4);
    // The names cover the tag and the newer form's fields, so the reader has to derive the angle
    // and leave the rows and view values set below as they are. Neither name has a terminator
    // within its 32 bytes.
    std::memset(&s[712], 'x', 64);  // two names filling their 32 bytes
    matchSetup.playerRow = 3;
    matchSetup.opponentRow = 4;
    const std::int32_t view[4] = {1, 2, 3, 4};
    std::memcpy(playViewValues, view, sizeof view);

    ASSERT_EQ(ReadSavedGame(s.data()), 1);
    const std::int32_t a = savedMatch.aimAngle;
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 0x3FFFF);
    // The angle is that of the direction reversed, (-x, -y), measured from +y
    // towards +x, in 18-bit turns.
    double expected = std::atan2(-static_cast<double>(d.x), -static_cast<double>(d.y)) / (2 * M_PI) * kTurn;
    // atan2 gives -pi to pi, so negative results move up one turn. For k = 0 the reversed
    // direction gives about -130655, which becomes 131489, just past half a turn.
    if (expected < 0) expected += kTurn;
    double error = std::fabs(a - expected);
    // Angles wrap, so 2 and 262143 are 3 units apart and not 262141. The allowed error, a 600th of
    // a turn, is about 437 units or 0.6 degrees.
    error = std::fmin(error, kTurn - error);
    EXPECT_LT(error, kTurn / 600) << "heading " << k;
    EXPECT_EQ(matchSetup.playerRow, 3);
    EXPECT_EQ(matchSetup.opponentRow, 4);
    EXPECT_EQ(std::memcmp(playViewValues, view, sizeof view), 0);
    // All 32 bytes were filled, so the last one gives way to the terminator and 31 characters
    // remain.
    EXPECT_EQ(std::strlen(heldPlayerNames[0]), 31u);
    EXPECT_EQ(std::strlen(heldPlayerNames[1]), 31u);
  }
  // A direction of the most negative components must not hang the arctangent.
  Stream s = ValidStream();
  // The most negative 32-bit integer has no positive counterpart in that type, so reversing or
  // halving towards a range needs care in the derivation. The range of the result is all that is
  // checked here.
  Put(s, 36, 0x80000000u, 4);
  Put(s, 44, 0x80000000u, 4);
  // Clearing the tag sends the stream down the older path; with it in place the stored angle would
  // be read and the arctangent not reached.
  Put(s, 712, 0, 2);
  ASSERT_EQ(ReadSavedGame(s.data()), 1);
  EXPECT_GE(savedMatch.aimAngle, 0);
  EXPECT_LE(savedMatch.aimAngle, 0x3FFFF);
}

TEST(SavedGame, StreamsWithImpossibleValuesAreRefusedAndStoreNothing) {
  struct Case {
    const char* what;
    int offset, bytes;
    std::uint32_t value;
  };
  // Most entries sit just outside a field's valid range, and small negatives are given as bit
  // patterns, such as 0xFFE0 for -32 in 16 bits. Others are in range but malformed, such as a kept
  // ball of 33 or a state with two bits set.
  const Case cases[] = {
      {"shooter 2", 72, 1, 2},          {"shooter -1", 72, 1, 0xFF},
      {"breaker 2", 73, 1, 2},          {"verdict 7", 90, 1, 7},
      {"reason 13", 91, 1, 13},         {"group owner 3", 93, 1, 3},
      {"kept ball 16", 96, 2, 16 * 32}, {"kept ball not x 32", 96, 2, 33},
      {"kept ball -32", 96, 2, 0xFFE0}, {"game type 7", 696, 2, 7},
      {"game type -1", 696, 2, 0xFFFF}, {"play mode 3", 698, 2, 3},
      {"skill level 0", 700, 2, 0},     {"skill level 15", 700, 2, 15},
      {"aim ball 16", 706, 2, 16},      {"aim ball -1", 706, 2, 0xFFFF},
      {"control mode 14", 710, 2, 14},  {"ball 4 state 0", 184 + 32 * 4 + 30, 1, 0},
      {"ball 4 state 3", 184 + 32 * 4 + 30, 1, 3},
      {"ball 9 stripe 2", 184 + 32 * 9 + 29, 1, 2},
      {"ball 0 colour 0", 184 + 28, 1, 0},
  };
  for (const Case& c : cases) {
    // A fresh stream per case means that one bad field is the sole cause of the refusal, which the
    // two asserts on the undamaged stream confirm.
    Stream s = ValidStream();
    Put(s, 72, 1, 1);
    Put(s, 696, GameNineBall, 2);
    ASSERT_EQ(CheckSavedGame(s.data()), 1) << "the valid stream passes the check";
    ASSERT_EQ(ReadSavedGame(s.data()), 1) << "the valid stream reads";
    // Reset what a read would store, then try the damaged stream.
    std::memset(&savedMatch, 0x33, sizeof savedMatch);
    std::memset(savedBalls, 0x44, sizeof savedBalls);
    // These values differ from the stream's (nine-ball, skill 5, control mode 0), so a setting
    // stored before the refusal would show.
    gameType = GameEightBall;
    skillLevel = 3;
    controlMode = 2;
    matchSetup.playerRow = 77;
    MatchState before;
    // memcpy carries the padding over as well, which the whole-struct memcmp below depends on;
    // plain assignment need not preserve it.
    std::memcpy(&before, &savedMatch, sizeof before);
    TableBall ballsBefore[kBallCount];
    std::memcpy(ballsBefore, savedBalls, sizeof ballsBefore);
    Put(s, c.offset, c.value, c.bytes);
    // Any 16-bit row is accepted, so 999 adds no second fault. It differs from the 77 set above
    // and would reveal a stored row.
    Put(s, 714, 999, 2);
    EXPECT_EQ(CheckSavedGame(s.data()), 0) << c.what;
    EXPECT_EQ(ReadSavedGame(s.data()), 0) << c.what;
    // Passing these checks for late fields such as the control mode at 710 requires the reader to
    // validate the whole stream before its first store.
    EXPECT_EQ(std::memcmp(&savedMatch, &before, sizeof before), 0) << c.what;
    EXPECT_EQ(std::memcmp(savedBalls, ballsBefore, sizeof ballsBefore), 0) << c.what;
    EXPECT_EQ(gameType, GameEightBall) << c.what;
    EXPECT_EQ(skillLevel, 3) << c.what;
    EXPECT_EQ(controlMode, 2) << c.what;
    EXPECT_EQ(matchSetup.playerRow, 77) << c.what;
  }
}

}  // namespace
