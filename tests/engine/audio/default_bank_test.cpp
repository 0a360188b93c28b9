#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/sound_bank.h"
#include "engine/io/archive_manager.h"
#include "game/sound_effects_hook.h"
#include "platform/files.h"
#include "simulation/sim_hooks.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tools/content/effect_synth.h"
#include "tools/content/snd_writer.h"

namespace {

int Peak(const std::vector<std::int8_t>& s) {
  int peak = 0;
  for (std::int8_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// Thirteen effects, the same bytes every time; within each kind of contact a
// harder hit is louder.
TEST(DefaultSoundBank, ThirteenEffectsLouderWithHarderHits) {
  const std::vector<SynthEffect> a = SynthesiseGameEffects();
  const std::vector<SynthEffect> b = SynthesiseGameEffects();
  ASSERT_EQ(a.size(), 13u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].name);
    EXPECT_EQ(a[i].samples, b[i].samples);
    EXPECT_GT(a[i].samples.size(), 0u);
    EXPECT_EQ(a[i].samples.size() % 2, 0u);
    EXPECT_GT(Peak(a[i].samples), 20);
  }
  for (int kind = 0; kind < 4; ++kind) {
    const int first = 1 + 3 * kind;
    EXPECT_LT(Peak(a[first].samples), Peak(a[first + 1].samples)) << a[first].name;
    EXPECT_LT(Peak(a[first + 1].samples), Peak(a[first + 2].samples)) << a[first + 1].name;
  }
}

// The shell's order at start-up: connect the hook, open the engine, load the
// bank from the generated content. The rack code's flag is set, and the
// simulation's sound calls reach the engine.
TEST_F(HeadlessAudioTest, GeneratedBankLoadsAndTheSimulationPlaysIt) {
  SetHostFolders(FELTMOOR_CONTENT_DIR, "");
  ResetSimulationHooks();
  effectsLoaded = 0;
  ConnectSoundEffects();
  ArchiveManager manager;
  manager.SetBaseFolder(ProgramFolder());
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0xFFFFFFFFu);
  archiveManager = &manager;
  audioEngine = &e;
  LoadSoundEffects();
  EXPECT_EQ(effectsLoaded, 1);
  const std::vector<SynthEffect> effects = SynthesiseGameEffects();
  ASSERT_EQ(e.soundCount, effects.size());
  for (std::size_t i = 0; i < effects.size(); ++i)
    EXPECT_EQ(e.sounds[i]->header.dwBufferLength, effects[i].samples.size() / 2 * 4) << effects[i].name;

  CallPlaySoundEffect(nullptr, nullptr, 0, 1, 256, 4);
  const DWORD frames = static_cast<DWORD>(effects[4].samples.size() / 2);
  EXPECT_EQ(HeadlessAudioPlay(100000), frames);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), 2u * frames);
  for (DWORD j = 0; j < frames; ++j) ASSERT_EQ(out[2 * j], effects[4].samples[2 * j] * 128) << j;

  archiveManager = nullptr;
  audioEngine = nullptr;
  ResetSimulationHooks();
  SetHostFolders("", "");
}

}  // namespace
