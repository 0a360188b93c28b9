// Running a screen of the front end modally. The run log's "screen" line
// (once the screen has started: its rectangle and its controls) and its
// "screen_end" line come from the screen log's watch (game/screens/screen_log.h)
// for every dialog; this only names a screen whose class gives no name.
#pragma once

class Dialog;

// Runs the dialog's modal loop and returns its result; name (the screen's
// class, e.g. "MainMenuScreen") stands in the log when the dialog does not
// name itself. id is the dialog's own id (the log reads it from the dialog).
int RunScreen(Dialog* screen, int id, const char* name);
