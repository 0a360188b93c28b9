// The program's one wave output. It plays one streamed source at a time
// (music or a movie's soundtrack) through a ring of 32 output buffers that it
// keeps filled far ahead of the two the device holds, and short sound effects,
// stored once in the output format: played straight on the device while
// nothing streams, else mixed into the ring's buffers at the moment asked for.
//
// Threads: Mix, Start and ScheduleSound run on the user-interface thread,
// WaveOutProc on the device's callback thread; all of them hold audioLock
// (re-entrant) while they touch the ring's indexes, its counters and the voices.
#pragma once

#include <atomic>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "platform/display_types.h"
#include "platform/sync.h"
#include "platform/types.h"
#include "platform/wave_out.h"

constexpr DWORD kRingBuffers = 32;
constexpr DWORD kNoDevice = 65535;
constexpr LONG kVoiceFinished = static_cast<LONG>(0xF0000000u);

// An effect still to be mixed into the ring.
struct SoundVoice {
  DWORD start;       // sequence number of the ring buffer in which it begins
  LONG skip;         // output bytes still to pass before it sounds; kVoiceFinished once done
  DWORD bytesLeft;   // bytes of its samples still to come
  const std::int16_t* data;
  BYTE reserved;
  DWORD sourceRate;
  // Stepping through the samples: step values per output frame, plus one more
  // each time the carry passes the output rate.
  DWORD step;
  DWORD stepRemainder;
  DWORD carry;
};

// One stored effect: its header (prepared on the device; the user word holds
// the rate it was given at) and what its samples now are.
struct StoredSound {
  WAVEHDR header;
  DWORD dataRate;      // sample frames per second of the stored samples
  DWORD dataChannels;  // values per frame of the stored samples
  BYTE playedDirectly; // the header has been written to the device before
};

class AudioEngine {
 public:
  AudioEngine();
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // 0 on success and when no device qualifies; 9 or 10 for a device that is
  // taken or missing; else the device's result.
  int Open(HWND owner);
  int OpenDevice(DWORD flags);
  // Stores an effect; its index is the order of addition from 0.
  int AddSound(const BYTE* data, DWORD bytes, DWORD channels, DWORD bits, DWORD rate, bool convert);
  // delay in 1/240 s. -1 without a device; 0 otherwise.
  int PlaySound(int index, int delay);
  void ScheduleSound(StoredSound* sound, int delay);

  int RegisterStream(AudioStream* stream);
  void UnregisterStream(AudioStream* stream);
  void StartStream(AudioStream* stream);
  void StopStream(AudioStream* stream);
  int OpenRing(DWORD sampleRate, DWORD bitsPerSample, DWORD blockBytes);

  void Start();
  void Stop();
  void Mix();

  void SetVolume(DWORD v);
  DWORD GetVolume();
  void Update() {}

  static void WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR first, DWORD_PTR second);

  // Adds a voice's samples into valueCount 16-bit values of interleaved stereo
  // at destination, from where it stands, with saturation; the voice moves on.
  // Returns the frames it sounded in.
  DWORD MixSamples(std::int16_t* destination, SoundVoice* voice, DWORD valueCount) const;

  HWND owner;
  DWORD voiceCount;
  DWORD voiceCapacity;
  DWORD reserved;
  SoundVoice* voices;
  WAVEOUTCAPS deviceCaps;
  DWORD deviceCount;
  WAVEFORMATEX outputFormat;
  DWORD deviceId;
  HWAVEOUT device;
  std::vector<StoredSound*> sounds;
  DWORD soundCount;
  WAVEHDR* ring;
  DWORD ringCount;
  DWORD fillIndex;
  DWORD queueIndex;
  DWORD filledAhead;
  DWORD queuedCount;
  DWORD queuedBytes;
  DWORD directBytes;  // effect bytes written straight to the device since its last reset
  DWORD fillSequence;
  DWORD bufferBytes;
  DWORD blocksPerBuffer;
  BYTE streamMode;
  BYTE streaming;
  std::atomic<DWORD> drainCountdown;
  BYTE mute;
  std::vector<AudioStream*> sources;  // entry 0: the exclusive stream, or null
  DWORD sourceCount;
  DWORD channels;
  DWORD bits;
  DWORD rate;
  DWORD volume;

 private:
  SoundVoice* AppendVoice();
  void FreeRing();
  bool IsRingHeader(const WAVEHDR* header) const;
  // Writes the ring slot at the queue index to the device and counts it.
  void QueueNextBuffer();
};

// Through this the device callback finds the engine (set by Open and every
// device open).
extern AudioEngine* activeAudioEngine;
extern CRITICAL_SECTION audioLock;

// The program's engine (created and opened by the shell at start-up).
extern AudioEngine* audioEngine;
// The system volume the shell saved at start-up; SetVolume(0) restores it.
extern DWORD savedSystemVolume;
// Told of every SetVolume value, for the run log; null when nobody listens.
extern void (*volumeChangeHook)(DWORD value);
