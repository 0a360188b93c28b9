/*
 * Implements the wave output calls around a single device record, whose address is the handle.
 * Writing queues the caller's headers; the backend then pulls frames out with WaveDevicePlay,
 * which applies the volume and collects finished buffers, and hands those to WaveDeviceDeliver.
 * The device mutex guards the record and its queue, and must be released before callbacks run,
 * since they may call back into these functions. The volume is atomic and stands apart from the
 * device, so it can be set while nothing is open.
 */
#include "platform/wave_out.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/headless/wave_capture.h"
#include "platform/wave_out_core.h"

namespace {

WaveOutDevice theDevice;

DWORD InitialSystemVolume() {
  const char* text = std::getenv("FELTMOOR_SYSTEM_VOLUME");
  if (!text || !*text) return 0xFFFFFFFFu;
  // Base 0 accepts hex as well as decimal: "0x80008000" is about half volume on both channels.
  // Text that is no number reads as 0, which is silence.
  return static_cast<DWORD>(std::strtoul(text, nullptr, 0));
}

std::atomic<DWORD>& SystemVolume() {
  // The environment is read once, at the first use; later changes to it have no effect.
  static std::atomic<DWORD> volume{InitialSystemVolume()};
  return volume;
}

bool Headless() { return CurrentPlatformBackend() == PlatformBackend::Headless; }

// The address is the same for each open, so the open flag is what rejects a handle after closing.
bool ValidHandle(HWAVEOUT device) { return device == &theDevice && theDevice.open; }

bool SupportedFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < 8000 || f.nSamplesPerSec > 48000) return false;
  // For 16-bit stereo this requires 2 * 16 / 8 = 4. It also guarantees that the alignment is never
  // 0, which WaveDevicePlay divides by.
  return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// One sample scaled by a 16-bit gain (0xFFFF leaves it as it is).
int Scale(int sample, DWORD gain) {
  if (gain >= 0xFFFF) return sample;
  // Both factors are made signed first; multiplied by an unsigned gain, a negative sample would
  // turn into a huge positive number. With gain 0x8000, 1000 becomes 500 and -1000 becomes -500.
  return static_cast<int>(static_cast<std::int64_t>(sample) * static_cast<std::int64_t>(gain) / 0xFFFF);
}

// Copies frames from src to dst with the system volume applied.
void CopyWithVolume(const BYTE* src, BYTE* dst, DWORD frames, const WAVEFORMATEX& f) {
  // Read once, so a change of volume from another thread cannot fall in the middle of a block.
  const DWORD volume = SystemVolume().load();
  const DWORD gains[2] = {volume & 0xFFFF, volume >> 16};
  if (volume == 0xFFFFFFFFu) {
    std::memcpy(dst, src, static_cast<std::size_t>(frames) * f.nBlockAlign);
    return;
  }
  const DWORD values = frames * f.nChannels;
  for (DWORD i = 0; i < values; ++i) {
    // Interleaved stereo has left at even indices and right at odd ones; mono takes the left gain.
    const DWORD gain = gains[f.nChannels == 2 ? (i & 1) : 0];
    if (f.wBitsPerSample == 8) {
      // 8-bit samples are unsigned around 128, so the gain applies to the distance from there: at
      // 0x8000, 228 becomes 100 / 2 + 128 = 178.
      dst[i] = static_cast<BYTE>(Scale(src[i] - 128, gain) + 128);
    } else {
      std::int16_t s;
      // Copied bytewise because the caller's buffer need not be aligned for 16-bit access.
      std::memcpy(&s, src + 2 * i, 2);
      const std::int16_t out = static_cast<std::int16_t>(Scale(s, gain));
      std::memcpy(dst + 2 * i, &out, 2);
    }
  }
}

}  // namespace

std::mutex& WaveDeviceMutex() {
  static std::mutex mutex;
  return mutex;
}

WaveOutDevice& WaveDevice() { return theDevice; }

