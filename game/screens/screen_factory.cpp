/*
 * The two calls read the shared function table afresh each time, so an entry replaced at run time
 * takes effect with the next call.
 */
#include "game/screens/screen_factory.h"

#include "game/match_session.h"
#include "game/screens/career_select_screen.h"

ScreenFactory DefaultScreenFactory() { return ScreenFactory{RunCareerSelect, RunMatchSession, PlayMovie}; }

ScreenFactory screenFactory = DefaultScreenFactory();

void StartMatchSession(int sessionKind) {
  if (screenFactory.runMatchSession) screenFactory.runMatchSession(sessionKind);
}

void ShowMovie(int index) {
  if (screenFactory.playMovie) screenFactory.playMovie(index);
}
