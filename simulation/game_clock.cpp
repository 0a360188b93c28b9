/*
 * Measures game time and frame time as unsigned differences from two stored tick counts, so a wrap
 * of the tick counter does not upset them, and wraps the C random generator.
 */
#include "simulation/game_clock.h"

#include "platform/clock.h"
#include "platform/runtime.h"

GameClock gameClock = {0, 0, 1, 0, 0};

void StartGameClock() {
  gameClock.epoch = gameClock.frameEpoch = GetTickCount();
  // A restart moves both epochs but keeps the chosen speed and the pause mark.
  if (!gameClock.started) {
    gameClock.speedFactor = 1;
    gameClock.started = 1;
    gameClock.paused = 0;
  }
}

std::uint32_t GameTime() { return (GetTickCount() - gameClock.epoch) / 4; }

void ResetFrameTimer() { gameClock.frameEpoch = GetTickCount(); }

std::uint32_t ScaledElapsed() {
  return (GetTickCount() - gameClock.frameEpoch) / (4u * gameClock.speedFactor);
}

void PauseGameClock() { gameClock.paused = 1; }
void ResumeGameClock() { gameClock.paused = 0; }

void SetClockSpeed(int n) {
  // Above 7 the shifted bit would leave the byte, and ScaledElapsed would divide by zero.
  if (n < 0 || n > 7) return;
  gameClock.speedFactor = static_cast<std::uint8_t>(1u << n);
}

void SeedRandom() {
  crt::srand(GetTickCount());
  crt::rand();
  crt::rand();
}

int NextRandom() { return crt::rand(); }

int ShotSpeedFactor() { return 1; }
int StrikeSpeedFactor() { return 1; }
void RackHook() {}
