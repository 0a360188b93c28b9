// Running a screen of the front end modally, with its "screen" and
// "screen_end" lines in the run log. The screen must be created on
// graphicsDevice with inputSource as its event source.
#pragma once

class Dialog;

// Logs {id, name}, runs the dialog's modal loop, logs {id, result}; returns
// the result. name is the screen's class, e.g. "MainMenuScreen".
int RunScreen(Dialog* screen, int id, const char* name);
