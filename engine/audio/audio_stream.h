// The pull interface of a streamed source (music, a movie's soundtrack): the
// audio engine asks it for PCM buffer by buffer with Fill, and reads the
// format fields below to build its output ring.
#pragma once

#include "platform/types.h"
#include "platform/wave_out.h"

class AviDemuxer;

class AudioStream {
 public:
  virtual ~AudioStream() = default;

  virtual int Init() { return 0; }
  virtual int Reserved1() { return 0; }  // called by nothing
  virtual int OpenFile(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
    (void)name, (void)folder, (void)archive;
    return -1;
  }
  virtual int AttachDemuxer(AviDemuxer* demuxer) {
    (void)demuxer;
    return -1;
  }
  virtual int Reserved2() { return 0; }  // called by nothing
  // Fills count bytes of buffer with 16-bit interleaved PCM.
  virtual int Fill(BYTE* buffer, int count, DWORD sampleRate, DWORD bitsPerSample) = 0;

  DWORD bitsPerSample = 0;
  DWORD sampleRate = 0;
  LONG directGate = -1;
  DWORD frameBytes = 0;       // PCM bytes one decoded frame gives; the ring's buffers are multiples of it
  BYTE exclusive = 0;         // only an exclusive stream is played
  BYTE registered = 0;        // set by the engine when it takes the stream as its exclusive source
  HWAVEOUT outputDevice = nullptr;  // handed out by the engine at registration
};
