// Without an audio device the wave output reports none, refuses to open, and
// says so on standard error once, however often it is asked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/wave_out.h"

namespace {

[[noreturn]] void AskForSoundRepeatedly() {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SelectPlatformBackend(PlatformBackend::Sdl);
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = 22050;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = 44100;
  int wrong = 0;
  for (int i = 0; i < 3; ++i) {
    if (waveOutGetNumDevs() != 0) ++wrong;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, 0, &format, 0, 0, 0) == MMSYSERR_NOERROR) ++wrong;
  }
  std::exit(wrong);
}

TEST(NoAudioDevice, SaidOnceAndNothingOpens) {
  EXPECT_EXIT(AskForSoundRepeatedly(), testing::ExitedWithCode(0),
              "^feltmoor: no audio device[^\n]*; playing without sound\n$");
}

}  // namespace
