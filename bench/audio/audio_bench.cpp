// What a second of output costs the audio engine: the ring refilled from a
// stream (or silence, as in play with the music muted) with a number of bank
// effects sounding at once, and the device playing it on the headless backend.
// Frames processed are counted, so the rate reads as output frames per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "platform/backend.h"
#include "platform/headless/wave_capture.h"

namespace {

class ToneStream : public AudioStream {
 public:
  ToneStream() {
    sampleRate = 22050;
    bitsPerSample = 16;
    frameBytes = 2304;
    exclusive = 1;
  }
  int Fill(BYTE* buffer, int count, DWORD, DWORD) override {
    for (int i = 0; i + 1 < count; i += 2) {
      const std::int16_t v = static_cast<std::int16_t>((phase++ % 100) * 300 - 15000);
      std::memcpy(buffer + i, &v, 2);
    }
    return 0;
  }
  unsigned phase = 0;
};

// Args: effects sounding at once, stream muted (1) or playing (0).
void BM_MixOneSecond(benchmark::State& state) {
  SelectPlatformBackend(PlatformBackend::Headless);
  HeadlessAudioSetClockDriven(false);
  HeadlessAudioSetCaptureLimit(0);
  const int effects = static_cast<int>(state.range(0));
  AudioEngine e;
  e.Open(nullptr);
  e.SetVolume(0xFFFFFFFFu);
  // A bank-like effect: four seconds of 8-bit mono at 44,100 Hz.
  std::vector<BYTE> bank(4 * 44100);
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<BYTE>(i * 31);
  e.AddSound(bank.data(), static_cast<DWORD>(bank.size()), 1, 8, 44100, true);
  ToneStream stream;
  e.RegisterStream(&stream);
  e.mute = static_cast<BYTE>(state.range(1));
  e.Start();
  const DWORD bufferFrames = e.bufferBytes / 4;
  std::int64_t frames = 0;
  int second = 0;
  for (auto _ : state) {
    // Keep the wanted number of effects going: each lasts about four seconds.
    if (second++ % 4 == 0)
      for (int i = 0; i < effects; ++i) e.PlaySound(0, 240 * 4 + i);
    for (DWORD done = 0; done < 22050; done += bufferFrames) {
      HeadlessAudioPlay(bufferFrames);
      e.Mix();
    }
    frames += 22050;
  }
  state.SetItemsProcessed(frames);
  state.counters["voices"] = static_cast<double>(e.voiceCount);
}
BENCHMARK(BM_MixOneSecond)->ArgsProduct({{0, 1, 4, 16, 64}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
