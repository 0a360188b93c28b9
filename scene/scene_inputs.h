// State the table scene reads that belongs to the shell, the play controller,
// the aim and tracking states and the roster. Each is defined here with a
// harmless default; the subsystems that own them write them.
#pragma once

#include <cstdint>

#include "simulation/play_settings.h"  // controlMode

class Font;
struct MeshModel;
struct RoomModel;
struct TableModel;

extern std::uint8_t appActive;          // the application has the screen
extern std::int32_t screenWidth;        // the display's size in frame pixels (176 x 220)
extern std::int32_t screenHeight;
extern Font* smallFont6;
extern Font* smallFont7;
extern std::uint8_t roomGraphicsOn;     // preference: draw the room
extern std::uint8_t trackingLinesShown; // the play controller shows tracking lines
extern std::uint8_t shotRunning;        // a shot is being played out
extern std::int32_t viewSide;           // 0 or 3: the rail section nearest the fixed view
extern std::uint8_t aimStroking;        // the aim state is stroking the cue

extern RoomModel* roomModel;
extern TableModel* tableModel;
extern MeshModel* cueStickModel;

// The display name (8-bit) of a roster row; the roster installs it. The
// default gives "Player 1" for the career player's row and "Opponent" else.
extern const char* (*rosterDisplayName)(std::uint16_t row);
