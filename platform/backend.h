// Which stand-in for the handset is running: a real SDL window, or the headless
// backend (virtual clock, scripted input, captured frames and audio).
#pragma once

enum class PlatformBackend { Sdl, Headless };

// Chosen once from FELTMOOR_BACKEND=sdl|headless; without it, sdl where a
// display is available, else headless. Any other value ends the program
// (one line, status 2).
PlatformBackend CurrentPlatformBackend();

// Tests and tools force a backend before anything else runs.
void SelectPlatformBackend(PlatformBackend backend);
