// Turning the set-up of a new match into the game state.
#pragma once

#include <cstdint>

// The GameType of a menu choice (6-Ball, 8-Ball, 9-Ball, 10-Ball, Rotation,
// Straight Pool), or -1 for a value that names none.
int GameTypeForChoice(int gameChoice);

// Sets the play mode, the computer's skill and the game type from matchSetup
// (writing the game type into its word 2), starts the match record, sets the
// play-view values, saves the undo point and the preferences.
void ApplyMatchSetup();
