// Running a screen of the front end modally, with its "screen" and
// "screen_end" lines in the run log. The screen must be created on
// graphicsDevice with inputSource as its event source.
#pragma once

class Dialog;

// Logs {id, name}, runs the dialog's modal loop, logs {id, result}; returns
// the result. name is the screen's class, e.g. "MainMenuScreen". When the
// dialog watch is installed (game/screens/screen_log.h), the modal loop
// writes those lines itself and RunScreen only runs the dialog.
int RunScreen(Dialog* screen, int id, const char* name);
