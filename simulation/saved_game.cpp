/*
 * Packs the match, the balls and the play settings into a fixed-size byte stream and reads them
 * back. Reading has two stages: ParseStream decodes everything into a StreamImage and checks it
 * with Plausible, and only then does ReadSavedGame store it, in savedMatch and savedBalls and not
 * in the live match and tableBalls. A tag after the settings tells the current form from an older
 * one that holds player names and no aiming angle. Writer and reader must go through the fields in
 * the same order, as nothing in the stream marks them.
 */
#include "simulation/saved_game.h"

#include <cstring>
#include <initializer_list>

#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/computer_skill.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/racks.h"

namespace {

// The stream's one cursor, shared by the writer and the reader.
std::uint8_t* writeCursor = nullptr;
// The cursors are shared by the whole file, so one stream has to be finished before another of the
// same direction is begun.
const std::uint8_t* readCursor = nullptr;

// The low byte goes first: Put32(0x12345678) writes 78 56 34 12.
void Put8(std::uint32_t v) { *writeCursor++ = static_cast<std::uint8_t>(v); }
void Put16(std::uint32_t v) {
  Put8(v);
  Put8(v >> 8);
}
void Put32(std::uint32_t v) {
  Put16(v);
  Put16(v >> 16);
}
void PutVec(const Vec3& v) {
  Put32(static_cast<std::uint32_t>(v.x));
  Put32(static_cast<std::uint32_t>(v.h));
  Put32(static_cast<std::uint32_t>(v.y));
}

std::uint8_t Get8() { return *readCursor++; }
std::uint16_t Get16() {
  // Fetched in a statement of its own: within one expression C++ does not fix which Get8 runs
  // first, and the bytes could swap.
  const std::uint16_t lo = Get8();
  return static_cast<std::uint16_t>(lo | Get8() << 8);
}
std::uint32_t Get32() {
  const std::uint32_t lo = Get16();
  return lo | static_cast<std::uint32_t>(Get16()) << 16;
}
std::int32_t GetS32() { return static_cast<std::int32_t>(Get32()); }
std::int16_t GetS16() { return static_cast<std::int16_t>(Get16()); }
Vec3 GetVec() {
  Vec3 v;
  v.x = GetS32();
  v.h = GetS32();
  v.y = GetS32();
  return v;
}

// The match record's 184 bytes, field by field (`aimAngle` travels in the tail).
void PutMatch(const MatchState& m) {
  // GetMatch mirrors this order, so a change here needs the same change there. The reserved fields
  // are written too, which keeps the offsets of what follows.
  for (const Vec3& v : m.viewAxes) PutVec(v);
  PutVec(m.aimDirection);
  for (std::int32_t v : {m.tipSide, m.tipHeight, m.cueDistance, m.cueElevation, m.tipDepth, m.shotSpeed})
    Put32(static_cast<std::uint32_t>(v));
  Put8(static_cast<std::uint8_t>(m.shooter));
  Put8(static_cast<std::uint8_t>(m.breaker));
  for (std::int16_t v : {m.score[0], m.score[1], m.gamesWon[0], m.gamesWon[1], m.fouls[0], m.fouls[1],
                         m.pointsToWin, m.raceLength})
    Put16(static_cast<std::uint16_t>(v));
  Put8(m.verdict);
  Put8(m.reason);
  Put8(m.flags);
  Put8(static_cast<std::uint8_t>(m.groupOwner));
  Put16(static_cast<std::uint16_t>(m.pocketedThisShot));
  Put16(static_cast<std::uint16_t>(m.keptBall));
  PutVec(m.reRackCuePosition);
  PutVec(m.reRackBallPosition);
  PutVec(m.viewTarget);
  for (const Vec3& v : m.reservedAxes) PutVec(v);
  for (std::int32_t v : m.reservedWords) Put32(static_cast<std::uint32_t>(v));
  Put16(static_cast<std::uint16_t>(m.reservedShort));
}

void GetMatch(MatchState* m) {
  for (Vec3& v : m->viewAxes) v = GetVec();
  m->aimDirection = GetVec();
  for (std::int32_t* v : {&m->tipSide, &m->tipHeight, &m->cueDistance, &m->cueElevation, &m->tipDepth,
                          &m->shotSpeed})
    *v = GetS32();
  m->shooter = static_cast<std::int8_t>(Get8());
  m->breaker = static_cast<std::int8_t>(Get8());
  for (std::int16_t* v : {&m->score[0], &m->score[1], &m->gamesWon[0], &m->gamesWon[1], &m->fouls[0],
                          &m->fouls[1], &m->pointsToWin, &m->raceLength})
    *v = GetS16();
  m->verdict = Get8();
  m->reason = Get8();
  m->flags = Get8();
  m->groupOwner = static_cast<std::int8_t>(Get8());
  m->pocketedThisShot = GetS16();
  m->keptBall = GetS16();
  m->reRackCuePosition = GetVec();
  m->reRackBallPosition = GetVec();
  m->viewTarget = GetVec();
  for (Vec3& v : m->reservedAxes) v = GetVec();
  for (std::int32_t& v : m->reservedWords) v = GetS32();
  m->reservedShort = GetS16();
}

// Takes 32 bytes: 12 for the position, 16 for the orientation and 4 single bytes.
void PutBall(const TableBall& b) {
  PutVec(b.position);
  for (std::int32_t v : {b.orientation.w, b.orientation.x, b.orientation.h, b.orientation.y})
    Put32(static_cast<std::uint32_t>(v));
  Put8(b.colour);
  Put8(b.stripe);
  Put8(b.state);
  Put8(b.redraw);
}

void GetBall(TableBall* b) {
  b->position = GetVec();
  b->orientation.w = GetS32();
  b->orientation.x = GetS32();
  b->orientation.h = GetS32();
  b->orientation.y = GetS32();
  b->colour = Get8();
  b->stripe = Get8();
  b->state = Get8();
  b->redraw = Get8();
}

// Everything a stream holds, read into one place before any of it is stored.
struct StreamImage {
  MatchState match;
  TableBall balls[kBallCount];
  std::int16_t gameType, playMode, skillLevel;
  std::int32_t reserved32;
  std::int16_t aimLineBall, reserved16, controlMode;
  // Tells which part of the tail is filled: the rows and playView when true, the names when false.
  // The other part stays uninitialised and must not be read.
  bool currentForm;
  std::uint16_t playerRow, opponentRow;
  std::int32_t playView[4];
  char names[2][kHeldNameBytes];
};

// Accepts only colour codes found in ballColours, whichever ball they belong to.
bool IsBallColour(std::uint8_t colour) {
  for (const BallColour& c : ballColours)
    if (c.colour == colour) return true;
  return false;
}

bool IsMotionState(std::uint8_t state) {
  return state == kAtRest || state == kSpinning || state == kRolling || state == kSliding || state == kPocketed;
}

// Every value that the game uses as an index or a table selector must be one
// the game itself can produce.
bool Plausible(const StreamImage& s) {
  const MatchState& m = s.match;
  if (m.shooter < 0 || m.shooter > 1 || m.breaker < 0 || m.breaker > 1) return false;
  if (m.groupOwner < 0 || m.groupOwner > 2) return false;
  if (m.verdict > VerdictMatchConceded || m.reason > ReasonNoBallHit) return false;
  // keptBall is a ball number times 32: 0, 32 and so on up to 480 pass, while 40 is no multiple
  // and 512 would be ball 16.
  if (m.keptBall < 0 || m.keptBall % 32 != 0 || m.keptBall / 32 >= kBallCount) return false;
  if (s.gameType < 0 || s.gameType >= kGameTypeCount) return false;
  if (s.playMode < PlayPractice || s.playMode > PlayVsComputer) return false;
  if (s.skillLevel < kMinSkillLevel || s.skillLevel > kMaxSkillLevel) return false;
  if (s.aimLineBall < 0 || s.aimLineBall >= kBallCount) return false;
  if (s.controlMode < 0 || s.controlMode >= kControlModeCount) return false;
  for (const TableBall& b : s.balls)
    if (!IsBallColour(b.colour) || b.stripe > 1 || !IsMotionState(b.state)) return false;
  return true;
}

// Older holds carry no aiming angle: it comes from the aiming direction, as
// an 18-bit turn.
std::int32_t AimAngleFromDirection(const Vec3& d) {
  std::int32_t a = ArcTan(d.x, d.y);
  // With 65536 to the radian, a full turn of 6.28 radians comes out at 0x40000, the 18-bit turn.
  a = static_cast<std::int32_t>(static_cast<std::int64_t>(a) * 400 / 628);
  // Directions with positive y are moved by half a turn, with the sign picked by x. A negative
  // result is then wrapped: -0x8000 becomes 0x38000.
  if (d.y > 0) a += d.x > 0 ? -0x20000 : 0x20000;
  if (a < 0) a += 0x40000;
  return a & 0x3FFFF;
}

// Decodes a whole stream into s; true when every value is one a game can hold.
bool ParseStream(const std::uint8_t* source, StreamImage& s) {
  // The source must hold kSavedGameBytes bytes; lengths are not passed along.
  readCursor = source;
  GetMatch(&s.match);
  for (TableBall& b : s.balls) GetBall(&b);
  s.gameType = GetS16();
  s.playMode = GetS16();
  s.skillLevel = GetS16();
  s.reserved32 = GetS32();
  s.aimLineBall = GetS16();
  s.reserved16 = GetS16();
  s.controlMode = GetS16();
  s.currentForm = Get16() == kSavedGameTag;
  if (s.currentForm) {
    s.playerRow = Get16();
    s.opponentRow = Get16();
    // The value is dropped, but the read is needed to bring the cursor to playView.
    Get16();  // extension flag: no effect
    for (std::int32_t& v : s.playView) v = GetS32();
    s.match.aimAngle = GetS32();
  } else {
    // Testing for the tag has already moved the cursor, so the older tail is read from its own
    // offset.
    readCursor = source + kSavedGameTailOffset;
    for (char* name : s.names) {
      std::memcpy(name, readCursor, kHeldNameBytes);
      // Ends the name even when the stream fills all its bytes, at the cost of the last one.
      name[kHeldNameBytes - 1] = 0;
      readCursor += kHeldNameBytes;
    }
    s.match.aimAngle = AimAngleFromDirection(s.match.aimDirection);
  }
  readCursor = source + kSavedGameBytes;
  return Plausible(s);
}

}  // namespace

