#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/wave_out_core.h"
#include "tests/engine/audio/audio_fixture.h"

namespace {

using WaveOutTest = HeadlessAudioTest;

WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  f.cbSize = 18;
  return f;
}

std::vector<WAVEHDR*> finishedHeaders;
void Record(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR) {
  if (message == WOM_DONE) finishedHeaders.push_back(reinterpret_cast<WAVEHDR*>(header));
}

// The device's rules: prepared headers only, never one twice in the queue,
// no close while it plays; a reset hands every buffer back in order.
TEST_F(WaveOutTest, DeviceRules) {
  finishedHeaders.clear();
  HWAVEOUT h = nullptr;
  WAVEFORMATEX bad = Format(2, 24, 22050);
  EXPECT_EQ(waveOutOpen(&h, 0, &bad, 0, 0, 0), WAVERR_BADFORMAT);
  bad = Format(2, 16, 96000);
  EXPECT_EQ(waveOutOpen(&h, 0, &bad, 0, 0, 0), WAVERR_BADFORMAT);
  const WAVEFORMATEX f = Format(2, 16, 22050);
  EXPECT_EQ(waveOutOpen(&h, 1, &f, 0, 0, 0), MMSYSERR_BADDEVICEID);
  ASSERT_EQ(waveOutOpen(&h, 0, &f, reinterpret_cast<DWORD_PTR>(&Record), 0, CALLBACK_FUNCTION), 0u);
  HWAVEOUT second = nullptr;
  EXPECT_EQ(waveOutOpen(&second, 0, &f, 0, 0, 0), MMSYSERR_ALLOCATED);

  std::vector<char> data(400, 1);
  WAVEHDR a{}, b{}, c{};
  for (WAVEHDR* x : {&a, &b, &c}) {
    x->lpData = data.data();
    x->dwBufferLength = 400;
  }
  EXPECT_EQ(waveOutWrite(h, &a, sizeof a), WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutPrepareHeader(nullptr, &a, sizeof a), MMSYSERR_INVALHANDLE);
  for (WAVEHDR* x : {&a, &b, &c}) ASSERT_EQ(waveOutPrepareHeader(h, x, sizeof *x), 0u);
  ASSERT_EQ(waveOutWrite(h, &a, sizeof a), 0u);
  EXPECT_EQ(waveOutWrite(h, &a, sizeof a), WAVERR_STILLPLAYING);
  ASSERT_EQ(waveOutWrite(h, &b, sizeof b), 0u);
  ASSERT_EQ(waveOutWrite(h, &c, sizeof c), 0u);
  EXPECT_EQ(waveOutUnprepareHeader(h, &a, sizeof a), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);

  EXPECT_EQ(HeadlessAudioPlay(150), 150u);  // all of a, half of b
  ASSERT_EQ(finishedHeaders.size(), 1u);
  EXPECT_EQ(finishedHeaders[0], &a);
  EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_DONE);
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), 0u);
  EXPECT_EQ(t.u.sample, 150u);
  t.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), 0u);
  EXPECT_EQ(t.u.cb, 600u);
  t.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), 0u);
  EXPECT_EQ(t.wType, TIME_SAMPLES);

  ASSERT_EQ(waveOutReset(h), 0u);
  ASSERT_EQ(finishedHeaders.size(), 3u);
  EXPECT_EQ(finishedHeaders[1], &b);
  EXPECT_EQ(finishedHeaders[2], &c);
  t.wType = TIME_SAMPLES;
  waveOutGetPosition(h, &t, sizeof t);
  EXPECT_EQ(t.u.sample, 0u);
  EXPECT_EQ(HeadlessAudioPlay(100), 0u);  // nothing queued: silence, the position stands
  EXPECT_EQ(HeadlessAudioCapture().size(), 600u);
  for (WAVEHDR* x : {&a, &b, &c}) EXPECT_EQ(waveOutUnprepareHeader(h, x, sizeof *x), 0u);
  EXPECT_EQ(waveOutClose(h), 0u);
  EXPECT_EQ(waveOutWrite(h, &a, sizeof a), MMSYSERR_INVALHANDLE);
}

