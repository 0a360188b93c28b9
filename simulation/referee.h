// The referee: judges every finished shot by the rules of the game being
// played (Straight Pool, 8-Ball, 9-Ball, 6-Ball, 10-Ball, Rotation), keeps the
// scores, fouls and games won in `match`, decides who shoots next and with what
// ball in hand, and carries out the pause menu's Miscall, Resign and Quit.
#pragma once

#include <cstdint>

#include "simulation/computer_skill.h"
#include "simulation/shot_candidate.h"

// The computer's chosen candidate, copied when its shot is launched; its call
// (kind, pocket, object ball, second ball) is what the referee checks.
extern ShotCandidate computerCall;
// With the ramping opponent every shooter's call is checked. The computer's
// comes from computerCall; side 0's is recorded here by the call-pocket
// state. While it holds no call (kind ShotNoCall) side 0's shots count as called.
extern ShotCandidate playerCall;

// The ramping opponent's skill never rises beyond the highest level.
constexpr int kRampingSkillLimit = kMaxSkillLevel;
// The skill level for the computer's next turn with the ramping opponent.
int RampedSkillLevel(int level);

void BeginShotJudgement();
void JudgeShot();
// Pause menu "Miscall": a miscall claim against the last shot.
void ApplyShotOutcome();
// Pause menu "Resign": 1, or 0 when refused (balls moving, practice).
int ForfeitGame();
// Pause menu "Quit Match": always 1.
int ConcedeMatch();
// 1 when 8-Ball groups are assigned and no ball of the shooter's group is on the table.
int IsGroupCleared();
void TallyPocketedBalls();

// Parts of the judgement, exposed for the computer opponent and tests.
void CountRailContacts();
int ComputerCallValid();
int GroupClearedBeforeShot();
int EightBallCallValid();
void CheckEightBallContact();
void UndoMiscalledShot();
void CountFoul();
void JudgeStraightPool();
void JudgeEightBall();
void JudgeLowestBallGame();
void JudgeRotation();
