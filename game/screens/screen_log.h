// What the screens tell the run log: `screen` as each modal run has started
// (its rectangle and its direct children), `screen_end` with the result,
// `volume` at every engine volume change and `missing` for every font or
// picture that was asked for and not found.
#pragma once

class Dialog;

// Points the toolkit's, the audio engine's and the graphics device's hooks at
// the run log. Harmless while no log is open.
void InstallScreenLog();

// The `screen` line of a dialog.
void LogScreen(Dialog* dialog);

// The name the next `screen` line of this dialog carries when its class
// gives none (null: none).
void NameScreenForLog(const Dialog* dialog, const char* name);
