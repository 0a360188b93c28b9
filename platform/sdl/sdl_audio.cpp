// The wave output on a real audio device. SDL's audio thread plays from the
// device queue; finished buffers are reported from a thread of our own, so
// that the game's callback never runs on SDL's thread (which holds SDL's
// device lock) and may take the game's locks and write buffers freely.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/wave_out_core.h"

namespace {

struct Reporter {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::vector<WaveCompletion> pending;
  bool delivering = false;
  bool started = false;
};

Reporter& Reports() {
  static Reporter* reporter = new Reporter;  // lives until the process ends
  return *reporter;
}

SDL_AudioDeviceID sdlDevice = 0;
bool audioStarted = false;

void ReportLoop() {
  Reporter& r = Reports();
  std::unique_lock<std::mutex> lock(r.mutex);
  for (;;) {
    r.wake.wait(lock, [&] { return !r.pending.empty(); });
    std::vector<WaveCompletion> batch;
    batch.swap(r.pending);
    r.delivering = true;
    lock.unlock();
    WaveDeviceDeliver(batch);
    lock.lock();
    r.delivering = false;
    if (r.pending.empty()) r.idle.notify_all();
  }
}

void SDLCALL PlayCallback(void*, Uint8* stream, int length) {
  std::vector<WaveCompletion> finished;
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    WaveOutDevice& device = WaveDevice();
    const DWORD align = device.format.nBlockAlign ? device.format.nBlockAlign : 1;
    const DWORD frames = static_cast<DWORD>(length) / align;
    DWORD done = 0;
    if (device.open) {
      while (done < frames && !device.queue.empty())
        done += WaveDevicePlay(device, stream + static_cast<std::size_t>(done) * align, frames - done, &finished);
    }
    // A starved device plays silence.
    const Uint8 silence = device.format.wBitsPerSample == 8 ? 0x80 : 0;
    SDL_memset(stream + static_cast<std::size_t>(done) * align, silence,
               static_cast<std::size_t>(length) - static_cast<std::size_t>(done) * align);
  }
  if (!finished.empty()) {
    Reporter& r = Reports();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.pending.insert(r.pending.end(), finished.begin(), finished.end());
    r.wake.notify_one();
  }
}

// Said once per run: without a device the game goes on in silence.
// `why` is SDL's error where it has one to the point.
void ReportNoDevice(const char* why) {
  static std::once_flag once;
  std::call_once(once, [why] {
    const bool said = why && *why;
    std::fprintf(stderr, "feltmoor: no audio device%s%s%s; playing without sound\n", said ? " (" : "", said ? why : "",
                 said ? ")" : "");
  });
}

bool StartAudio() {
  static bool failed = false;
  if (audioStarted) return true;
  if (failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed = true;
    ReportNoDevice(SDL_GetError());
    return false;
  }
  audioStarted = true;
  return true;
}

// Once no device could be found or opened, the run stays silent: the
// system's audio library is not asked (and does not complain) again.
bool noDevice = false;

}  // namespace

UINT SdlWaveDeviceCount() {
  if (noDevice || !StartAudio()) return 0;
  if (SDL_GetNumAudioDevices(0) == 0) {  // -1: the driver cannot tell, so try it
    noDevice = true;
    ReportNoDevice(nullptr);
    return 0;
  }
  return 1;
}

MMRESULT SdlWaveOpen(const WAVEFORMATEX& format) {
  if (noDevice || !StartAudio()) return MMSYSERR_BADDEVICEID;
  Reporter& r = Reports();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.started) {
      r.started = true;
      std::thread(ReportLoop).detach();
    }
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.nSamplesPerSec);
  want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.nChannels);
  want.samples = 1024;
  want.callback = PlayCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (sdlDevice == 0) {
    noDevice = true;
    ReportNoDevice(SDL_GetError());
    return MMSYSERR_ALLOCATED;
  }
  {
    // The audio thread may take a whole buffer of SDL's at any moment: two of
    // them ahead of the position are safe from it.
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    WaveDevice().writeAheadFrames = 2u * have.samples;
  }
  SDL_PauseAudioDevice(sdlDevice, 0);
  return MMSYSERR_NOERROR;
}

void SdlWaveClose() {
  if (sdlDevice != 0) {
    SDL_CloseAudioDevice(sdlDevice);
    sdlDevice = 0;
  }
  // Buffers that finished before the close are still reported before the
  // close returns (bounded, so a callback stuck elsewhere cannot hang us).
  Reporter& r = Reports();
  std::unique_lock<std::mutex> lock(r.mutex);
  r.idle.wait_for(lock, std::chrono::seconds(2), [&] { return r.pending.empty() && !r.delivering; });
}
