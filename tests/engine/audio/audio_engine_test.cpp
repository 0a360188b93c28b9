#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"
#include "tests/engine/audio/audio_fixture.h"

namespace {

constexpr DWORD kBuffer = 5 * 2304;  // one ring buffer for the pattern stream
constexpr DWORD kBufferFrames = kBuffer / 4;

using AudioEngineTest = HeadlessAudioTest;

std::vector<BYTE> Mono16(const std::vector<int>& values) {
  std::vector<BYTE> b;
  for (int v : values) {
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  }
  return b;
}

// Plays n ring buffers' worth of frames, refilling the ring after each as the
// shell's timer would.
void PlayBuffers(AudioEngine& e, int n) {
  for (int i = 0; i < n; ++i) {
    HeadlessAudioPlay(kBufferFrames);
    e.Mix();
  }
}

struct ConversionCase {
  DWORD rate, bits, channels;
};

// Output frame j takes source frame floor(j * in / out); a channel the source
// lacks repeats its last one; 8-bit samples are signed and scaled by 128.
TEST_F(AudioEngineTest, ConversionTakesTheSourceFrameUnderEachOutputFrame) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  const ConversionCase cases[] = {{44100, 8, 1}, {11025, 8, 1}, {32000, 16, 1}, {22050, 16, 1}, {8000, 16, 2},
                                  {44100, 16, 2}};
  std::vector<BYTE> source(1001);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i * 37 + (i >> 3));
  int index = 0;
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits, " << c.channels << " ch");
    ASSERT_EQ(e.AddSound(source.data(), static_cast<DWORD>(source.size()), c.channels, c.bits, c.rate, true), 0);
    const DWORD frameBytes = c.channels * c.bits / 8;
    const std::uint64_t sourceFrames = source.size() / frameBytes;
    std::vector<std::int16_t> expected;
    for (std::uint64_t j = 0; j * c.rate / 22050 < sourceFrames; ++j) {
      const std::uint64_t p = j * c.rate / 22050;
      for (DWORD ch = 0; ch < 2; ++ch) {
        const BYTE* at = &source[p * frameBytes + std::min<DWORD>(ch, c.channels - 1) * (c.bits / 8)];
        expected.push_back(c.bits == 8 ? static_cast<std::int16_t>(static_cast<std::int8_t>(at[0]) * 128)
                                       : static_cast<std::int16_t>(at[0] | at[1] << 8));
      }
    }
    const WAVEHDR& h = e.sounds[static_cast<std::size_t>(index)]->header;
    ASSERT_EQ(h.dwBufferLength, expected.size() * 2);
    EXPECT_EQ(h.dwUser, c.rate);
    EXPECT_TRUE(h.dwFlags & WHDR_PREPARED);
    EXPECT_EQ(0, std::memcmp(h.lpData, expected.data(), h.dwBufferLength));
    ++index;
  }
  // Already in the output format: copied unchanged.
  ASSERT_EQ(e.AddSound(source.data(), 1000, 2, 16, 22050, true), 0);
  EXPECT_EQ(e.sounds.back()->header.dwBufferLength, 1000u);
  EXPECT_EQ(0, std::memcmp(e.sounds.back()->header.lpData, source.data(), 1000));
  // Without a device the sound is still stored, under the next index.
  AudioEngine closed;
  EXPECT_EQ(closed.AddSound(source.data(), 8, 1, 8, 44100, true), 4);
  EXPECT_EQ(closed.soundCount, 1u);
}

// Start fills the ring (30 buffers) and hands two to the device; each buffer
// the device finishes is replaced by the next slot, and Mix tops the ring up.
TEST_F(AudioEngineTest, RingKeepsThirtyFilledAndTwoInTheDevice) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  EXPECT_EQ(s.registered, 1);
  EXPECT_EQ(s.outputDevice, e.device);
  EXPECT_EQ(e.bufferBytes, kBuffer);
  e.StartStream(&s);
  EXPECT_EQ(s.fills, 30);
  EXPECT_EQ(e.queuedCount, 2u);
  EXPECT_EQ(e.queuedBytes, 2 * kBuffer);
  EXPECT_EQ(e.filledAhead, 28u);
  EXPECT_EQ(e.fillSequence, 30u);

  HeadlessAudioPlay(kBufferFrames);
  EXPECT_EQ(e.queuedCount, 3u);
  EXPECT_EQ(e.filledAhead, 27u);
  e.Mix();
  EXPECT_EQ(s.fills, 33);
  EXPECT_EQ(e.filledAhead, 30u);

  PlayBuffers(e, 40);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), 41u * kBuffer / 2);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternStream::Pattern(2 * i)) << i;
  // Starting again while streaming changes nothing.
  e.Start();
  EXPECT_EQ(e.queuedCount, 43u);
}

