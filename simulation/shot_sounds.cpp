// Impact sounds, timed for the moment the display reaches the event.
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/physics_math.h"
#include "simulation/sim_hooks.h"
#include "simulation/snapshot_ring.h"

using namespace phys;

std::uint8_t soundsMuted = 0;
std::uint8_t lookAheadActive = 0;

namespace {

// Each base starts a group of three effects, one for each effectClass from 0 to 2: ball 1-3,
// strike 4-6, cushion 7-9, pocket 10-12.
constexpr int kBallEffect = 1;
constexpr int kStrikeEffect = 4;
constexpr int kCushionEffect = 7;
constexpr int kPocketEffect = 10;

bool Silent() { return soundsMuted || lookAheadActive; }

// The engine reads only the delay and the effect index.
void Play(int index, std::int32_t delay) {
  CallPlaySoundEffect(nullptr, nullptr, 0, delay, 256, static_cast<std::int16_t>(index));
}

}  // namespace

// Negative input counts as 0, and the level is capped at 65535. A harder hit gives a higher class
// and a smaller delayPart: 3000000 becomes level 23437, class 1 and delayPart 63 - 22 = 41.
SoundLevelResult SoundLevel(std::int32_t x) {
  u32 level = static_cast<u32>(x < 0 ? 0 : x) >> 7;
  if (level > 65535) level = 65535;
  SoundLevelResult r;
  r.delayPart = static_cast<int>((~level >> 10) & 63);
  const u32 raw = (level >> 8) >> 6;
  r.effectClass = raw == 0 ? 0 : (raw <= 2 ? 1 : 2);
  return r;
}

// Reads the time of the slot being built, so it has to run before AdvanceSnapshotRing. One second
// in 8.24 gives 250 units; an event at 0.5 s with 100 units elapsed gives 125 - 100 = 25. An event
// already due gets 1.
std::int32_t SoundDelay() {
  const u32 eventUnits = static_cast<u32>((static_cast<u64>(snapshotTimes[nextSlot]) * 64000u) >> 32);
  const i64 delay = static_cast<i64>(eventUnits) - static_cast<i64>(ScaledElapsed());
  return delay < 1 ? 1 : static_cast<i32>(delay);
}

void PlayStrikeSound(std::int32_t speed) {
  if (Silent()) return;
  Play(kStrikeEffect + SoundLevel(speed).effectClass, 1);
}

void PlayBallSound(std::int32_t impact) {
  if (Silent()) return;
  Play(kBallEffect + SoundLevel(impact).effectClass, SoundDelay());
}

void PlayCushionSound(std::int32_t impact) {
  if (Silent()) return;
  Play(kCushionEffect + SoundLevel(impact).effectClass, SoundDelay());
}

void PlayPocketSound(std::int32_t speed) {
  if (Silent()) return;
  const SoundLevelResult l = SoundLevel(speed);
  // Adds 1 to 32 units, fewer for a faster ball: a delayPart of 41 adds 21.
  Play(kPocketEffect + l.effectClass, SoundDelay() + l.delayPart / 2 + 1);
}
