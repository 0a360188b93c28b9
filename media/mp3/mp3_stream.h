// Music and movie soundtracks for the audio engine: MP3 bytes from an archive
// member (which loops) or from a movie's audio track go through a 64 KB input
// ring, and each Fill decodes frame after frame into 16-bit stereo.
//
// The ring holds the unread bytes from `read` up to, not including, `last`;
// the byte at `last` is a zero that belongs to no frame. So `read` == `last`
// means exactly "nothing unread", however the frame layer stopped, and no
// byte of the source is ever dropped or delivered twice at a refill. The
// zero can never start a frame sync.
//
// Looping music plays the file's frames over and over as one stream: the
// ring drains at the file's end, what is left there (a frame cut short, an
// ID3v1 tag) is dropped, and the file's start follows with the decoder's
// state kept, so a pass sounds as the file's frames decoded five times over
// would, sample for sample.
#pragma once

#include <cstdint>

#include "engine/audio/audio_stream.h"
#include "engine/io/byte_stream.h"
#include "media/mp3/mp3_decoder.h"

class AviDemuxer;

constexpr int32_t kMp3RingSize = 65536;
// A refill comes when fewer unread bytes than two of the largest frames are left.
constexpr int32_t kMp3RefillBelow = 2880;
// The most PCM bytes one frame gives (MPEG-1, two granules, stereo).
constexpr int kMp3MaxFrameBytes = 4608;

class Mp3Stream : public AudioStream {
 public:
  Mp3Stream();
  ~Mp3Stream() override;
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  int Init() override;
  // An archive member through the program's archive manager. -1 when it does
  // not open or holds no decodable first frame.
  int OpenFile(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) override;
  // A movie's soundtrack; -1 when it holds no decodable first frame.
  int AttachDemuxer(AviDemuxer* source) override;
  int Fill(BYTE* buffer, int count, DWORD sampleRate, DWORD bitsPerSample) override;
  int Close();
  DWORD SampleRate() const;

  bool EndOfStream() const { return endOfStream != 0; }
  const Mp3InputRing& Ring() const { return ring; }

 private:
  // Fills the ring, decodes the first frame for its format, and puts the ring
  // and the decoder back as they were.
  bool Prime();
  // Decodes one frame into destination (room bytes); returns the bytes written.
  int DecodeFrame(BYTE* destination, int room);
  // The decoded frame in pcm as stereo pairs into destination (room bytes).
  int CopyPcm(BYTE* destination, int room);
  int32_t Refill();
  int32_t FillRing();
  // The archive member back to its start, past an ID3v2 tag; the ring emptied.
  void RewindFile();
  // Reads into the ring's data from index at; counts bytes.
  int32_t ReadFromSource(int32_t at, int32_t count);
  // Puts n new bytes after the unread ones (written from `last` on) and the
  // zero after them.
  void CommitBytes(int32_t n);
  int32_t Unread() const { return (ring.last - ring.read) & (kMp3RingSize - 1); }

  ByteStream* source;
  AviDemuxer* demuxer;
  DWORD sourceKind;  // 0 archive member, 1 movie soundtrack
  BYTE endOfStream;
  BYTE loop;
  BYTE sourceDone;  // the source gave all it has; the ring drains
  Mp3InputRing ring;
  Mp3DecoderState decoder;
  int16_t pcm[2304];
};
