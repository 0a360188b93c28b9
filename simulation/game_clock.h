// The game clock (4-ms units over the system tick count) and the random numbers
// used for racks, jitter and the computer opponent's noise.
#pragma once

#include <cstdint>

struct GameClock {
  std::uint32_t epoch;       // tick count (ms) when the clock was started
  std::uint32_t frameEpoch;  // tick count when the frame timer was last restarted
  std::uint8_t speedFactor;  // divisor of the frame timer, 1 << n
  std::uint8_t started;
  std::uint8_t paused;       // a mark only: the clock keeps running
};

extern GameClock gameClock;

constexpr std::int32_t kClockUnitTime = 67108;  // one 4-ms unit in 8.24 seconds

void StartGameClock();
std::uint32_t GameTime();       // 4-ms units since StartGameClock
void ResetFrameTimer();
std::uint32_t ScaledElapsed();  // 4-ms units since ResetFrameTimer, divided by speedFactor
void PauseGameClock();
void ResumeGameClock();
void SetClockSpeed(int n);      // speedFactor = 1 << n, n = 0..7

void SeedRandom();              // seeds from the tick count, discards two draws
int NextRandom();               // 0..32767

int ShotSpeedFactor();          // 1
int StrikeSpeedFactor();        // 1
void RackHook();                // called after the pause before a rack
