/*
 * Turns the record of a finished shot into a verdict, scores, fouls, games won and the next
 * shooter. BeginShotJudgement has to run before the shot, since it copies match.flags and resets
 * the contact record; JudgeShot runs afterwards and hands over to one judge per game. Each judge
 * first refreshes pocketedThisShot and onTableMask through TallyPocketedBalls and then reads them.
 * savedBalls and savedMatch must still hold the state before the shot when it is judged or a
 * miscall is claimed. Reason codes side + 1 and side + 3 stand for that side winning or losing the
 * game.
 */
#include "simulation/referee.h"

#include "simulation/ball_motion.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"

ShotCandidate computerCall = {ShotNoCall, kNoPocket, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
ShotCandidate playerCall = {ShotNoCall, kNoPocket, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

namespace {

// Goes through uint16_t so that bit 15 does not sign-extend: 0x8001 stays 0x8001 instead of
// becoming 0xFFFF8001.
std::uint32_t Pocketed() { return static_cast<std::uint16_t>(match.pocketedThisShot); }

int Other(int side) { return side ^ 1; }

void PassTurn() { match.shooter = static_cast<std::int8_t>(match.shooter ^ 1); }

int Shooter() { return match.shooter & 1; }

void AddScore(int side, int points) {
  match.score[side] = static_cast<std::int16_t>(match.score[side] + points);
}

void AddGame(int side) { match.gamesWon[side] = static_cast<std::int16_t>(match.gamesWon[side] + 1); }

int IsBreakShot() { return (shotRecord.shotStartFlags & ShotBreak) != 0; }

// A break after a decided match starts a new one: in races longer than one
// game the games won are cleared.
void ResetGamesAfterDecidedMatch() {
  if (match.raceLength >= 2 &&
      (match.gamesWon[0] >= match.raceLength || match.gamesWon[1] >= match.raceLength)) {
    match.gamesWon[0] = match.gamesWon[1] = 0;
  }
}

// The group mask of the shooter in 8-Ball (solids when it owns them).
std::uint32_t ShooterGroupMask() {
  // groupOwner is the solids side plus one, so 2 means side 1 has solids and side 0 stripes. With
  // 0 (no groups yet) this would answer stripes for either side, so callers test for 0 first.
  return match.groupOwner == Shooter() + 1 ? kSolidsMask : kStripesMask;
}

// Does the call recorded in `call` match where the balls fell?
int CallMatches(const ShotCandidate& call) {
  // A break is not called: what it pockets counts.
  if (call.kind == ShotBreakCall) return IsBreakShot();
  if (call.kind < ShotPot || call.kind > ShotKick) return 0;
  int ball = call.objectBall;
  // In these kinds the ball meant to fall is the second one; a kick without a second ball is
  // judged by its object ball.
  if (call.kind == ShotCombination || call.kind == ShotCombinationWithDraw ||
      (call.kind == ShotKick && call.secondBall != 0)) {
    ball = call.secondBall;
  }
  if (ball < 0 || ball >= kBallCount) return 0;
  return shotRecord.pocketOfBall[ball] == static_cast<int>(call.pocket) ? 1 : 0;
}

// After a miscall claim the match is over exactly when a side has reached the
// race; a claim that takes back a match-ending win leaves the match running.
void RecomputeMatchOver() {
  // A race of 0 counts as 1, or a side with no games would already have won the match.
  const int race = match.raceLength > 0 ? match.raceLength : 1;
  const bool over = match.gamesWon[0] >= race || match.gamesWon[1] >= race;
  if (over) {
    match.flags = ShotMatchOver;
  } else {
    match.flags = static_cast<std::uint8_t>(match.flags & ~ShotMatchOver);
  }
}

// Lowest-ball games and Rotation share the judgement of shots that pocketed
// nothing or hit the wrong ball first. Returns 1 for a foul (with `reason` set),
// 0 for a legal shot that passes the turn.
int JudgeMissedOrWrongBall() {
  // Callers have already dealt with balls pocketed after a correct first contact, so a ball down
  // here means the wrong one was hit first.
  if (Pocketed() & 0x7FFF) {
    match.reason = ReasonLowBallNotFirst;  // pocketed, but another first ball
    return 1;
  }
  if (shotRecord.firstBallHit == 0) {
    match.reason = ReasonNoBallHit;
    return 1;
  }
  if (shotRecord.firstBallHit != shotRecord.lowestBall) {
    match.reason = ReasonLowBallNotFirst;
    return 1;
  }
  if (shotRecord.railContactCount > 0) {
    match.reason = 0;
    match.fouls[Shooter()] = 0;
    PassTurn();
    return 0;
  }
  match.reason = ReasonNoRail;
  return 1;
}

// The shooter's third foul in a row loses the game: the other side wins it,
// and the match when that reaches the race; otherwise a new rack.
void LoseOnThirdFoul(int s) {
  // For s = 0 the reason is 3, and side 1 gets both the game and the turn.
  match.verdict = VerdictGameEnded;
  match.reason = static_cast<std::uint8_t>(s + 3);
  AddGame(Other(s));
  PassTurn();
  if (match.gamesWon[Other(s)] >= match.raceLength) {
    match.flags = ShotMatchOver;
  } else {
    RackBalls(gameType);
  }
}

}  // namespace

// Climbs one level per call up to the limit; a level below the minimum yields the minimum itself,
// not one above it.
int RampedSkillLevel(int level) {
  if (level < kMinSkillLevel) return kMinSkillLevel;
  return level < kRampingSkillLimit ? level + 1 : kRampingSkillLimit;
}

// Must run while match.flags still describes the coming shot: JudgeShot zeroes the flags, and
// IsBreakShot relies on the copy made here.
void BeginShotJudgement() {
  shotRecord.shotStartFlags = match.flags;
  if (match.flags & ShotBreak) match.breaker = match.shooter;
  shotRecord.scratch = 0;
  shotRecord.firstBallHit = 0;
  shotRecord.lowestBall = 0;
  for (int n = 0; n < kBallCount; ++n) {
    shotRecord.railAfterContact[n] = 0;
    shotRecord.pocketOfBall[n] = -1;
  }
  for (int n = 1; n < kBallCount; ++n) {
    if (tableBalls[n].state != kPocketed) {
      shotRecord.lowestBall = static_cast<std::int8_t>(n);
      break;
    }
  }
}

// A ball that is down now but was not down in savedBalls fell on this shot. With ball 3 down
// before and ball 5 down now as well, off holds both and pocketed only 5. The cue ball is counted
// like the others.
void TallyPocketedBalls() {
  std::uint32_t off = 0;
  std::uint32_t pocketed = 0;
  shotRecord.pocketedCount = 0;
  for (int n = 0; n < kBallCount; ++n) {
    if (tableBalls[n].state != kPocketed) continue;
    off |= BallBit(n);
    if (savedBalls[n].state != kPocketed) {
      pocketed |= BallBit(n);
      ++shotRecord.pocketedCount;
    }
  }
  match.pocketedThisShot = static_cast<std::int16_t>(pocketed);
  // The complement also sets the bits above the sixteen balls, so users mask it before testing for
  // zero.
  shotRecord.onTableMask = ~off;
}

// Counts balls rather than contacts: a ball adds one at most.
void CountRailContacts() {
  int count = 0;
  for (int n = 0; n < kBallCount; ++n) count += shotRecord.railAfterContact[n] ? 1 : 0;
  shotRecord.railContactCount = static_cast<std::int8_t>(count);
}

// Callers take the shot's own penalty first; a third foul in a row costs 15 more, and the score
// stops at -99. From -85, a penalty of 1 gives -86, the third foul -101, stored as -99.
void CountFoul() {
  const int s = Shooter();
  match.fouls[s] = static_cast<std::int16_t>(match.fouls[s] + 1);
  if (match.fouls[s] >= 3) {
    match.fouls[s] = 3;
    AddScore(s, -15);
  }
  if (match.score[s] < -99) match.score[s] = -99;
  if (shotRecord.scratch) match.flags |= ShotBehindHeadString;
}

// Without the ramping opponent only side 1's shots in a game against the computer are checked.
// With it, side 0 answers to playerCall and side 1 to computerCall.
int ComputerCallValid() {
  if (!rampingOpponent && (playMode != PlayVsComputer || match.shooter == 0)) return 1;
  if (rampingOpponent && match.shooter == 0) {
    // Side 0's own call; none recorded means the shot was not asked to be called.
    if (playerCall.kind == ShotNoCall) return 1;
    return CallMatches(playerCall);
  }
  return CallMatches(computerCall);
}

// Takes scores, games, fouls and shooter back to savedMatch, but leaves the balls where the shot
// put them. judgedBalls, filled by JudgeStraightPool for this shot, is copied in first because a
// re-rack may have moved the balls since; only then can the pocketed ones be spotted. PassTurn
// follows the restored shooter, so the turn goes to the opponent of whoever shot.
void UndoMiscalledShot() {
  match.shooter = savedMatch.shooter;
  for (int s = 0; s < 2; ++s) {
    match.score[s] = savedMatch.score[s];
    match.gamesWon[s] = savedMatch.gamesWon[s];
    match.fouls[s] = savedMatch.fouls[s];
  }
  for (int n = 0; n < kBallCount; ++n) tableBalls[n] = shotRecord.judgedBalls[n];
  fullRedrawPending = 1;
  SpotPocketedBalls();
  PassTurn();
  match.verdict = VerdictMiscall;
  match.reason = 0;
}

void JudgeStraightPool() {
  for (int n = 0; n < kBallCount; ++n) shotRecord.judgedBalls[n] = tableBalls[n];
  TallyPocketedBalls();
  CountRailContacts();
  const int s = Shooter();
  const int n = shotRecord.pocketedCount;
  const int scratch = shotRecord.scratch;
  const int penalty = IsBreakShot() ? 2 : 1;

  if (n == 0 && !scratch) {
    std::uint8_t foulReason = 0;
    if (shotRecord.firstBallHit == 0) {
      foulReason = ReasonNoBallHit;
    } else if (IsBreakShot()) {
      // A legal break drives at least three balls to a rail, the cue ball (index 0) among them.
      if (shotRecord.railContactCount < 3 || !shotRecord.railAfterContact[0]) foulReason = ReasonIllegalBreak;
    } else if (shotRecord.railContactCount == 0) {
      foulReason = ReasonNoRail;
    }
    if (foulReason) {
      AddScore(s, -penalty);
      CountFoul();
      match.verdict = VerdictFoul;
      match.reason = foulReason;
    } else {
      match.fouls[s] = 0;
    }
    PassTurn();
    return;
  }
  if (scratch) {
    SpotPocketedBalls();
    AddScore(s, -penalty);
    CountFoul();
    PassTurn();
    return;
  }

  // Balls pocketed without a scratch.
  match.fouls[s] = 0;
  AddScore(s, n);
  // Reaching pointsToWin ends the match whatever raceLength is. The game is added before the call
  // is checked; if the call fails, UndoMiscalledShot takes the game back along with the score.
  if (match.score[s] >= match.pointsToWin) {
    AddGame(s);
    match.verdict = VerdictGameEnded;
    match.reason = static_cast<std::uint8_t>(s + 1);
    if (ComputerCallValid()) {
      match.flags = ShotMatchOver;
    } else {
      UndoMiscalledShot();
    }
    return;
  }
  if (!ComputerCallValid()) {
    UndoMiscalledShot();
    return;
  }
  const std::uint32_t left = shotRecord.onTableMask & 0x7FFF;
  if (left == 0) {
    ReRackAll();
  } else if ((left & (left - 1)) == 0) {
    // Clearing the lowest set bit left nothing, so one ball remains: 0x0010 & 0x000F = 0. The loop
    // finds its number.
    int ball = 1;
    while (!(left & BallBit(ball))) ++ball;
    ReRackAroundBall(ball);
  }
}

// Works backwards from the table after the shot, so TallyPocketedBalls must have run. Pocketing
// the last group ball together with the eight gives 0, because that group ball was still up when
// the shot began.
int GroupClearedBeforeShot() {
  if (match.groupOwner == 0) return 0;
  const std::uint32_t m = ShooterGroupMask();
  return ((shotRecord.onTableMask & m) == 0 && (Pocketed() & m) == 0) ? 1 : 0;
}

// Reads the live table, so unlike GroupClearedBeforeShot it also gives 1 when the last group ball
// fell on this very shot.
int IsGroupCleared() {
  if (match.groupOwner == 0) return 0;
  const std::uint32_t m = ShooterGroupMask();
  for (int n = 1; n < kBallCount; ++n) {
    if ((m & BallBit(n)) && tableBalls[n].state != kPocketed) return 0;
  }
  return 1;
}

// Lets the computer's side through because ComputerCallValid checks its call separately.
int EightBallCallValid() {
  if (playMode == PlayVsComputer && match.shooter == 1) return 1;
  return shotRecord.pocketOfBall[8] == calledEightPocket ? 1 : 0;
}

// Assumes a foul and clears it only at the end, so each early return leaves one standing. A
// scratch needs no reason here: JudgeShot has set its verdict.
void CheckEightBallContact() {
  shotRecord.foulThisShot = 1;
  if (shotRecord.scratch) return;
  if (shotRecord.firstBallHit == 0) {
    match.reason = ReasonNoBallHit;
    return;
  }
  if (GroupClearedBeforeShot()) {
    if (shotRecord.firstBallHit != 8) {
      match.reason = ReasonEightNotFirst;
      return;
    }
  } else if (match.groupOwner != 0) {
    const bool solids = match.groupOwner == Shooter() + 1;
    const int first = shotRecord.firstBallHit;
    // Until the shooter's group is cleared the eight is a wrong first ball for both sides: solids
    // may start with 1 to 7, stripes with 9 to 15.
    if (solids ? first >= 8 : first <= 8) {
      match.reason = ReasonOwnGroupNotFirst;
      return;
    }
  }
  if (shotRecord.railContactCount < 1) {
    match.reason = ReasonNoRail;
    return;
  }
  shotRecord.foulThisShot = 0;
}

void JudgeEightBall() {
  if (IsBreakShot()) ResetGamesAfterDecidedMatch();
  TallyPocketedBalls();
  CountRailContacts();
  CheckEightBallContact();
  const int s = Shooter();
  const int foul = shotRecord.foulThisShot;

  // 1 the shooter wins the game, -1 loses it, 0 the game goes on.
  int outcome = 0;
  if (Pocketed() & kEightBallMask) {
    if (IsBreakShot()) {
      // After a foul break the game goes on, and the foul branch below takes over.
      outcome = foul ? 0 : 1;
    } else if (foul) {
      outcome = -1;
    } else {
      // Pocketing the eight too early or against the call loses the game even when the contact was
      // legal.
      outcome = (GroupClearedBeforeShot() && ComputerCallValid() && EightBallCallValid()) ? 1 : -1;
    }
  } else if (shotRecord.scratch && GroupClearedBeforeShot()) {
    outcome = -1;
  }

  if (outcome != 0) {
    const int winner = outcome > 0 ? s : Other(s);
    match.reason = static_cast<std::uint8_t>(outcome > 0 ? s + 1 : s + 3);
    match.verdict = VerdictGameEnded;
    AddGame(winner);
    match.groupOwner = 0;
    // Racked before the race is tested, so a new rack is made even when the match is over;
    // ApplyShotOutcome counts on it when a match goes on after a claim.
    RackBalls(GameEightBall);
    if (match.gamesWon[winner] >= match.raceLength) {
      match.flags = ShotMatchOver;
      match.shooter = 0;
    } else {
      match.shooter = static_cast<std::int8_t>(match.breaker ^ 1);
    }
    return;
  }

  if (foul) {
    // The mask is narrowed just for SpotPocketedBalls, leaving out the shooter's own group, and
    // then restored so that it still records the whole shot.
    const std::int16_t pocketed = match.pocketedThisShot;
    if (match.groupOwner != 0) {
      const std::uint32_t keep = match.groupOwner == s + 1 ? 0x7F80u : 0x00FFu;
      match.pocketedThisShot = static_cast<std::int16_t>(Pocketed() & keep);
    }
    SpotPocketedBalls();
    match.pocketedThisShot = pocketed;
    PassTurn();
    if (!shotRecord.scratch) {
      match.verdict = VerdictFoul;
      match.flags = ShotBallInHand;
    }
    if (IsBreakShot()) match.flags |= ShotBehindHeadString;
    return;
  }

  const std::uint32_t down = Pocketed() & 0x7FFF;
  if (down == 0) {
    PassTurn();
    return;
  }
  if (match.groupOwner == 0) {
    const bool solids = (down & kSolidsMask) != 0;
    const bool stripes = (down & kStripesMask) != 0;
    if (solids && !stripes) match.groupOwner = static_cast<std::int8_t>(s + 1);
    // Stripes pocketed by side 0 give 2: side 1 owns solids. When both kinds fall the table stays
    // open, and the shooter continues either way.
    if (stripes && !solids) match.groupOwner = static_cast<std::int8_t>(Other(s) + 1);
    return;  // the shooter continues
  }
  if (!(down & ShooterGroupMask())) PassTurn();
}


// What counts is the first contact, not which ball falls: with the 2 lowest, hitting it first and
// sinking the game ball wins at once.
void JudgeLowestBallGame() {
  if (IsBreakShot()) {
    match.fouls[0] = match.fouls[1] = 0;
    ResetGamesAfterDecidedMatch();
  }
  TallyPocketedBalls();
  CountRailContacts();
  const int s = Shooter();
  int foul = shotRecord.scratch;

  if (!shotRecord.scratch) {
    if ((Pocketed() & 0x7FFF) && shotRecord.firstBallHit == shotRecord.lowestBall) {
      match.reason = 0;
      match.fouls[s] = 0;
      if (Pocketed() & gameBallMask) {
        match.verdict = VerdictGameEnded;
        match.reason = static_cast<std::uint8_t>(s + 1);
        AddGame(s);
        if (match.gamesWon[s] >= match.raceLength) {
          match.shooter = 0;
          match.flags = ShotMatchOver;
        } else {
          RackBalls(gameType);
        }
      }
      return;
    }
    foul = JudgeMissedOrWrongBall();
    if (foul) {
      match.verdict = VerdictFoul;
      match.flags = ShotBallInHand;
    }
  }
  // For a legal miss JudgeMissedOrWrongBall has already passed the turn.
  if (!foul) return;

  match.fouls[s] = static_cast<std::int16_t>(match.fouls[s] + 1);
  if (match.fouls[s] < 3) {
    SpotPocketedBalls();
    PassTurn();
    return;
  }
  LoseOnThirdFoul(s);
}

// Scores are cleared on the break and not at the win, so the final score stands until the next
// game starts.
void JudgeRotation() {
  if (IsBreakShot()) {
    match.score[0] = match.score[1] = 0;
    match.fouls[0] = match.fouls[1] = 0;
    ResetGamesAfterDecidedMatch();
  }
  TallyPocketedBalls();
  CountRailContacts();
  const int s = Shooter();
  int foul = shotRecord.scratch;

  if (!shotRecord.scratch) {
    if ((Pocketed() & 0x7FFF) && shotRecord.firstBallHit == shotRecord.lowestBall) {
      match.reason = 0;
      for (int b = kBallCount - 1; b >= 1; --b) {
        if (Pocketed() & BallBit(b)) AddScore(s, b);
      }
      match.fouls[s] = 0;
      // The fifteen balls are worth 120 points, so 61 is more than half. An empty table also ends
      // the game, which settles a 60-60 split for the side that sank the last ball.
      if ((shotRecord.onTableMask & 0x7FFF) && match.score[s] < 61) return;
      match.verdict = VerdictGameEnded;
      match.reason = static_cast<std::uint8_t>(s + 1);
      AddGame(s);
      if (match.gamesWon[s] < match.raceLength) {
        RackBalls(GameRotation);
      } else {
        match.shooter = 0;
        match.flags = ShotMatchOver;
      }
      return;
    }
    foul = JudgeMissedOrWrongBall();
    if (foul) {
      match.verdict = VerdictFoul;
      match.flags = ShotBallInHand;
    }
  }
  if (!foul) return;

  SpotPocketedBalls();
  match.fouls[s] = static_cast<std::int16_t>(match.fouls[s] + 1);
  if (match.fouls[s] < 3) {
    PassTurn();
    return;
  }
  LoseOnThirdFoul(s);
}

// The scratch verdict is set before the game's judge runs, so that the judge can add to it or
// replace it.
void JudgeShot() {
  match.flags = 0;
  match.verdict = 0;
  match.reason = 0;
  if (shotRecord.scratch) {
    match.verdict = VerdictScratch;
    if (playMode != PlayPractice) match.flags = ShotBallInHand;
  }
  if (playMode == PlayPractice) return;
  switch (gameType) {
    case GameStraightPool: JudgeStraightPool(); break;
    case GameEightBall: JudgeEightBall(); break;
    case GameNineBall:
    case GameSixBall:
    case GameTenBall: JudgeLowestBallGame(); break;
    case GameRotation: JudgeRotation(); break;
    default: break;
  }
}

// A second claim on the same shot changes nothing: it meets VerdictMiscall in Straight Pool and a
// loss reason in 8-Ball.
void ApplyShotOutcome() {
  if (playMode == PlayPractice) return;
  if (match.verdict != VerdictNone && match.verdict != VerdictGameEnded) return;
  if (gameType == GameStraightPool) {
    if (match.score[0] <= savedMatch.score[0] && match.score[1] <= savedMatch.score[1]) return;
    UndoMiscalledShot();
    RecomputeMatchOver();
    CallNotifyGameEvent(18);
    return;
  }
  if (gameType == GameEightBall) {
    if (match.verdict != VerdictGameEnded) return;
    if (match.reason != ReasonSide0Wins && match.reason != ReasonSide1Wins) return;
    // Reason 1 gives former = 0 and other = 1; the 2 added at the end makes it 3, side 0 losing.
    const int former = match.reason - 1;
    const int other = Other(former);
    const bool wasOver = (match.flags & ShotMatchOver) != 0;
    match.gamesWon[former] = static_cast<std::int16_t>(match.gamesWon[former] - 1);
    AddGame(other);
    if (match.gamesWon[other] >= match.raceLength) {
      match.flags = ShotMatchOver;
      if (playMode == PlayVsComputer) match.shooter = 0;
    } else if (wasOver) {
      // The taken-back win had ended the match: it goes on with the rack the
      // win already made, broken by the side whose turn it is to break.
      match.flags = playMode != PlayPractice ? (ShotBreak | ShotBallInHand | ShotBehindHeadString) : ShotBreak;
      match.shooter = static_cast<std::int8_t>(match.breaker ^ 1);
    }
    RecomputeMatchOver();
    match.reason = static_cast<std::uint8_t>(match.reason + 2);
    CallNotifyGameEvent(18);
  }
}

// Reason and winner are worked out while the turn is still with the resigning side; the turn moves
// last.
int ForfeitGame() {
  if (motionRunning || playMode == PlayPractice) return 0;
  match.score[0] = match.score[1] = 0;
  match.fouls[0] = match.fouls[1] = 0;
  match.verdict = VerdictGameEnded;
  match.reason = match.shooter == 0 ? ReasonSide0Resigns : ReasonSide1Resigns;
  AddGame(Other(Shooter()));
  CallDrawHud();
  CallNotifyGameEvent(23);
  if (gameType == GameEightBall) {
    match.shooter = static_cast<std::int8_t>(match.breaker ^ 1);
  } else {
    PassTurn();
  }
  return 1;
}

// Against the computer it is side 0 that concedes, even during the computer's turn. The winner is
// given exactly raceLength games, so later tests against the race find the match decided.
int ConcedeMatch() {
  int conceding = Shooter();
  if (playMode == PlayVsComputer) {
    conceding = 0;
    match.shooter = 0;
  }
  for (int s = 0; s < 2; ++s) {
    match.score[s] = 0;
    match.gamesWon[s] = 0;
    match.fouls[s] = 0;
  }
  match.gamesWon[Other(conceding)] = match.raceLength;
  match.verdict = VerdictMatchConceded;
  match.flags = ShotMatchOver;
  CallDrawHud();
  CallNotifyGameEvent(13);
  return 1;
}