void WriteSavedGame(std::uint8_t* destination) {
  // Changes the live match as well as the stream: a held game is written as still running.
  match.flags = static_cast<std::uint8_t>(match.flags & ~ShotMatchOver);
  writeCursor = destination;
  PutMatch(match);
  for (const TableBall& b : tableBalls) PutBall(b);
  Put16(static_cast<std::uint16_t>(gameType));
  Put16(static_cast<std::uint16_t>(playMode));
  Put16(static_cast<std::uint16_t>(skillLevel));
  Put32(static_cast<std::uint32_t>(reservedSetting32));
  Put16(static_cast<std::uint16_t>(aimLineBall));
  Put16(static_cast<std::uint16_t>(reservedSetting16));
  Put16(static_cast<std::uint16_t>(controlMode));
  Put16(kSavedGameTag);
  Put16(matchSetup.playerRow);
  Put16(matchSetup.opponentRow);
  Put16(0);  // extension flag
  for (std::int32_t v : playViewValues) Put32(static_cast<std::uint32_t>(v));
  Put32(static_cast<std::uint32_t>(match.aimAngle));
  writeCursor = destination + kSavedGameBytes;
}

// Runs the same decoding and checks as ReadSavedGame but stores nothing in the game's state.
int CheckSavedGame(const std::uint8_t* source) {
  StreamImage s;
  return ParseStream(source, s) ? 1 : 0;
}

int ReadSavedGame(const std::uint8_t* source) {
  StreamImage s;
  // Refused before the first assignment, so a bad stream leaves the previous game and settings
  // whole.
  if (!ParseStream(source, s)) return 0;

  savedMatch = s.match;
  std::memcpy(savedBalls, s.balls, sizeof savedBalls);
  gameType = s.gameType;
  playMode = s.playMode;
  skillLevel = s.skillLevel;
  reservedSetting32 = s.reserved32;
  aimLineBall = s.aimLineBall;
  reservedSetting16 = s.reserved16;
  controlMode = s.controlMode;
  // Each form sets only what it carries: an older stream leaves the set-up rows and playViewValues
  // as they were, a current one leaves heldPlayerNames.
  if (s.currentForm) {
    matchSetup.playerRow = s.playerRow;
    matchSetup.opponentRow = s.opponentRow;
    std::memcpy(playViewValues, s.playView, sizeof playViewValues);
  } else {
    std::memcpy(heldPlayerNames, s.names, sizeof heldPlayerNames);
  }
  return 1;
}
