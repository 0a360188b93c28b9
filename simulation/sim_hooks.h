// The simulation's few calls out of itself, and the flags other subsystems own
// but the simulation reads or sets.
//
// Each hook is a function pointer with a do-nothing default. The audio engine,
// the table scene and the shell install their functions at start-up; tests
// install recorders.
#pragma once

#include <cstdint>

struct SimulationHooks {
  // The sound hook: (first record, second record, level, delay, volume, index).
  // Only the delay (4-ms clock units) and the effect index are used by the engine.
  void (*playSoundEffect)(const void* first, const void* second, int level, int delay, int volume,
                          std::int16_t index);
  void (*drawHud)();              // redraw the in-game overlay
  void (*renderFrame)();          // draw one play-view frame
  void (*installSectionPlanes)(); // rebuild the scene's table-section planes
  void (*notifyGameEvent)(int event);
};

extern SimulationHooks simulationHooks;

// Puts every hook back to its do-nothing default.
void ResetSimulationHooks();

// Calls through the hooks. The real functions keep their own names
// (PlaySoundEffect, DrawHud, RenderFrame, InstallSectionPlanes, NotifyGameEvent)
// in the subsystems that own them.
inline void CallPlaySoundEffect(const void* first, const void* second, int level, int delay, int volume,
                            std::int16_t index) {
  simulationHooks.playSoundEffect(first, second, level, delay, volume, index);
}
inline void CallDrawHud() { simulationHooks.drawHud(); }
inline void CallRenderFrame() { simulationHooks.renderFrame(); }
inline void CallInstallSectionPlanes() { simulationHooks.installSectionPlanes(); }
inline void CallNotifyGameEvent(int event) { simulationHooks.notifyGameEvent(event); }

// Owned by the sound-effect bank: 0 until the bank is loaded.
extern std::uint8_t effectsLoaded;
// Owned by the frame composer: a full redraw of the play view is requested.
extern std::uint8_t fullRedrawPending;
