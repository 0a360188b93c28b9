/*
 * Turns the state the referee leaves in the shared match record into run-log lines, and answers
 * who won a game from that same record. For a finished shot, control runs from JudgeShotAndLog
 * into the referee, then to the verdict line, then to LogGameResult, which asks
 * GameWinnerOfVerdict for the side. Nothing is kept here between calls. The log functions read
 * match as it stands, so the verdict, reason, flags and game counts must be settled before the
 * result is logged.
 */
#include "game/play_log.h"

#include "game/run_log.h"
#include "simulation/match_state.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"

void LogCommand(int id) { LogLine("command").Int("id", id); }

void LogShotStart(bool callPending) {
  // The values are read from match at the moment of the call, so the shooter, speed and tip
  // offsets must already be stored there. With no call pending, calledEightPocket is not read, so
  // a pocket left from an earlier call does not reach the log.
  LogLine("shot")
      .Int("shooter", match.shooter)
      .Int("speed", match.shotSpeed)
      .Int("tipSide", match.tipSide)
      .Int("tipHeight", match.tipHeight)
      .Int("call", callPending ? calledEightPocket : -1);
}

// Works from the verdict, then the reason, then the game counts, and changes nothing, so it may be
// asked repeatedly until the next verdict is stored.
int GameWinnerOfVerdict() {
  // Every other verdict leaves the game undecided, whatever reason is stored beside it.
  if (match.verdict != VerdictGameEnded && match.verdict != VerdictMatchConceded) return -1;
  // Reasons that name a loser or a resigning side are turned round to the opponent:
  // ReasonSide1Resigns gives 0, ReasonSide0Loses gives 1. A concession passes through here too, so
  // a reason that names a side takes precedence over the game counts below.
  switch (match.reason) {
    case ReasonSide0Wins:
    case ReasonSide1Loses:
    case ReasonSide1Resigns: return 0;
    case ReasonSide0Loses:
    case ReasonSide0Resigns:
    case ReasonSide1Wins: return 1;
    // Any reason that names no side falls through to the count of games won. With counts of 3 and
    // 5 the answer is 1; equal counts give 0.
    default: break;
  }
  // A concession: the side given the race.
  return match.gamesWon[1] > match.gamesWon[0] ? 1 : 0;
}

// Writes up to two lines, game_over before match_over, both with the same winner.
void LogGameResult() {
  const int winner = GameWinnerOfVerdict();
  // A winner of -1 means play goes on, so the match flags are not even looked at.
  if (winner < 0) return;
  // A concession gets no game_over line, because it settles the match without finishing a game;
  // only match_over can follow it.
  if (match.verdict == VerdictGameEnded) LogLine("game_over").Int("winner", winner);
  // The end of a game and the end of the match are separate facts: the winner alone does not show
  // that the race is over, the flag does.
  if (!(match.flags & ShotMatchOver)) return;
  int games[2];
  // Straight pool is reported by points and the other games by games won, both under the key
  // "games", so a reader of the log must know the game type to interpret the pair.
  for (int s = 0; s < 2; ++s) games[s] = gameType == GameStraightPool ? match.score[s] : match.gamesWon[s];
  LogLine("match_over").Int("winner", winner).Ints("games", games, 2);
}

void JudgeShotAndLog() {
  // The referee comes first and runs whether or not a log is open, since everything below reads
  // the verdict it stores in match.
  JudgeShot();
  // This guard only saves the work of gathering the pocketed balls and the contact time; no game
  // state is changed inside it.
  if (RunLogActive()) {
    // One slot for each of the ball numbers 0 to 15, so count cannot run past the end even if
    // every ball dropped.
    int pocketed[16];
    int count = 0;
    // Going through 16 bits keeps one bit for each ball and fills the upper half with zeros, so a
    // signed mask with its top bit set is not extended into extra bits.
    const std::uint32_t mask = static_cast<std::uint16_t>(match.pocketedThisShot);
    // The balls are listed by rising number, not in the order they dropped. If the bits of balls 0
    // and 5 are set, the array starts 0, 5 and count is 2; with no ball down the list is empty.
    for (int n = 0; n < 16; ++n)
      if (mask & BallBit(n)) pocketed[count++] = n;
    // The time counts in units of 1/2^24 second, and the all-ones value marks a shot without a
    // first contact, logged as -1.
    const std::uint32_t t = shotRecord.firstHitTime;
    // Multiplying by 1000 and shifting right by 24 gives milliseconds, and adding 2^23 first
    // rounds to the nearest. For example, 8388608 is half a second and gives 500, while 25166 is
    // just over 1.5 ms and gives 2. The product needs 64 bits: in 32 it would wrap once t passed
    // 4294967, about a quarter of a second.
    const long long firstContactMs =
        t == 0xFFFFFFFFu ? -1 : static_cast<long long>((std::uint64_t{t} * 1000 + (1u << 23)) >> 24);
    LogLine("verdict")
        .Int("shooter", match.shooter)
        .Int("verdict", match.verdict)
        .Int("reason", match.reason)
        .Ints("pocketed", pocketed, static_cast<std::size_t>(count))
        .Int("firstContactMs", firstContactMs);
  }
  // Called after the verdict line so that the log keeps the order verdict, game_over, match_over.
  LogGameResult();
}
