// The path from the end of start-up to a running match and back: the front
// end (splash pictures, menu music, the main menu), one match session (the
// loading screen, the hall load, the game set-up, the play loop, the
// teardown), the hall loader and unloader, the per-match resets, and the
// movies. Everything runs on the window thread; the screens call
// RunMatchSession and PlayMovie.
#pragma once

#include <cstdint>

class Mp3Stream;

// How a match session starts (held in sessionKind while a match runs, 0
// between matches).
enum SessionKind : int {
  SessionNewMatch = 0,      // the set-up in matchSetup, applied by the hall load
  SessionContinue = 1,      // the set-up taken from the game in progress
  SessionResumeInPlace = 2, // a game whose state is already in place
  SessionResumeHeld = 3,    // the current career's match on hold
};

constexpr int kMovieCount = 8;

extern int sessionKind;
extern int roomIndex;
extern Mp3Stream* musicStream;

// The hall's name (0-5; any other index is hall 0).
const char* HallName(int hall);
// The movie's file name (0-7), or null.
const char* MovieFileName(int index);

// Called by WinMain after start-up; returns when the main menu ends.
void RunFrontEnd();
// Runs one match to its end: the loading screen, LoadRoom (hall = set-up word
// 9), the game-ball masks, the overlay, the play loop (RunPlaySession), the
// teardown, and the menu music again.
void RunMatchSession(int kind);
void LoadRoom(int hall);
// The game ball of the lowest-ball games for the referee and the computer
// (9-Ball, 6-Ball, 10-Ball); other games keep theirs.
void SetGameBallMasks();
void UnloadRoom();
void ResetSessionState();
void ResetCueSettings();
void ResetPlayView();
void ResetMatchFlags();
void PrepareResumedGame();
// Plays the movie of index 0-7 (any other index: nothing) over the menu
// music, which restarts afterwards. A file that does not open is skipped.
void PlayMovie(int index);

// The music: drops the stream (StopMusic), or drops it and starts "Garage.mp3"
// again; with muteFirst the engine's music mute is set first when the music
// preference is off.
void StopMusic();
void RestartMusic(bool muteFirst);

// Developer options: the computer's skill level applied after the hall load
// (0: the level the set-up gives), and what the front end does in place of
// the splash pictures and the main menu (null: the real front end).
extern int developerSkillLevel;
extern void (*developerFrontEnd)();
