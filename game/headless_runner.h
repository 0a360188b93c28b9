// The headless runner: a script of input and checks played against the
// virtual clock, for tests and for anyone who wants to drive the game without
// a window. One step a line, `#` comments and blank lines skipped:
//
//   T ACTION ARGS     T in virtual milliseconds since the start, never decreasing
//
//   key NAME          pressed, released 1 ms later
//   down NAME / up NAME
//   hold NAME MS      released MS later
//   tap X Y           a point of the 220 x 176 landscape screen
//   frame FILE.png    the screen as the player sees it, into the frames folder
//   quit-check        ends the run with 5 unless the game has quit
//   close             the system closes the window
//   deactivate        the system takes the screen (fills the panel with 0xF81F,
//                     then WM_ACTIVATE inactive and WM_KILLFOCUS); key and
//                     stylus steps are dropped until `activate`
//   activate          WM_ACTIVATE active, WM_SETFOCUS
//
// NAMEs: soft1 soft2 talk end home back action up down left right 0-9 star pound.
// When the script is used up and the game still runs, Back is pressed every
// 500 ms up to 40 times, then Home; still running 500 ms later: exit 3. The
// run ends with 4 when the virtual clock reaches the time limit.
#pragma once

#include <string>

#include "platform/types.h"

constexpr DWORD kDefaultRunLimitMs = 3600000;

// Exit codes of a run that did not end by the game's own quit (0) or by a
// refused command line or script (2).
constexpr int kExitStillRunning = 3;
constexpr int kExitTimeLimit = 4;
constexpr int kExitQuitCheck = 5;

// Reads and checks the script; on a fault, *error is one line naming the file
// and line, and nothing is scheduled.
bool LoadRunnerScript(const std::string& path, std::string* error);
// True when a loaded script captures frames (it then needs a frames folder).
bool RunnerScriptCapturesFrames();
// Hands the loaded steps, the Back/Home tail and the time limit to the
// headless backend's script. Frames are written into framesDir.
void StartHeadlessRunner(const std::string& framesDir, DWORD limitMs);
// The key name's virtual-key code, or 0.
UINT RunnerKeyCode(const std::string& name);
// Writes the panel as the player sees it (220 x 176, upright) as a PNG.
bool WriteScreenPng(const std::string& path);