// Without Mix the device still gets a slot every time: the two never filled
// play as they were made (silent), then slot 0 plays its old contents again.
TEST_F(AudioEngineTest, UnrefilledSlotsPlayTheirOldContents) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  e.Start();
  HeadlessAudioPlay(33 * kBufferFrames);
  const std::vector<BYTE>& out = HeadlessAudioCapture();
  ASSERT_EQ(out.size(), 33u * kBuffer);
  EXPECT_TRUE(std::all_of(out.begin() + 30 * kBuffer, out.begin() + 32 * kBuffer, [](BYTE b) { return b == 0; }));
  EXPECT_EQ(0, std::memcmp(&out[32 * kBuffer], &out[0], kBuffer));
  EXPECT_EQ(e.filledAhead, 0u);
}

// The shell's 21 ms timer on the virtual clock: the ring never runs dry, the
// device plays every frame from it, and its position follows the clock.
TEST_F(AudioEngineTest, TimerTicksOnTheVirtualClockKeepTheDeviceFed) {
  HeadlessAudioSetClockDriven(true);
  VirtualClockSetReadStep(0);
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  e.Start();
  const DWORD t0 = VirtualClockNow();
  for (int tick = 0; tick < 200; ++tick) {
    Sleep(21);
    if (e.streaming) e.Mix();
  }
  const std::uint64_t frames = static_cast<std::uint64_t>(VirtualClockNow() - t0) * 22050 / 1000;
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(e.device, &t, sizeof t), 0u);
  EXPECT_EQ(t.u.sample, frames);
  EXPECT_EQ(e.queuedCount, 2 + frames / kBufferFrames);
  EXPECT_EQ(e.filledAhead, 30u);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), frames * 2);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternStream::Pattern(2 * i)) << i;
}

// Stop waits for the two buffers in the device, 10 ms at a time, and gives up
// after 50 sleeps when no completion comes.
TEST_F(AudioEngineTest, StopDrainsTheDeviceOrGivesUpAfterFiftySleeps) {
  VirtualClockSetReadStep(0);
  for (bool driven : {false, true}) {
    SCOPED_TRACE(driven ? "device playing" : "device stalled");
    HeadlessAudioSetClockDriven(driven);
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    PatternStream s;
    ASSERT_EQ(e.RegisterStream(&s), 0);
    e.Start();
    const DWORD t0 = VirtualClockNow();
    e.StopStream(&s);
    // Playing: the two buffers (5,760 frames, 261.2 ms) are done after 27 sleeps.
    EXPECT_EQ(VirtualClockNow() - t0, driven ? 270u : 500u);
    EXPECT_EQ(e.streamMode, 0);
    EXPECT_EQ(e.streaming, 0);
    EXPECT_EQ(e.queuedCount, 0u);
    for (DWORD i = 0; i < kRingBuffers; ++i) EXPECT_FALSE(e.ring[i].dwFlags & WHDR_INQUEUE);
    // The ring stays and starts again.
    e.StartStream(&s);
    EXPECT_EQ(e.queuedCount, 2u);
    e.UnregisterStream(&s);
    EXPECT_EQ(e.sources[0], nullptr);
  }
}

struct Placement {
  const char* name;
  DWORD playedFirst;  // frames played before the request
  int delay;          // 1/240 s
  bool bankLike;      // 8-bit mono at 44,100 Hz, as the bank's effects are
};

