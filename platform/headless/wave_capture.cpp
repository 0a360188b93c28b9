/*
 * Plays the wave device against virtual time and collects the sound in one capture buffer.
 * HeadlessAudioRun turns elapsed milliseconds into frames and gives them to PlayFrames, which
 * plays under WaveDeviceMutex and reports finished buffers after releasing it. HeadlessWaveCapture
 * appends the bytes it is given, and HeadlessAudioRun fills gaps with silence. The set-up, the
 * failure plan and the capture share one HeadlessSetup.
 */
#include "platform/headless/wave_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/headless/virtual_clock.h"
#include "platform/wave_out_core.h"

namespace {

struct HeadlessSetup {
  UINT deviceCount = 1;
  DWORD formats = 0xFFF;
  DWORD failRate = 0;
  int failCount = 0;
  MMRESULT failResult = MMSYSERR_NOERROR;
  int opens = 0;
  bool clockDriven = true;
  std::vector<BYTE> capture;
  WAVEFORMATEX captureFormat{};
  std::size_t captureLimit = 64u << 20;
  bool exitHookInstalled = false;
};

// Never destroyed, so WriteWavAtExit can still read the capture while static objects are being
// torn down.
HeadlessSetup& Setup() {
  static HeadlessSetup* setup = new HeadlessSetup;  // lives until the process ends
  return *setup;
}

// Guards against playing again from inside a callback of this thread.
thread_local bool playing = false;

// Writes the least significant byte first, as RIFF needs: 0x1234 in two bytes becomes 34 12.
void PutWord(std::vector<BYTE>& out, DWORD value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

bool WriteWavFile(const std::string& path, const std::vector<BYTE>& data, const WAVEFORMATEX& f) {
  std::vector<BYTE> head;
  const DWORD dataBytes = static_cast<DWORD>(data.size());
  head.insert(head.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header make 36.
  PutWord(head, 36 + dataBytes, 4);
  head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutWord(head, 16, 4);
  PutWord(head, WAVE_FORMAT_PCM, 2);
  PutWord(head, f.nChannels, 2);
  PutWord(head, f.nSamplesPerSec, 4);
  PutWord(head, f.nSamplesPerSec * f.nBlockAlign, 4);
  PutWord(head, f.nBlockAlign, 2);
  PutWord(head, f.wBitsPerSample, 2);
  head.insert(head.end(), {'d', 'a', 't', 'a'});
  PutWord(head, dataBytes, 4);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
            std::fwrite(data.data(), 1, data.size(), file) == data.size();
  return std::fclose(file) == 0 && ok;
}

void WriteWavFromEnvironment() {
  const char* path = std::getenv("FELTMOOR_AUDIO_WAV");
  if (!path || !*path || Setup().captureFormat.nBlockAlign == 0) return;
  WriteWavFile(path, Setup().capture, Setup().captureFormat);
}

void WriteWavAtExit() {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  WriteWavFromEnvironment();
}

// Plays up to frames frames, reporting each finished buffer before playing on
// so that its callback can queue the next one in time.
DWORD PlayFrames(std::uint64_t frames) {
  if (playing) return 0;
  playing = true;
  DWORD played = 0;
  int idle = 0;
  while (frames > 0 && idle < 1000) {
    std::vector<WaveCompletion> finished;
    DWORD n;
    {
      // Released before WaveDeviceDeliver, so that a callback can use the device or call functions
      // here that take the same mutex.
      std::lock_guard<std::mutex> lock(WaveDeviceMutex());
      WaveOutDevice& device = WaveDevice();
      if (!device.open || device.queue.empty()) break;
      const DWORD want = frames > 0x40000000u ? 0x40000000u : static_cast<DWORD>(frames);
      n = WaveDevicePlay(device, nullptr, want, &finished);
    }
    WaveDeviceDeliver(finished);
    frames -= n;
    played += n;
    // A run of 1000 turns without a frame ends the loop, so a callback that keeps queuing empty
    // buffers cannot hang it.
    idle = n ? 0 : idle + 1;  // empty buffers finish without taking time
  }
  playing = false;
  return played;
}

}  // namespace

UINT HeadlessWaveDeviceCount() { return Setup().deviceCount; }
DWORD HeadlessWaveFormats() { return Setup().formats; }

MMRESULT HeadlessWaveTakeOpenFailure(const WAVEFORMATEX& format) {
  HeadlessSetup& s = Setup();
  // A negative count is never used up, and an open at another rate leaves the count alone: with
  // rate 44100 and count 2, an open at 22050 passes and the next two at 44100 still fail.
  if (s.failCount == 0) return MMSYSERR_NOERROR;
  if (s.failRate != 0 && s.failRate != format.nSamplesPerSec) return MMSYSERR_NOERROR;
  if (s.failCount > 0) --s.failCount;
  return s.failResult;
}

void HeadlessWaveOpened(const WAVEFORMATEX& format) {
  HeadlessSetup& s = Setup();
  ++s.opens;
  // A WAV file has a single format, so on a change the old capture is written out before it is
  // dropped. Reopening with the same format appends to it.
  if (std::memcmp(&format, &s.captureFormat, sizeof format) != 0) {
    WriteWavFromEnvironment();
    s.capture.clear();
    s.captureFormat = format;
  }
  WaveDevice().clockMark = VirtualClockNow();
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = true;
    std::atexit(WriteWavAtExit);
  }
}

void HeadlessWaveClosed() { WriteWavFromEnvironment(); }

void HeadlessWaveCapture(const BYTE* bytes, DWORD count) {
  HeadlessSetup& s = Setup();
  std::size_t room = s.capture.size() < s.captureLimit ? s.captureLimit - s.capture.size() : 0;
  s.capture.insert(s.capture.end(), bytes, bytes + (count < room ? count : room));
}

void HeadlessAudioRun() {
  if (playing) return;  // a callback's own message calls: the outer play goes on
  std::uint64_t due;
  std::uint64_t minute;
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    WaveOutDevice& device = WaveDevice();
    if (!device.open || !Setup().clockDriven) return;
    const DWORD now = VirtualClockNow();
    // Unsigned subtraction gives the elapsed time across the wrap as well: from 0xFFFFFFFE to 3 is
    // 5 ms.
    device.clockMilliseconds += static_cast<DWORD>(now - device.clockMark);
    device.clockMark = now;
    // Frames are derived from the total time, not from each step, so rounding losses do not add
    // up: at 22050 Hz, steps of 1 ms give 22 frames each, but the 20th gives 23, making 441.
    const std::uint64_t total = device.clockMilliseconds * device.format.nSamplesPerSec / 1000;
    due = total - device.clockFrames;
    device.clockFrames = total;
    minute = 60ull * device.format.nSamplesPerSec;
  }
  // What the queue cannot cover was silence, and the capture keeps it, so
  // that its frame n sounded n / rate seconds after the open. A long jump of
  // the clock plays at most a minute: the rest is let pass unplayed, so a jump
  // of hours costs no more than a minute of sound.
  const std::uint64_t frames = due < minute ? due : minute;
  const DWORD played = PlayFrames(frames);
  if (played < frames) {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    const WAVEFORMATEX& f = WaveDevice().format;
    HeadlessSetup& s = Setup();
    const std::size_t room = s.capture.size() < s.captureLimit ? s.captureLimit - s.capture.size() : 0;
    const std::size_t bytes = static_cast<std::size_t>(frames - played) * f.nBlockAlign;
    // A callback may have closed the device during the play, hence the test. Silence is 0x80 for
    // 8-bit samples, which are unsigned, and 0 for 16-bit ones.
    if (WaveDevice().open) s.capture.insert(s.capture.end(), bytes < room ? bytes : room, f.wBitsPerSample == 8 ? 0x80 : 0);
  }
}

