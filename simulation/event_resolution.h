// Resolution of the earliest events: one simulation step.
#pragma once

#include <cstdint>

#include "simulation/fixed_math.h"
#include "simulation/snapshot_ring.h"

extern std::uint8_t soundsMuted;     // set by the front end and the look-ahead
extern std::uint8_t lookAheadActive;

// One step, after FindNextEvents found at least one event.
void RunSimulationStep();

// After an impulse: sliding, or at rest / spinning in place when slow.
void ClassifyMotion(BallState* b);

// Rebound of a ball from a cushion or jaw with inward normal n (2.30) and
// bounce factor k (4.28); returns the impact value for the sound.
std::int32_t CushionRebound(BallState* b, const Vec3& n, std::int32_t k);

// Starts a new path segment for ball n from its state in the built snapshot.
void ReloadBall(int n);

struct SoundLevelResult {
  int effectClass;  // 0..2
  int delayPart;    // 0..63
};
SoundLevelResult SoundLevel(std::int32_t x);
std::int32_t SoundDelay();
void PlayStrikeSound(std::int32_t speed);
void PlayBallSound(std::int32_t impact);
void PlayCushionSound(std::int32_t impact);
void PlayPocketSound(std::int32_t speed);