// An effect asked for with a delay sounds that long after the play position,
// even inside the buffers the device holds (headless, the device may take
// nothing ahead of its position); whether it is mixed into filled buffers at
// once, waits for later ones, or both, it plays at its own speed without a gap.
TEST_F(AudioEngineTest, EffectsSoundAtTheirDelayAfterThePlayPosition) {
  const Placement cases[] = {
      {"no delay", 0, 0, false},
      {"shorter than the device holds", 0, 30, false},
      {"within the filled ring", 0, 120, false},
      {"after some play", 1000, 120, true},
      {"across the end of the filled ring", 0, 900, true},
      {"beyond the filled ring", 300, 1200, false},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessAudioClearCapture();
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    std::vector<std::int16_t> expected;  // the effect's frames as the output must carry them
    const int frames = 22050;
    if (c.bankLike) {
      std::vector<BYTE> bank(2 * frames);
      for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<BYTE>((i * 7) % 251 + 1);
      e.AddSound(bank.data(), static_cast<DWORD>(bank.size()), 1, 8, 44100, true);
      for (int j = 0; j < frames; ++j) expected.push_back(static_cast<std::int16_t>(static_cast<std::int8_t>(bank[2 * j]) * 128));
    } else {
      std::vector<int> mono;
      for (int j = 0; j < frames; ++j) mono.push_back(j % 5000 + 1);
      const std::vector<BYTE> b = Mono16(mono);
      e.AddSound(b.data(), static_cast<DWORD>(b.size()), 1, 16, 22050, true);
      for (int v : mono) expected.push_back(static_cast<std::int16_t>(v));
    }
    PatternStream s;
    ASSERT_EQ(e.RegisterStream(&s), 0);
    e.mute = 1;
    e.Start();
    EXPECT_EQ(s.fills, 0);
    HeadlessAudioPlay(c.playedFirst);
    ASSERT_EQ(e.PlaySound(0, c.delay), 0);
    const std::uint64_t d = static_cast<std::uint64_t>(22050) * static_cast<std::uint64_t>(c.delay) * 4 / 240;
    const std::uint64_t startByte = c.playedFirst * 4ull + (d & ~3ull);
    const std::uint64_t startFrame = startByte / 4;
    PlayBuffers(e, static_cast<int>((startFrame + frames) / kBufferFrames + 2));
    const std::vector<std::int16_t> out = Played();
    ASSERT_GE(out.size(), (startFrame + frames) * 2);
    std::size_t wrong = 0;
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
      const std::int16_t want = f >= startFrame && f < startFrame + frames ? expected[f - startFrame] : 0;
      if (out[2 * f] != want || out[2 * f + 1] != want) {
        if (wrong++ < 3) ADD_FAILURE() << "frame " << f << ": " << out[2 * f] << "/" << out[2 * f + 1] << ", want " << want;
      }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(e.voiceCount, 0u);
    EXPECT_EQ(s.fills, 0);  // muted: the stream is never asked
  }
}

// Each frame adds the sources one after another, saturating after each: the
// stream first, then effects mixed at once in the order asked for, then
// waiting effects in the order of the voice table.
TEST_F(AudioEngineTest, SumsSaturateInTurn) {
  struct Sum {
    std::vector<int> effects;
    int delay;
    std::int16_t want;
  };
  const Sum sums[] = {
      {{30000, 10000}, 0, 32767},          {{-30000, -10000}, 0, -32768},
      {{30000, 10000, -5000}, 0, 27767},   {{-5000, 30000, 10000}, 0, 32767},
      {{30000, 10000, -5000}, 1200, 27767}, {{-30000, -10000, 20000}, 1200, -12768},
      {std::vector<int>(130, 100), 1200, 13000},  // more waiting effects than the table first holds
  };
  for (const Sum& sum : sums) {
    SCOPED_TRACE(testing::Message() << sum.effects.size() << " effects, delay " << sum.delay);
    HeadlessAudioClearCapture();
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    for (int v : sum.effects) {
      const std::vector<BYTE> b = Mono16(std::vector<int>(100, v));
      e.AddSound(b.data(), static_cast<DWORD>(b.size()), 1, 16, 22050, true);
    }
    PatternStream s;
    ASSERT_EQ(e.RegisterStream(&s), 0);
    e.mute = 1;
    e.Start();
    for (std::size_t i = 0; i < sum.effects.size(); ++i) e.PlaySound(static_cast<int>(i), sum.delay);
    const std::uint64_t startFrame = 22050ull * sum.delay / 240;
    PlayBuffers(e, static_cast<int>(startFrame / kBufferFrames + 2));
    const std::vector<std::int16_t> out = Played();
    ASSERT_GT(out.size(), 2 * (startFrame + 100));
    for (std::uint64_t f = startFrame; f < startFrame + 100; ++f) {
      ASSERT_EQ(out[2 * f], sum.want) << f;
      ASSERT_EQ(out[2 * f + 1], sum.want) << f;
    }
    EXPECT_EQ(out[2 * (startFrame + 100)], 0);
  }
}

