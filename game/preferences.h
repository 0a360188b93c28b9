// The game's settings and remembered choices, and the keys bound to the play
// actions. Both are read from "fmPrefs.dat" at start-up and written back at
// shutdown and whenever a screen changes them.
//
// The file (138 bytes, little-endian): the 104 preference bytes as laid out
// below, a 4-byte reserved word, then the 30 key bindings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gapi_input.h"

constexpr std::uint16_t kPreferencesMarker = 0x55AB;
constexpr int kPreferencesBytes = 104;
constexpr int kKeyActionCount = 30;
constexpr int kPreferencesFileBytes = kPreferencesBytes + 4 + kKeyActionCount;
constexpr int kMaxSoundVolume = 10;
constexpr int kHallCount = 6;

// In memory exactly as in the file. Fields named "unused" are kept and saved
// but read by nothing; bytes not listed are zero in a fresh run.
struct Preferences {
  std::uint16_t marker;           // 0: kPreferencesMarker
  std::uint8_t unused2[7];        // 2-8: 128, 0, 50, 5, 2, 0, 0
  std::uint8_t musicOn;           // 9: cleared after every load
  std::uint8_t soundVolume;       // 10: 0-10; the engine volume per channel is volume x 6553 + 5
  std::uint8_t unused11;          // 11: 1
  std::uint8_t strokeFactor;      // 12: multiplies the speed of a stylus stroke
  std::uint8_t careerIndex;       // 13: the selected career
  std::uint8_t mapHall;           // 14: hall chosen on the career map
  std::uint8_t roomGraphics;      // 15: 0 "Disable", 1 "Enable"
  std::uint8_t inputSpeed;        // 16
  std::uint8_t showControls;      // 17: show the controls overview before the next career match
  std::uint8_t userView;          // 18: 0 "Last Distance", 1 "Standard Distance"
  std::uint8_t adversaryView;     // 19: 0 "Overhead", 1 "Downtable"
  std::uint8_t highestHall;       // 20: highest hall reached
  std::uint8_t quickPlayHeld;     // 21: a quick-play game is on hold
  std::uint8_t unused22[3];       // 22-24: 1, 2, 3
  std::uint8_t unused25;
  std::uint16_t unused26;         // 26: 50
  std::uint8_t unused28[3];       // 28-30: 1, 1, 0
  std::uint8_t unused31;
  std::uint32_t unused32;         // 32
  std::uint32_t renderMode;       // 36: bits 0-2 zero: frame buffer, else GDI (read at start-up)
  std::uint8_t unused40[64];
};
static_assert(sizeof(Preferences) == kPreferencesBytes);
static_assert(offsetof(Preferences, musicOn) == 9 && offsetof(Preferences, quickPlayHeld) == 21 &&
              offsetof(Preferences, unused26) == 26 && offsetof(Preferences, renderMode) == 36);

// The bindable play actions; entry i of KeyBindings holds action i's key.
enum KeyAction : int {
  KeyAimMode = 0,
  KeyMoveView = 1,
  KeyRotateView = 2,
  KeyMoveBall = 3,
  KeyPickBall = 4,
  KeyZipToEnd = 5,
  KeyInGameMenu = 6,
  KeyHelp = 7,
  KeyUp = 8,
  KeyDown = 9,
  KeyLeft = 10,
  KeyRight = 11,
  KeyZoomIn = 12,
  KeyZoomOut = 13,
  KeyReplayLabel = 14,
  KeyOverhead = 15,
  KeyStrokeCue = 16,
  KeyStrokeCueLabel = 17,
  KeyTipLeft = 18,
  KeyTipRight = 19,
  KeyTipUp = 20,
  KeyTipDown = 21,
  KeyAngleUp = 22,
  KeyAngleDown = 23,
  KeyTrackLinesLabel24 = 24,
  KeyTrackLinesLabel25 = 25,
  KeyReplay = 26,
  KeyReplayLabel27 = 27,
  KeyTrackingLines = 28,
  KeyShowControls = 29,
};

struct KeyBindings {
  std::uint8_t key[kKeyActionCount];  // virtual-key code per KeyAction
};
static_assert(sizeof(KeyBindings) == kKeyActionCount);

extern Preferences preferences;
extern KeyBindings keyBindings;
extern std::uint32_t preferencesReserved;  // the file's reserved word; 0 in a new file
// The handset's default key list, taken at load with its vkC code set to 0x72
// (Talk); the play states take the arrow keys from it.
extern GXKeyList defaultKeyList;

// Opens game input, takes the default key list, and reads "fmPrefs.dat" from
// the personal folder or, failing that, the program's folder. A missing file
// or one with the wrong marker gives the defaults, written at once to the
// personal folder; a good file cut short keeps what it holds over the defaults.
// The music byte is 0 afterwards; the volume and the hall bytes are held to
// their ranges.
void LoadPreferences();

// Writes the whole file into the personal folder. A failure is silent and
// leaves the file that was there.
void SavePreferences();

// Every field its default (unlisted bytes zero), then SetDefaultKeyBindings.
void SetDefaultPreferences();

// The default keys of entries 0-23 and 26-29; entries 24 and 25 keep theirs.
void SetDefaultKeyBindings();
