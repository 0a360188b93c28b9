// Fuzz target for the sound-effect bank reader: the input is read as a bank
// into an opened engine on the headless device, and every effect it added is
// played, straight on the device and mixed into a streaming ring.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_bank.h"
#include "engine/io/byte_stream.h"
#include "platform/backend.h"
#include "platform/headless/wave_capture.h"

namespace {

// The bank's bytes as a read-only stream.
class BankBytes : public ByteStream {
 public:
  BankBytes(const std::uint8_t* d, std::size_t n) : data(d), size(n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(n)) {}
  DWORD Read(void* buffer, DWORD count) override {
    const DWORD n = count < size - position ? count : size - position;
    if (n) std::memcpy(buffer, data + position, n);
    position += n;
    return n;
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG, DWORD) override { return position; }
  void Close() override {}
  DWORD Size() override { return size; }

 private:
  const std::uint8_t* data;
  DWORD size;
  DWORD position = 0;
};

// A silent exclusive stream, so the effects can be mixed into a ring.
class Silence : public AudioStream {
 public:
  Silence() {
    sampleRate = 22050;
    bitsPerSample = 16;
    frameBytes = 2304;
    exclusive = 1;
  }
  int Fill(BYTE* buffer, int count, DWORD, DWORD) override {
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SelectPlatformBackend(PlatformBackend::Headless);
  HeadlessAudioSetClockDriven(false);
  HeadlessAudioSetCaptureLimit(1 << 16);
  AudioEngine engine;
  engine.Open(nullptr);
  engine.SetVolume(0xFFFFFFFFu);
  BankBytes bank(data, size);
  const DWORD added = ReadSoundBank(&bank, &engine);
  if (added != engine.soundCount) __builtin_trap();
  for (DWORD i = 0; i < added && i < 16; ++i) engine.PlaySound(static_cast<int>(i), 0);
  HeadlessAudioPlay(4096);
  Silence stream;
  if (engine.RegisterStream(&stream) == 0) {
    engine.Start();
    for (DWORD i = 0; i < added && i < 16; ++i) engine.PlaySound(static_cast<int>(i), static_cast<int>(i * 97));
    HeadlessAudioPlay(4096);
    engine.Mix();
    engine.UnregisterStream(&stream);
  }
  HeadlessAudioClearCapture();
  return 0;
}