// Bypasses the clock. Unlike HeadlessAudioRun it appends no silence for a shortfall, and it
// returns 0 when called from a callback during play.
DWORD HeadlessAudioPlay(DWORD frames) { return PlayFrames(frames); }

void HeadlessAudioSetClockDriven(bool driven) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  Setup().clockDriven = driven;
  // Restarting the mark keeps time that passed while the clock was detached from being played in
  // one burst.
  WaveDevice().clockMark = VirtualClockNow();
}

const std::vector<BYTE>& HeadlessAudioCapture() { return Setup().capture; }
WAVEFORMATEX HeadlessAudioCaptureFormat() { return Setup().captureFormat; }
void HeadlessAudioClearCapture() {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  Setup().capture.clear();
}
void HeadlessAudioSetCaptureLimit(std::size_t bytes) { Setup().captureLimit = bytes; }

bool HeadlessAudioWriteWav(const std::string& path) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  return WriteWavFile(path, Setup().capture, Setup().captureFormat);
}

void HeadlessAudioSetDeviceCount(UINT count) { Setup().deviceCount = count; }
void HeadlessAudioSetFormats(DWORD formats) { Setup().formats = formats; }
void HeadlessAudioFailOpens(DWORD rate, int count, MMRESULT result) {
  Setup().failRate = rate;
  Setup().failCount = count;
  Setup().failResult = result;
}
int HeadlessAudioOpenCount() { return Setup().opens; }

// exitHookInstalled is deliberately not reset: the exit handler stays registered, and clearing the
// flag would add a second one at the next open.
void HeadlessAudioResetSetup() {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  HeadlessSetup& s = Setup();
  s.deviceCount = 1;
  s.formats = 0xFFF;
  s.failRate = 0;
  s.failCount = 0;
  s.failResult = MMSYSERR_NOERROR;
  s.opens = 0;
  s.clockDriven = true;
  s.capture.clear();
  s.captureFormat = WAVEFORMATEX{};
  s.captureLimit = 64u << 20;
}
