#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/sound_bank.h"
#include "engine/io/archive_manager.h"
#include "engine/io/archive_writer.h"
#include "engine/io/byte_stream.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/platform/host_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using SoundBankTest = HeadlessAudioTest;

class VectorStream : public ByteStream {
 public:
  explicit VectorStream(std::vector<BYTE> b) : bytes(std::move(b)) {}
  DWORD Read(void* buffer, DWORD count) override {
    const DWORD left = static_cast<DWORD>(bytes.size()) - position;
    const DWORD n = count < left ? count : left;
    if (n) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG, DWORD) override { return position; }
  void Close() override {}
  DWORD Size() override { return static_cast<DWORD>(bytes.size()); }

 private:
  std::vector<BYTE> bytes;
  DWORD position = 0;
};

void PutWord(std::vector<BYTE>& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

std::vector<BYTE> Bank(const std::vector<std::vector<BYTE>>& effects) {
  std::vector<BYTE> b;
  PutWord(b, static_cast<DWORD>(effects.size()));
  for (const auto& e : effects) {
    PutWord(b, static_cast<DWORD>(e.size()));
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

std::vector<BYTE> Ramp(std::size_t n, int seed) {
  std::vector<BYTE> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(seed + 13 * i);
  return v;
}

// Whole effects are added; reading stops at the first one the file does not
// hold whole, and a count larger than the file could hold stops there too.
TEST_F(SoundBankTest, ReaderAddsEveryWholeEffect) {
  const std::vector<BYTE> good = Bank({Ramp(8, 1), Ramp(301, 2), Ramp(2, 3)});
  std::vector<BYTE> hugeCount = Bank({Ramp(10, 4), Ramp(12, 5)});
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  std::vector<BYTE> hugeSize = Bank({Ramp(10, 4), Ramp(12, 5)});
  hugeSize[4 + 4 + 10 + 3] = 0x7F;
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    std::vector<DWORD> sizes;  // source sizes of the effects that must load
  };
  const Case cases[] = {
      {"three effects", good, {8, 301, 2}},
      {"no effects", Bank({}), {}},
      {"empty file", {}, {}},
      {"count cut short", {3, 0}, {}},
      {"cut inside the second effect", std::vector<BYTE>(good.begin(), good.begin() + 4 + 12 + 4 + 100), {8}},
      {"cut inside the second size", std::vector<BYTE>(good.begin(), good.begin() + 4 + 12 + 2), {8}},
      {"count larger than the file", hugeCount, {10, 12}},
      {"size larger than the file", hugeSize, {10}},
      {"an empty effect", Bank({{}, Ramp(4, 6)}), {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    VectorStream s(c.file);
    EXPECT_EQ(ReadSoundBank(&s, &e), c.sizes.size());
    ASSERT_EQ(e.soundCount, c.sizes.size());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      // 44,100 Hz mono into 22,050 Hz stereo: every second sample, as a frame.
      EXPECT_EQ(e.sounds[i]->header.dwBufferLength, (c.sizes[i] + 1) / 2 * 4) << i;
      EXPECT_EQ(e.sounds[i]->header.dwUser, 44100u);
    }
    LLVMFuzzerTestOneInput(c.file.data(), c.file.size());
  }
}

// The bank is found in the UI archive whatever the letter case of its name;
// without it nothing is added, the flag is still set and playing is harmless.
TEST_F(SoundBankTest, LoadsFromTheUiArchive) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "bank present" : "bank missing");
    ScratchFolders folders;
    std::vector<ArchiveMemberSource> members = {{"help.txt", {1, 2, 3}}};
    if (present) members.push_back({"gameeffects.snd", Bank({Ramp(100, 1), Ramp(50, 2)})});
    std::vector<BYTE> ark;
    std::string error;
    ASSERT_TRUE(BuildArchive(members, &ark, &error)) << error;
    folders.PutData("UI/res.ark", std::string(ark.begin(), ark.end()));
    ArchiveManager manager;
    manager.SetBaseFolder(ProgramFolder());
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    archiveManager = &manager;
    audioEngine = &e;
    std::uint8_t loaded = 0;
    effectsLoadedFlag = &loaded;
    LoadSoundEffects();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(e.soundCount, present ? 2u : 0u);
    for (int index = 0; index < 13; ++index) EXPECT_EQ(e.PlaySound(index, 0), 0);
    EXPECT_EQ(HeadlessAudioPlay(1000), present ? 75u : 0u);  // both effects, one after the other
    archiveManager = nullptr;
    audioEngine = nullptr;
  }
}

// The hook plays its index after its delay: the simulation's clock units
// (4 ms) become the engine's 1/240 s. Nothing else it is given matters.
TEST_F(SoundBankTest, HookPlaysTheIndexAtTheDelay) {
  const int units[][2] = {{0, 0}, {1, 1}, {25, 24}, {250, 240}, {1000, 960}, {-3, -3}};
  for (const auto& u : units) EXPECT_EQ(EffectDelayFromClockUnits(u[0]), u[1]) << u[0];

  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0xFFFFFFFFu);
  audioEngine = &e;
  VectorStream bank(Bank({Ramp(40, 1), Ramp(60, 9)}));
  ASSERT_EQ(ReadSoundBank(&bank, &e), 2u);
  const int dummy = 0;
  PlaySoundEffect(&dummy, &dummy, 12345, 7, 128, 1);
  PlaySoundEffect(nullptr, nullptr, 0, 7, 256, 1);  // still queued: not queued twice
  EXPECT_EQ(HeadlessAudioPlay(1000), 30u);
  const std::vector<BYTE>& direct = HeadlessAudioCapture();
  ASSERT_EQ(direct.size(), e.sounds[1]->header.dwBufferLength);
  EXPECT_EQ(0, std::memcmp(direct.data(), e.sounds[1]->header.lpData, direct.size()));

  // Streaming: 250 units (one second) later is 22,050 frames on.
  HeadlessAudioClearCapture();
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  e.mute = 1;
  e.Start();
  PlaySoundEffect(nullptr, nullptr, 0, 250, 256, 0);
  for (int i = 0; i < 12; ++i) {
    HeadlessAudioPlay(2880);
    e.Mix();
  }
  const std::vector<std::int16_t> out = Played();
  ASSERT_GT(out.size(), 2u * 22070);
  for (std::size_t f = 0; f < out.size() / 2; ++f) {
    const bool sounding = f >= 22050 && f < 22070;
    const std::int16_t want = sounding ? static_cast<std::int16_t>(static_cast<std::int8_t>(1 + 13 * 2 * (f - 22050)) * 128) : 0;
    ASSERT_EQ(out[2 * f], want) << f;
  }
  audioEngine = nullptr;
}

}  // namespace
