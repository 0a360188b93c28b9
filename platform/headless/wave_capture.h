// The headless wave output: the device plays against the virtual clock, and
// everything it plays (after the system volume) is kept in memory and can be
// written as a WAV file. With FELTMOOR_AUDIO_WAV=path set, the capture is also
// written there each time the device closes and when the program ends.
//
// The device plays when HeadlessAudioRun is called: the virtual Sleep and every
// message fetch call it, and so should anything else that lets virtual time
// pass. Finished buffers are reported on the calling thread, so runs are
// deterministic. Tests can instead
// take the clock out of it (HeadlessAudioSetClockDriven(false)) and play an
// exact number of frames with HeadlessAudioPlay.
#pragma once

#include <string>
#include <vector>

#include "platform/wave_out.h"

// Plays what the virtual clock says is due since the device opened or last
// played (nothing when the clock does not drive the device). What no queued
// buffer covers is captured as silence, so the capture is a timeline from
// the open.
void HeadlessAudioRun();
// Plays exactly frames sample frames now; returns the frames taken from buffers
// (the rest, with nothing queued, was silence).
DWORD HeadlessAudioPlay(DWORD frames);

// Default true: the virtual clock drives the device.
void HeadlessAudioSetClockDriven(bool driven);

// The capture: bytes in the format of the device's current (or last) open.
// Opening at a different format starts a new capture.
const std::vector<BYTE>& HeadlessAudioCapture();
WAVEFORMATEX HeadlessAudioCaptureFormat();
void HeadlessAudioClearCapture();
// At most this many bytes are kept (default 64 MiB); later sound is dropped.
void HeadlessAudioSetCaptureLimit(std::size_t bytes);
// Writes the capture as a RIFF WAVE file; false when it cannot be written.
bool HeadlessAudioWriteWav(const std::string& path);

// Device set-up, for tests: how many devices there are (default 1) and the
// formats their capabilities list (default every PCM layout up to 44.1 kHz,
// WAVE_FORMAT_2M08 among them).
void HeadlessAudioSetDeviceCount(UINT count);
void HeadlessAudioSetFormats(DWORD formats);
// Opens whose rate matches rate (0: any rate) fail with result, count times (-1: always).
void HeadlessAudioFailOpens(DWORD rate, int count, MMRESULT result);
// Counts of the device's opens (successful ones) since the last reset of the set-up.
int HeadlessAudioOpenCount();
// Back to the defaults above (capture limit included), capture cleared.
void HeadlessAudioResetSetup();