// Unmuted, an effect lands on top of the stream's own sound.
TEST_F(AudioEngineTest, EffectsAddToTheStream) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0x80008000u);
  const std::vector<BYTE> b = Mono16(std::vector<int>(500, 700));
  e.AddSound(b.data(), static_cast<DWORD>(b.size()), 1, 16, 22050, true);
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  e.Start();
  e.PlaySound(0, 0);
  PlayBuffers(e, 4);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), 4u * kBuffer / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t frame = i / 2;
    // The device's volume scales what is heard, not what is mixed.
    const int mixed = PatternStream::Pattern(2 * i) + (frame < 500 ? 700 : 0);
    ASSERT_EQ(out[i], static_cast<std::int16_t>(static_cast<std::int64_t>(mixed) * 0x8000 / 0xFFFF)) << i;
  }
}

// A stream started while an effect plays straight on the device leaves the
// effect to its end and follows it; effects mixed in afterwards still land
// where the ring's counters say.
TEST_F(AudioEngineTest, StartingAStreamLetsADirectEffectFinish) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0xFFFFFFFFu);
  std::vector<int> mono;
  for (int j = 0; j < 1000; ++j) mono.push_back(j - 500);
  const std::vector<BYTE> b = Mono16(mono);
  e.AddSound(b.data(), static_cast<DWORD>(b.size()), 1, 16, 22050, true);
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  EXPECT_EQ(e.PlaySound(0, 0), 0);
  EXPECT_EQ(HeadlessAudioPlay(300), 300u);
  e.StartStream(&s);
  EXPECT_EQ(e.queuedBytes, 1000 * 4 + 2 * kBuffer);
  PlayBuffers(e, 3);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), 2 * (300 + 3 * kBufferFrames));
  for (std::size_t j = 0; j < 1000; ++j) {
    ASSERT_EQ(out[2 * j], mono[j]) << j;
    ASSERT_EQ(out[2 * j + 1], mono[j]) << j;
  }
  for (std::size_t i = 2000; i < out.size(); ++i) ASSERT_EQ(out[i], PatternStream::Pattern(2 * (i - 2000))) << i;
  e.StopStream(&s);
  e.UnregisterStream(&s);
}

// Not streaming, an effect plays straight on the device; volume 0 silences the
// effects; indexes outside the loaded effects play nothing.
TEST_F(AudioEngineTest, DirectPlayVolumeAndIndexes) {
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  std::vector<int> mono;
  for (int j = 0; j < 300; ++j) mono.push_back(j * 10 - 1500);
  const std::vector<BYTE> b = Mono16(mono);
  e.AddSound(b.data(), static_cast<DWORD>(b.size()), 1, 16, 22050, true);

  EXPECT_EQ(e.PlaySound(0, 0), 0);  // volume 0 from construction
  EXPECT_EQ(HeadlessAudioPlay(1000), 0u);
  e.SetVolume(0xFFFFFFFFu);
  for (int index : {-1, 1, 32767}) EXPECT_EQ(e.PlaySound(index, 0), 0);
  EXPECT_EQ(HeadlessAudioPlay(1000), 0u);

  // Twice at once: the copy already queued is not queued again.
  EXPECT_EQ(e.PlaySound(0, 50), 0);
  EXPECT_EQ(e.PlaySound(0, 0), 0);
  EXPECT_EQ(HeadlessAudioPlay(1000), 300u);
  const std::vector<std::int16_t> out = Played();
  ASSERT_EQ(out.size(), 600u);
  for (int j = 0; j < 300; ++j) {
    EXPECT_EQ(out[2 * j], mono[static_cast<std::size_t>(j)]);
    EXPECT_EQ(out[2 * j + 1], mono[static_cast<std::size_t>(j)]);
  }
  EXPECT_TRUE(e.sounds[0]->header.dwFlags & WHDR_PREPARED);
  EXPECT_EQ(e.PlaySound(0, 0), 0);
  EXPECT_EQ(HeadlessAudioPlay(1000), 300u);

  // Volume 0 sets the device to the system volume saved at start-up.
  savedSystemVolume = 0x40004000;
  e.SetVolume(0);
  EXPECT_EQ(e.volume, 0u);
  EXPECT_EQ(e.GetVolume(), 0x40004000u);
  e.SetVolume(0x12345678);
  EXPECT_EQ(e.GetVolume(), 0x12345678u);
}