// The system volume scales each channel by its own 16-bit gain; the capture
// is written as a WAV file of the device's format.
TEST_F(WaveOutTest, VolumeAndWavCapture) {
  const WAVEFORMATEX f = Format(2, 8, 11025);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, 0, &f, 0, 0, 0), 0u);
  ASSERT_EQ(waveOutSetVolume(nullptr, 0x4000FFFFu), 0u);
  DWORD v = 0;
  waveOutGetVolume(nullptr, &v);
  EXPECT_EQ(v, 0x4000FFFFu);
  std::vector<char> data = {static_cast<char>(255), static_cast<char>(255), 0, 0, static_cast<char>(128), 100};
  WAVEHDR x{};
  x.lpData = data.data();
  x.dwBufferLength = static_cast<DWORD>(data.size());
  ASSERT_EQ(waveOutPrepareHeader(h, &x, sizeof x), 0u);
  ASSERT_EQ(waveOutWrite(h, &x, sizeof x), 0u);
  EXPECT_EQ(HeadlessAudioPlay(10), 3u);
  // Left full; right at 0x4000 / 0xFFFF, around the unsigned midpoint 128.
  const std::vector<BYTE> want = {255, static_cast<BYTE>(128 + 127 * 0x4000 / 0xFFFF), 0,
                                  static_cast<BYTE>(128 - 128 * 0x4000 / 0xFFFF), 128,
                                  static_cast<BYTE>(128 - 28 * 0x4000 / 0xFFFF)};
  EXPECT_EQ(HeadlessAudioCapture(), want);
  const std::string path = (std::filesystem::temp_directory_path() / "feltmoor_capture_test.wav").string();
  ASSERT_TRUE(HeadlessAudioWriteWav(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_EQ(wav.size(), 44u + 6);
  EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
  EXPECT_EQ(wav[4], 36 + 6);
  EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
  EXPECT_EQ(wav[22], 2);                    // channels
  EXPECT_EQ(wav[24] | wav[25] << 8, 11025);  // rate
  EXPECT_EQ(wav[34], 8);                    // bits
  EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
  EXPECT_EQ(0, std::memcmp(wav.data() + 44, want.data(), 6));
  waveOutClose(h);
  waveOutSetVolume(nullptr, 0xFFFFFFFFu);
}

// On a real audio device (SDL's dummy driver where there is no sound card)
// buffers finish on the device's own time and the engine keeps the ring going
// from the callback thread.
TEST(SdlWaveOut, RingStreamsOnTheDeviceThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SelectPlatformBackend(PlatformBackend::Sdl);
  AudioEngine e;
  e.Open(nullptr);
  if (!e.device) GTEST_SKIP() << "no SDL audio device";
  PatternStream s;
  ASSERT_EQ(e.RegisterStream(&s), 0);
  e.SetVolume(0xFFFFFFFFu);
  const std::vector<BYTE> effect(2000, 20);
  e.AddSound(effect.data(), 2000, 1, 8, 44100, true);
  // Not streaming: the effect plays straight on the device, again and again
  // while earlier plays finish on the device's thread.
  for (int i = 0; i < 20; ++i) {
    e.PlaySound(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    EXPECT_EQ(e.sounds[0]->header.dwFlags & (WHDR_INQUEUE | WHDR_DONE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
  }
  // Twice: the window losing and regaining activation stops and restarts it.
  for (int round = 0; round < 2; ++round) {
    e.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    DWORD queued = 0;
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(21));
      e.Mix();
      e.PlaySound(0, 10);
      EnterCriticalSection(&audioLock);
      queued = e.queuedCount;
      const DWORD ahead = e.filledAhead;
      LeaveCriticalSection(&audioLock);
      EXPECT_LE(ahead, 30u);
      if (queued >= 5) break;
    }
    EXPECT_GE(queued, 5u);
    e.Stop();
    EXPECT_EQ(e.streaming, 0);
    EXPECT_EQ(e.queuedCount, 0u);
  }
}

}  // namespace
