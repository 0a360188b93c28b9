// The run-log lines of play: each executed command, each shot's start, the
// referee's verdict on it, and the ends of games and of the match.
#pragma once

void LogCommand(int id);
// `shot` {shooter, speed, tipSide, tipHeight, call}: call is the pocket
// called for the 8-ball when a call was pending, else -1.
void LogShotStart(bool callPending);
// The referee judges the finished shot; `verdict`, then `game_over` when the
// verdict ended a game and `match_over` when it decided the match.
void JudgeShotAndLog();
// `game_over` and `match_over` for the match record as a verdict, a resign or
// a concession left it.
void LogGameResult();
// The side that won the game the last verdict ended, or -1.
int GameWinnerOfVerdict();
