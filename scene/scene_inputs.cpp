// Defaults of the state the table scene reads from other subsystems.
#include "scene/scene_inputs.h"

// Gives the scene's shared globals their start values; fonts and models begin as null, so readers
// must allow for that until an owner sets them.
std::uint8_t appActive = 1;
std::int32_t screenWidth = 176;
std::int32_t screenHeight = 220;
Font* smallFont6 = nullptr;
Font* smallFont7 = nullptr;
std::uint8_t roomGraphicsOn = 1;
std::uint8_t trackingLinesShown = 0;
std::uint8_t shotRunning = 0;
std::int32_t viewSide = 0;
std::uint8_t aimStroking = 0;
RoomModel* roomModel = nullptr;
TableModel* tableModel = nullptr;
MeshModel* cueStickModel = nullptr;

namespace {
const char* DefaultName(std::uint16_t row) { return row == 160 ? "Player 1" : "Opponent"; }
}  // namespace

// Starts with a real function, so names can be asked for before one is installed.
const char* (*rosterDisplayName)(std::uint16_t row) = DefaultName;
