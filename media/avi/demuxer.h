// A movie container reader: one compressed video frame at a time for the
// movie player, and the soundtrack's bytes for its audio stream.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/wave_out.h"

class Demuxer {
 public:
  virtual ~Demuxer() = default;

  virtual int Reserved1() = 0;  // called by nothing
  virtual const char* Name() = 0;
  virtual int Open(class ByteStream* stream) = 0;
  virtual int Reserved2() = 0;  // called by nothing
  virtual int AudioStreamNumber() = 0;
  virtual LONG Width() = 0;
  virtual LONG Height() = 0;
  virtual double FrameRate() = 0;
  virtual const char* VideoHandler() = 0;
  virtual const char* AudioHandler() = 0;
  virtual const BITMAPINFOHEADER* VideoFormat() = 0;
  virtual LONG CurrentFrame() = 0;
  virtual LONG FrameCount() = 0;
  virtual DWORD DurationMs() = 0;
  virtual DWORD AudioBitsPerSample() = 0;
  virtual DWORD AudioChannels() = 0;
  virtual DWORD AudioSampleRate() = 0;
  virtual const WAVEFORMATEX* AudioFormat() = 0;
  virtual DWORD NextFrameSize() = 0;
  virtual LONG ReadFrame(BYTE** buffer) = 0;
  virtual LONG ReadAudio(BYTE* buffer, LONG count) = 0;
  virtual int RebuildIndex() = 0;
  virtual int SeekAudio(LONG position) = 0;
  virtual int SetFrame(LONG index) = 0;
  virtual int SyncAudioToVideo() = 0;
  virtual int SeekPercent(LONG percent) = 0;
  virtual int Rewind() = 0;
  virtual int NextKeyFrame() = 0;
  virtual int PreviousKeyFrame() = 0;
};
