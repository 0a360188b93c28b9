// Inside the wave output: the one device record and the calls the backends
// use to play from it. Not for the game.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/wave_out.h"

struct WaveOutDevice {
  bool open = false;
  WAVEFORMATEX format{};
  WaveOutProcFunction callback = nullptr;
  DWORD_PTR instance = 0;
  std::deque<WAVEHDR*> queue;      // written, not yet finished, in play order
  DWORD headOffset = 0;            // bytes of the first queued buffer already played
  std::uint64_t framesPlayed = 0;  // since the open or the last reset
  DWORD writeAheadFrames = 0;      // see WaveOutWriteAheadFrames
  // Headless: how far the virtual clock has driven the device.
  DWORD clockMark = 0;
  std::uint64_t clockMilliseconds = 0;
  std::uint64_t clockFrames = 0;
};

// A finished buffer still to be reported, with the callback it goes to.
struct WaveCompletion {
  HWAVEOUT device;
  WaveOutProcFunction callback;
  DWORD_PTR instance;
  WAVEHDR* header;
};

// Guards the device record. Never held while a callback runs.
std::mutex& WaveDeviceMutex();
WaveOutDevice& WaveDevice();

// Plays up to frames sample frames from the queue into out (null: played but
// not copied anywhere), applying the system volume, and stops early once a
// buffer has finished (it is marked done and appended to finished). Returns
// the frames taken from buffers. Call with the device mutex held.
DWORD WaveDevicePlay(WaveOutDevice& device, BYTE* out, DWORD frames, std::vector<WaveCompletion>* finished);

// Reports finished buffers to their callbacks, in order. Call with no lock held.
void WaveDeviceDeliver(const std::vector<WaveCompletion>& finished);

// Headless backend (platform/headless/wave_capture.cpp).
UINT HeadlessWaveDeviceCount();
DWORD HeadlessWaveFormats();
// Consulted at each open: a result other than 0 makes this open fail with it.
MMRESULT HeadlessWaveTakeOpenFailure(const WAVEFORMATEX& format);
void HeadlessWaveOpened(const WAVEFORMATEX& format);
void HeadlessWaveClosed();
// Called with the device mutex held for every stretch of audio played.
void HeadlessWaveCapture(const BYTE* bytes, DWORD count);

// SDL backend (platform/sdl/sdl_audio.cpp).
UINT SdlWaveDeviceCount();
MMRESULT SdlWaveOpen(const WAVEFORMATEX& format);
void SdlWaveClose();
