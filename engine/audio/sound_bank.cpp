/*
 * Loads the effect bank into the audio engine and turns the simulation's play requests into engine
 * calls. An effect's position in the file becomes its engine index, which PlaySoundEffect passes
 * on unchanged, so the bank has to be loaded before other sounds are added to the same engine.
 * Without an engine, loading only sets the flag and playing does nothing.
 */
#include "engine/audio/sound_bank.h"

#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/io/archive_manager.h"
#include "engine/io/byte_stream.h"

namespace {

std::uint8_t ownLoadedFlag = 0;

bool ReadWord(ByteStream* stream, DWORD* value) {
  BYTE b[4];
  if (stream->Read(b, 4) != 4) return false;
  *value = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
           static_cast<DWORD>(b[3]) << 24;
  return true;
}

}  // namespace

std::uint8_t* effectsLoadedFlag = &ownLoadedFlag;

DWORD ReadSoundBank(ByteStream* stream, AudioEngine* engine) {
  if (!stream || !engine) return 0;
  const DWORD size = stream->Size();
  DWORD count;
  if (!ReadWord(stream, &count)) return 0;
  DWORD remaining = size >= 4 ? size - 4 : 0;
  // Every effect needs at least its size word.
  if (count > remaining / 4) count = remaining / 4;
  std::vector<BYTE> samples;
  DWORD added = 0;
  for (DWORD i = 0; i < count; ++i) {
    DWORD bytes;
    if (remaining < 4 || !ReadWord(stream, &bytes)) break;
    remaining -= 4;
    if (bytes > remaining) break;
    if (samples.size() < bytes) samples.resize(bytes);
    // A zero-sized effect skips the read but is still added, so the effects after it keep their
    // file numbers.
    if (bytes && stream->Read(samples.data(), bytes) != bytes) break;
    remaining -= bytes;
    engine->AddSound(samples.data(), bytes, 1, 8, kEffectRate, true);
    ++added;
  }
  return added;
}

void LoadSoundEffects() {
  *effectsLoadedFlag = 1;
  // The flag is already set, so code waiting for it goes on even when no bank can be opened.
  if (!archiveManager || !audioEngine) return;
  ByteStream* stream = archiveManager->Open(u"GameEffects.snd", u"UI", u"res.ark", 0x80000000u, 3);
  if (!stream) return;
  ReadSoundBank(stream, audioEngine);
  stream->Close();
  delete stream;
}

int EffectDelayFromClockUnits(int units) {
  if (units <= 0) return units;
  // One 4 ms unit is 0.96 of 1/240 s, hence 24/25, and the 12 rounds: 10 units give 252 / 25 = 10.
  // The 64-bit product keeps large delays from overflowing.
  return static_cast<int>((static_cast<std::int64_t>(units) * 24 + 12) / 25);
}

void PlaySoundEffect(const void*, const void*, int, int delay, int, std::int16_t index) {
  if (!audioEngine) return;
  audioEngine->PlaySound(index, EffectDelayFromClockUnits(delay));
}
