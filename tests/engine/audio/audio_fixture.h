// Shared pieces of the audio tests: the headless wave output with the clock
// taken out (tests play exact numbers of frames), a stream that fills its
// buffers with a known pattern, and access to what the device played.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "platform/backend.h"
#include "platform/headless/wave_capture.h"

class HeadlessAudioTest : public ::testing::Test {
 protected:
  HeadlessAudioTest() {
    SelectPlatformBackend(PlatformBackend::Headless);
    HeadlessAudioResetSetup();
    HeadlessAudioSetClockDriven(false);
  }
  ~HeadlessAudioTest() override { HeadlessAudioResetSetup(); }
};

// Everything the device played, as 16-bit values.
inline std::vector<std::int16_t> Played() {
  const std::vector<BYTE>& bytes = HeadlessAudioCapture();
  std::vector<std::int16_t> v(bytes.size() / 2);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 2);
  return v;
}

// An exclusive stream whose value at stream byte offset b is Pattern(b).
class PatternStream : public AudioStream {
 public:
  explicit PatternStream(DWORD rate = 22050, DWORD frame = 2304) {
    sampleRate = rate;
    bitsPerSample = 16;
    frameBytes = frame;
    exclusive = 1;
  }
  static std::int16_t Pattern(std::uint64_t byteOffset) { return static_cast<std::int16_t>((byteOffset / 2) % 2000 - 1000); }
  int Fill(BYTE* buffer, int count, DWORD, DWORD) override {
    ++fills;
    for (int i = 0; i + 1 < count; i += 2) {
      std::int16_t v = Pattern(produced + static_cast<std::uint64_t>(i));
      std::memcpy(buffer + i, &v, 2);
    }
    produced += static_cast<std::uint64_t>(count);
    return 0;
  }
  int fills = 0;
  std::uint64_t produced = 0;
};
