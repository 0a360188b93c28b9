// Where the menus reach what lies beyond them: the career screens, the match
// loop and the movies. Each entry has a default; a later screen, or a test
// that fakes the match loop and the movies, puts its own function in place.
#pragma once

class GraphicsDevice;
class InputEventSource;

struct ScreenFactory {
  // Career Play from the main menu; returns the screen's result.
  int (*runCareerPlay)(GraphicsDevice* device, InputEventSource* source);
  // Plays a match from matchSetup (session kind 0: a new one).
  void (*runMatchSession)(int sessionKind);
  // Plays one of the game's movies (0-7).
  void (*playMovie)(int index);
};

extern ScreenFactory screenFactory;

// Plays a match (session kind as RunMatchSession takes it) or a movie through
// the factory; nothing when the factory has none.
void StartMatchSession(int sessionKind);
void ShowMovie(int index);
// The defaults: career select and the program's match loop and movies.
ScreenFactory DefaultScreenFactory();