// Takes no lock, so the caller holds WaveDeviceMutex throughout. At most one buffer is finished
// per call: asked for 1000 frames with 300 left in the front buffer, it returns 300 even if more
// is queued, so the caller can deliver the completion before asking again. A result of 0 does not
// prove the queue empty, since a buffer shorter than one frame finishes without playing anything.
DWORD WaveDevicePlay(WaveOutDevice& device, BYTE* out, DWORD frames, std::vector<WaveCompletion>* finished) {
  const DWORD align = device.format.nBlockAlign;
  DWORD played = 0;
  while (played < frames && !device.queue.empty()) {
    WAVEHDR* header = device.queue.front();
    const DWORD length = header->dwBufferLength;
    // The length is read afresh on each call. If it has dropped below the offset, the unsigned
    // subtraction would wrap, so nothing counts as available.
    const DWORD available = length > device.headOffset ? (length - device.headOffset) / align : 0;
    DWORD n = available < frames - played ? available : frames - played;
    const BYTE* src = reinterpret_cast<const BYTE*>(header->lpData) + device.headOffset;
    // Through a bounded scratch block so the capture sees the scaled sound too.
    BYTE scratch[4096];
    const DWORD chunkFrames = sizeof scratch / align;
    for (DWORD done = 0; done < n;) {
      const DWORD k = n - done < chunkFrames ? n - done : chunkFrames;
      // Without an output buffer the sound goes through scratch, 1024 frames at a time for 16-bit
      // stereo, and each block overwrites the last.
      BYTE* dst = out ? out + static_cast<std::size_t>(played + done) * align : scratch;
      CopyWithVolume(src + static_cast<std::size_t>(done) * align, dst, k, device.format);
      if (Headless()) HeadlessWaveCapture(dst, k * align);
      done += k;
    }
    device.headOffset += n * align;
    played += n;
    // A rest smaller than one frame cannot be played and ends the buffer: with 10 bytes and 4 per
    // frame, two frames play and 2 bytes are dropped. The second test catches a length below the
    // offset, where the subtraction wraps.
    if (length - device.headOffset < align || length < device.headOffset) {
      device.queue.pop_front();
      device.headOffset = 0;
      header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
      // The callback and instance are copied along, so delivery needs nothing from the device once
      // the mutex is released.
      finished->push_back({&device, device.callback, device.instance, header});
      break;
    }
  }
  device.framesPlayed += played;
  return played;
}

// Call this without WaveDeviceMutex held: it is not recursive, and a callback that writes the next
// buffer would deadlock on it.
void WaveDeviceDeliver(const std::vector<WaveCompletion>& finished) {
  for (const WaveCompletion& c : finished)
    if (c.callback) c.callback(c.device, WOM_DONE, c.instance, reinterpret_cast<DWORD_PTR>(c.header), 0);
}

UINT waveOutGetNumDevs() { return Headless() ? HeadlessWaveDeviceCount() : SdlWaveDeviceCount(); }

MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps, UINT size) {
  if (!caps || size < sizeof(WAVEOUTCAPS)) return MMSYSERR_INVALPARAM;
  if (deviceId >= waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  std::memset(caps, 0, sizeof *caps);
  const char16_t name[] = u"Wave output";
  // Copies 12 units including the terminator; the rest of the 32 stays zero from the memset.
  std::memcpy(caps->szPname, name, sizeof name);
  caps->wChannels = 2;
  caps->dwFormats = Headless() ? HeadlessWaveFormats() : 0xFFFu;  // every rate, width and layout up to 44.1 kHz
  caps->dwSupport = 0x4 | 0x8;                                    // volume, separate left and right
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (!device || !format) return MMSYSERR_INVALPARAM;
  if (deviceId >= waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (!SupportedFormat(*format)) return WAVERR_BADFORMAT;
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    if (theDevice.open) return MMSYSERR_ALLOCATED;
    if (Headless()) {
      // Asked before anything is changed, so a failure leaves the device closed.
      MMRESULT failure = HeadlessWaveTakeOpenFailure(*format);
      if (failure != MMSYSERR_NOERROR) return failure;
    }
    // Claimed and filled in before the SDL device starts, so its thread finds a complete record
    // and a second open is refused meanwhile. If the start fails, the claim is taken back below.
    theDevice.open = true;
    theDevice.format = *format;
    theDevice.format.cbSize = 0;
    theDevice.callback = (flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION
                             ? reinterpret_cast<WaveOutProcFunction>(callback)
                             : nullptr;
    theDevice.instance = instance;
    theDevice.queue.clear();
    theDevice.headOffset = 0;
    theDevice.framesPlayed = 0;
    theDevice.writeAheadFrames = 0;
    theDevice.clockMilliseconds = 0;
    theDevice.clockFrames = 0;
    if (Headless()) HeadlessWaveOpened(theDevice.format);
  }
  // The audio device is started without the device mutex held: its own
  // thread takes that mutex to play.
  if (!Headless()) {
    MMRESULT r = SdlWaveOpen(*format);
    if (r != MMSYSERR_NOERROR) {
      std::lock_guard<std::mutex> lock(WaveDeviceMutex());
      theDevice.open = false;
      return r;
    }
  }
  *device = &theDevice;
  // Runs on the opening thread after the handle is stored and the mutex released, so the callback
  // can already use the device.
  if (theDevice.callback) theDevice.callback(&theDevice, WOM_OPEN, instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  WaveOutProcFunction callback;
  DWORD_PTR instance;
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
    // Queued headers belong to the caller and still owe a WOM_DONE, so the queue has to play out
    // or be reset first.
    if (!theDevice.queue.empty()) return WAVERR_STILLPLAYING;
    theDevice.open = false;
    // Copied under the lock, because another thread may open the device again before the callback
    // below is made.
    callback = theDevice.callback;
    instance = theDevice.instance;
    if (Headless()) HeadlessWaveClosed();
  }
  if (!Headless()) SdlWaveClose();
  if (callback) callback(device, WOM_CLOSE, instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  // A null data pointer is accepted as long as the length is 0.
  if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength))
    return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  if (theDevice.queue.empty()) theDevice.headOffset = 0;
  // The queue holds the pointer, not a copy: the header and its data must stay alive until the
  // buffer comes back as done.
  theDevice.queue.push_back(header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size) {
  // Headless, the device first plays up to the virtual time now, as a real
  // one would have meanwhile.
  if (Headless()) HeadlessAudioRun();
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  if (time->wType == TIME_BYTES) {
    // 1000 frames of 16-bit stereo answer 4000 bytes. The cast keeps the low 32 bits, so a long
    // playback wraps.
    time->u.cb = static_cast<DWORD>(theDevice.framesPlayed * theDevice.format.nBlockAlign);
  } else {
    time->wType = TIME_SAMPLES;
    time->u.sample = static_cast<DWORD>(theDevice.framesPlayed);
  }
  return MMSYSERR_NOERROR;
}

DWORD WaveOutWriteAheadFrames(HWAVEOUT device) {
  std::lock_guard<std::mutex> lock(WaveDeviceMutex());
  // An invalid handle answers 0, the same as a device that takes nothing ahead.
  return ValidHandle(device) ? theDevice.writeAheadFrames : 0;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  std::vector<WaveCompletion> finished;
  {
    std::lock_guard<std::mutex> lock(WaveDeviceMutex());
    if (!ValidHandle(device)) return MMSYSERR_INVALHANDLE;
    // Headers are marked and collected under the lock but delivered after it. A buffer that a
    // callback writes during the reset joins the emptied queue and stays there, so a close right
    // after may still report WAVERR_STILLPLAYING.
    for (WAVEHDR* header : theDevice.queue) {
      header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
      finished.push_back({device, theDevice.callback, theDevice.instance, header});
    }
    theDevice.queue.clear();
    theDevice.headOffset = 0;
    theDevice.framesPlayed = 0;
  }
  WaveDeviceDeliver(finished);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (device && !ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  // Takes effect from the next block copied, including buffers already queued, and outlasts
  // closing the device. 0x0000FFFF leaves stereo with full left and silent right.
  SystemVolume().store(volume);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  if (!volume) return MMSYSERR_INVALPARAM;
  if (device && !ValidHandle(device)) return MMSYSERR_INVALHANDLE;
  *volume = SystemVolume().load();
  return MMSYSERR_NOERROR;
}
