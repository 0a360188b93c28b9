// The handset's wave output: one device that plays the buffers written to it
// strictly in order and reports each finished buffer to a callback function.
//
// Two backends play it: the SDL backend on a real audio device, and the
// headless backend, which plays against the virtual clock into memory (see
// platform/headless/wave_capture.h). Either way:
// - a header must be prepared (WHDR_PREPARED) before it is written, and may not
//   be written again while it is still queued;
// - the callback (WOM_DONE, one per finished buffer, in order) runs with no lock
//   of the device held, so it may write the next buffer itself;
// - the play position counts the sample frames actually played since the open
//   or the last reset; while nothing is queued the device plays silence and the
//   position stands still;
// - the volume of device 0 (the system volume) scales everything played: left
//   channel in the low 16 bits, right in the high 16 bits, 0xFFFF is full.
#pragma once

#include "platform/types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD WAVE_FORMAT_2M08 = 0x10;  // 22.05 kHz, mono, 8-bit

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr UINT TIME_MS = 0x1;
constexpr UINT TIME_SAMPLES = 0x2;
constexpr UINT TIME_BYTES = 0x4;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // extra format bytes; PCM has none, so it is not read
};

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

struct WAVEOUTCAPS {
  WORD wMid;
  WORD wPid;
  DWORD vDriverVersion;
  WCHAR szPname[32];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
  } u;
};

// The callback: (device, message, instance, first parameter, second parameter).
// For WOM_DONE the first parameter is the finished header.
using WaveOutProcFunction = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps, UINT size);
// PCM only: 1 or 2 channels, 8 (unsigned) or 16 (signed) bits, 8,000 to
// 48,000 Hz; anything else is WAVERR_BADFORMAT. One handle at a time: a second
// open while one is open is MMSYSERR_ALLOCATED.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued.
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
// Answers TIME_SAMPLES (frames played) and TIME_BYTES; any other request is
// answered in samples, with wType changed to say so.
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size);
// Not of the handset's interface: how many frames past the play position the
// device may take at any moment (the SDL backend's own buffer; none headless).
// The bytes of a queued buffer beyond that may still be changed and play as
// they then stand, which lets a mixer place a short sound exactly.
DWORD WaveOutWriteAheadFrames(HWAVEOUT device);
// Stops at once and returns every queued buffer (WOM_DONE each, in order)
// before it returns; the position goes back to 0.
MMRESULT waveOutReset(HWAVEOUT device);
// A null device (device 0) is the system volume.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
