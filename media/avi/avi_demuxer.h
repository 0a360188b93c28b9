// Reads a RIFF "AVI " movie through a byte stream it does not own: the first
// video and the first audio stream, their formats, and an index of the video
// frames and audio chunks (from "idx1", or by scanning the file when that is
// missing or does not fit). The movie player reads frames and the soundtrack
// reads audio bytes from the same stream; a mutex keeps each seek together
// with its read.
//
// Every size and offset the file gives is checked against what the file and
// its lists hold: a damaged file opens without an index or not at all, and
// never makes the reader step outside what it read.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/io/byte_stream.h"
#include "media/avi/demuxer.h"

// One entry of "idx1" as stored.
struct AviRawIndexEntry {
  char id[4];
  DWORD flags;
  DWORD offset;
  DWORD size;
};

struct AviVideoIndexEntry {
  DWORD offset;  // absolute file position of the frame's data
  DWORD size;
  DWORD flags;
};

struct AviAudioIndexEntry {
  DWORD offset;       // absolute file position of the chunk's data
  DWORD size;
  DWORD bytesBefore;  // sum of the sizes of all earlier audio chunks
};

constexpr DWORD kAviKeyFrame = 0x10;
// The header list is read whole; a larger one is not a movie this program made.
constexpr DWORD kAviMaxHeaderList = 1u << 20;

class AviDemuxer : public Demuxer {
 public:
  AviDemuxer();
  ~AviDemuxer() override;
  AviDemuxer(const AviDemuxer&) = delete;
  AviDemuxer& operator=(const AviDemuxer&) = delete;

  int Reserved1() override { return 1; }
  const char* Name() override { return "AVI Demuxer"; }
  // 0 with an index; 0 without one when only the headers could be read; -1
  // when the file is not a movie.
  int Open(ByteStream* byteStream) override;
  int Reserved2() override { return 1; }
  int AudioStreamNumber() override { return audioStream == 99 ? 0 : audioStream; }
  LONG Width() override { return width; }
  LONG Height() override { return height; }
  double FrameRate() override;
  const char* VideoHandler() override { return videoHandler; }
  const char* AudioHandler() override { return audioHandler; }
  const BITMAPINFOHEADER* VideoFormat() override { return &videoFormat; }
  LONG CurrentFrame() override { return currentFrame; }
  LONG FrameCount() override { return frameCount; }
  DWORD DurationMs() override;
  DWORD AudioBitsPerSample() override { return audioBits; }
  DWORD AudioChannels() override { return audioChannels; }
  DWORD AudioSampleRate() override { return audioRate; }
  const WAVEFORMATEX* AudioFormat() override { return &audioFormat; }
  DWORD NextFrameSize() override;
  // *buffer is grown (never shrunk) with realloc to hold the frame; the
  // frame's size is NextFrameSize before the call. 0 when the whole frame
  // came, its size on a short read, -1 past the last frame or when the buffer
  // cannot be had.
  LONG ReadFrame(BYTE** buffer) override;
  LONG ReadAudio(BYTE* buffer, LONG count) override;
  int RebuildIndex() override;
  int SeekAudio(LONG position) override;
  int SetFrame(LONG index) override;
  int SyncAudioToVideo() override;
  int SeekPercent(LONG percent) override;
  int Rewind() override;
  int NextKeyFrame() override;
  int PreviousKeyFrame() override;

  bool HasVideoIndex() const { return !videoIndex.empty(); }
  bool HasAudioIndex() const { return !audioIndex.empty(); }
  LONG AudioChunkCount() const { return audioChunkCount; }
  LONG AudioBytes() const { return audioBytes; }
  WORD AudioTag() const { return audioTag; }
  const std::vector<AviVideoIndexEntry>& Frames() const { return videoIndex; }
  const std::vector<AviAudioIndexEntry>& AudioChunks() const { return audioIndex; }

 private:
  bool ParseHeaders(bool buildIndex);
  void ParseHeaderList(const std::vector<BYTE>& list);
  // Scans from moviPosition to the end of the file for frame and audio chunks.
  void ScanMovi();
  bool BuildIndexes(bool relative);
  bool IsKeyFrame(LONG index) const;
  void MoveAudioToFrame(LONG frame);
  void ResetParse();
  DWORD ReadAt(uint64_t position, void* destination, DWORD count);

  ByteStream* stream;
  BITMAPINFOHEADER videoFormat;
  WAVEFORMATEX audioFormat;
  LONG width;
  LONG height;
  double frameRate;
  char videoHandler[5];
  char audioHandler[5];
  LONG videoStream;
  LONG frameCount;
  char videoChunkId[4];
  LONG currentFrame;
  WORD audioTag;
  DWORD audioChannels;
  DWORD audioRate;
  DWORD audioBits;
  LONG audioStream;
  LONG audioBytes;
  LONG audioChunkCount;
  char audioChunkId[4];
  LONG audioChunk;
  LONG audioOffset;
  std::vector<AviRawIndexEntry> rawIndex;
  std::vector<AviVideoIndexEntry> videoIndex;
  std::vector<AviAudioIndexEntry> audioIndex;
  DWORD moviPosition;
  uint64_t fileSize;
  bool videoTaken;
  bool videoFormatTaken;
  std::mutex mutex;
};
