/*
 * Turns the choices held in matchSetup into the globals a new match starts from. ApplyMatchSetup
 * first settles who plays and how strong the computer is, then the game type, because the type
 * decides where the spots go in the match record. Only after the record and view values are filled
 * does it save the table state and the preferences, so both saves follow the complete setup.
 */
#include "game/apply_match_setup.h"

#include "game/career_rules.h"
#include "game/preferences.h"
#include "simulation/computer_skill.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/racks.h"
#include "simulation/shot_record.h"

namespace {
constexpr int kRampingStartSkill = 8;
constexpr std::int32_t kPlayViewDistance = -34 * 65536;
constexpr std::int32_t kPlayViewHeight = 2304;
}  // namespace

int GameTypeForChoice(int gameChoice) {
  static const std::int16_t types[] = {GameSixBall, GameEightBall, GameNineBall,
                                       GameTenBall, GameRotation, GameStraightPool};
  return gameChoice >= 0 && gameChoice < 6 ? types[gameChoice] : -1;
}

void ApplyMatchSetup() {
  MatchSetup& s = matchSetup;
  switch (s.opponentKind) {
    case OpponentNone:
      playMode = PlayPractice;
      rampingOpponent = 0;
      break;
    case OpponentComputer:
      playMode = PlayVsComputer;
      // The roster row gives the strength, and OpponentSkillLevel lowers it on the easier
      // difficulties while a career is being played.
      skillLevel = static_cast<std::int16_t>(OpponentSkillLevel(s.opponentRow));
      rampingOpponent = 0;
      break;
    case OpponentHuman:
      playMode = PlayTwoPlayers;
      rampingOpponent = 0;
      break;
    case OpponentRamping:
      playMode = PlayVsComputer;
      skillLevel = kRampingStartSkill;
      rampingOpponent = 1;
      break;
    default: break;
  }

  const int type = GameTypeForChoice(s.gameChoice);
  // A choice outside 0 to 5 leaves the previous gameType in force, and the next line copies
  // whichever type holds back into the setup.
  if (type >= 0) gameType = static_cast<std::int16_t>(type);
  s.gameType = static_cast<std::uint16_t>(gameType);

  match.raceLength = static_cast<std::int16_t>(s.raceLength);
  // Straight Pool counts points, so spots are a head start in score; elsewhere they count as games
  // already won. With a race of 5 and a player spot of 2, three more games reach the race.
  if (gameType == GameStraightPool) {
    match.score[0] = static_cast<std::int16_t>(s.playerSpot);
    match.score[1] = static_cast<std::int16_t>(s.opponentSpot);
    match.gamesWon[0] = 0;
    match.gamesWon[1] = 0;
  } else {
    match.score[0] = 0;
    match.score[1] = 0;
    match.gamesWon[0] = static_cast<std::int16_t>(s.playerSpot);
    match.gamesWon[1] = static_cast<std::int16_t>(s.opponentSpot);
  }
  match.pointsToWin = static_cast<std::int16_t>(s.pointsToWin);
  match.fouls[0] = 0;
  match.fouls[1] = 0;
  match.pocketedThisShot = 0;
  match.shooter = 0;
  match.verdict = VerdictNone;
  match.reason = 0;
  match.groupOwner = 0;

  playViewValues[0] = kPlayViewDistance;
  playViewValues[1] = kPlayViewDistance;
  playViewValues[2] = kPlayViewHeight;
  playViewValues[3] = kPlayViewHeight;

  SaveTableState();
  SavePreferences();
}