// No device that plays 22.05 kHz mono 8-bit, or no device at all: Open still
// succeeds and everything after it does nothing.
TEST_F(AudioEngineTest, WithoutADeviceNothingPlays) {
  for (int setup = 0; setup < 2; ++setup) {
    HeadlessAudioResetSetup();
    if (setup == 0) HeadlessAudioSetFormats(0xFFF & ~WAVE_FORMAT_2M08);
    else HeadlessAudioSetDeviceCount(0);
    AudioEngine e;
    EXPECT_EQ(e.Open(nullptr), 0);
    EXPECT_EQ(e.device, nullptr);
    EXPECT_EQ(e.deviceId, kNoDevice);
    e.SetVolume(0xFFFFFFFFu);
    EXPECT_EQ(e.PlaySound(0, 0), -1);
    PatternStream s;
    e.RegisterStream(&s);
    e.StartStream(&s);
    e.Mix();
    EXPECT_EQ(s.fills, 0);
    e.Stop();
  }
}

// The open's results, and the retry at 2 channels, 16 bits, 22,050 Hz after a
// refused format.
TEST_F(AudioEngineTest, OpenResults) {
  struct OpenCase {
    MMRESULT failure;
    int times;
    int want;
    bool open;
  };
  const OpenCase cases[] = {{WAVERR_BADFORMAT, 1, 0, true},      {WAVERR_BADFORMAT, -1, WAVERR_BADFORMAT, false},
                            {MMSYSERR_ALLOCATED, 1, 9, false},   {MMSYSERR_BADDEVICEID, 1, 10, false},
                            {MMSYSERR_NOMEM, 1, 9, false}};
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.failure);
    HeadlessAudioResetSetup();
    HeadlessAudioFailOpens(0, c.times, c.failure);
    AudioEngine e;
    EXPECT_EQ(e.Open(nullptr), c.want);
    EXPECT_EQ(e.device != nullptr, c.open);
  }
}

// A stream at another rate reopens the device at it; when that is refused the
// device falls back to 22,050 Hz, and when that is refused too the engine is
// left without a device.
TEST_F(AudioEngineTest, StreamsReopenTheDeviceAtTheirRate) {
  struct ReopenCase {
    int failures;  // opens at 44,100 Hz refused, then (2) the fallback too
    int want;
    DWORD rate;
  };
  const ReopenCase cases[] = {{0, 0, 44100}, {1, 0, 22050}, {2, WAVERR_BADFORMAT, 0}};
  for (const ReopenCase& c : cases) {
    SCOPED_TRACE(c.failures);
    HeadlessAudioResetSetup();
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    if (c.failures == 1) HeadlessAudioFailOpens(44100, 1, WAVERR_BADFORMAT);
    if (c.failures == 2) HeadlessAudioFailOpens(0, -1, WAVERR_BADFORMAT);
    PatternStream s(44100, 4608);
    PatternStream other;
    other.exclusive = 0;
    ASSERT_EQ(e.RegisterStream(&other), 0);
    EXPECT_EQ(e.RegisterStream(&s), c.want);
    EXPECT_EQ(s.registered, 1);
    EXPECT_EQ(s.outputDevice, e.device);
    if (c.rate == 0) {
      EXPECT_EQ(e.device, nullptr);
      EXPECT_EQ(e.sourceCount, 0u);
      EXPECT_EQ(e.PlaySound(0, 0), -1);
      continue;
    }
    EXPECT_EQ(e.rate, c.rate);
    EXPECT_EQ(HeadlessAudioCaptureFormat().nSamplesPerSec, c.rate);
    EXPECT_EQ(e.bufferBytes, 5u * 4608);
    EXPECT_EQ(e.sources[0], &s);
    EXPECT_EQ(e.sourceCount, 2u);
    // A second exclusive stream only learns the device.
    PatternStream second;
    EXPECT_EQ(e.RegisterStream(&second), 0);
    EXPECT_EQ(second.outputDevice, e.device);
    EXPECT_EQ(second.registered, 0);
    EXPECT_EQ(e.sources[0], &s);
    EXPECT_EQ(e.sourceCount, 2u);
    e.UnregisterStream(&other);
    EXPECT_EQ(e.sourceCount, 1u);
  }
  // A stream that gives no frame size is refused.
  HeadlessAudioResetSetup();
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  PatternStream empty(22050, 0);
  EXPECT_EQ(e.RegisterStream(&empty), -1);
  EXPECT_EQ(e.sources[0], nullptr);
  EXPECT_EQ(e.ring, nullptr);
}

}  // namespace
