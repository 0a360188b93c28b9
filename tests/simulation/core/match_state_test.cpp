/*
 * Pins the numbers, names and copy behaviour of the match state. Enumerators and ball masks are
 * compared with literal values or rebuilt from their parts, so renumbering one fails here. The
 * last test sends a filled MatchState through the globals match and savedMatch, the save and
 * restore path of an undo.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulation/match_state.h"

namespace {

// Makes a null name printable, since building a string from a null pointer is undefined.
std::u16string Name(int type) {
  const WCHAR* n = GameTypeDisplayName(type);
  return n ? std::u16string(n) : std::u16string(u"<null>");
}

TEST(MatchState, GameTypesAndDisplayNames) {
  struct Row {
    int value;
    const char16_t* name;
  } rows[] = {
      {GamePractice, u"Practice"}, {GameStraightPool, u"Straight"}, {GameEightBall, u"8-Ball"},
      {GameNineBall, u"9-Ball"},   {GameRotation, u"Rotation"},     {GameSixBall, u"6-Ball"},
      {GameTenBall, u"10-Ball"},
  };
  // Game types must run from 0 to 6 without a gap, because the same number selects the display
  // name. The values just outside, -1 and 7, give null.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rows[i].value, i);
    EXPECT_EQ(Name(i), rows[i].name);
  }
  EXPECT_EQ(GameTypeDisplayName(-1), nullptr);
  EXPECT_EQ(GameTypeDisplayName(7), nullptr);
}

TEST(MatchState, EnumerationValues) {
  EXPECT_EQ(PlayPractice, 0);
  EXPECT_EQ(PlayTwoPlayers, 1);
  EXPECT_EQ(PlayVsComputer, 2);
  // Together the four flags fill exactly bits 0 to 3.
  EXPECT_EQ(ShotBreak | ShotBallInHand | ShotBehindHeadString | ShotMatchOver, 15);
  EXPECT_EQ(VerdictMiscall, 4);
  EXPECT_EQ(VerdictMatchConceded, 6);
  EXPECT_EQ(ReasonNoBallHit, 12);
  EXPECT_EQ(ReasonSide1Resigns, 6);
}

TEST(MatchState, BallMasks) {
  EXPECT_EQ(BallBit(0), kCueBallMask);
  EXPECT_EQ(BallBit(8), kEightBallMask);
  std::uint32_t solids = 0, stripes = 0;
  for (int n = 1; n <= 7; ++n) solids |= BallBit(n);
  for (int n = 9; n <= 15; ++n) stripes |= BallBit(n);
  EXPECT_EQ(solids, kSolidsMask);
  EXPECT_EQ(stripes, kStripesMask);
}

TEST(MatchState, UndoCopyCarriesEveryFieldIncludingReserved) {
  MatchState m;
  // Clears padding as well as fields, because the final memcmp compares raw bytes.
  std::memset(&m, 0, sizeof m);
  m.viewAxes[2].y = -7;
  m.aimDirection = {1, 2, 3};
  m.tipSide = 11;
  m.tipHeight = -12;
  m.cueDistance = 0x20000;
  m.cueElevation = 768;
  m.tipDepth = 4096;
  m.shotSpeed = 640 << 16;
  m.shooter = 1;
  m.breaker = 1;
  m.score[1] = -3;
  m.gamesWon[0] = 4;
  m.fouls[1] = 2;
  m.pointsToWin = 100;
  m.raceLength = 5;
  m.verdict = VerdictFoul;
  m.reason = ReasonNoRail;
  m.flags = ShotBallInHand;
  m.groupOwner = 2;
  m.pocketedThisShot = 0x0180;
  m.keptBall = 5 * 32;
  m.reRackCuePosition = {9, 0, 10};
  m.reRackBallPosition = {11, 0, 12};
  m.viewTarget = {0, 0, -24 << 16};
  m.reservedAxes[0] = {0, 0, -kUnitOne};
  m.reservedAxes[1] = {-kUnitOne, 0, 0};
  m.reservedAxes[2] = {0, -kUnitOne, 0};
  m.reservedWords[0] = 0x20000000;
  m.reservedWords[1] = 0x20000000;
  m.reservedWords[2] = 0x00B00000;
  m.reservedShort = 2;
  m.aimAngle = 0x3FFFF;
  match = m;
  savedMatch = match;
  // Overwrites the live state between save and restore, so a field the copy missed would keep 0xAB
  // bytes and fail the comparison.
  std::memset(&match, 0xAB, sizeof match);
  match = savedMatch;
  EXPECT_EQ(std::memcmp(&match, &m, sizeof m), 0);
}

}  // namespace
