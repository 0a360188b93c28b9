// The movie container: header walk, stream formats, index from "idx1" or by
// scanning, and the frame and soundtrack reads.
#include "media/avi/avi_demuxer.h"

#include <cstdlib>
#include <cstring>

namespace {

// Assembles the value byte by byte, low byte first, so the pointer needs no alignment and the
// host's byte order does not matter.
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

bool IsId(const BYTE* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// RIFF chunks are padded to an even length: a size of 7 occupies 8 bytes. The 64-bit result keeps
// 0xFFFFFFFF from wrapping to 0.
uint64_t Even(uint64_t size) { return size + (size & 1); }

// Two decimal digits of a stream number, then the chunk kind.
void MakeChunkId(char* id, LONG streamNumber, const char* kind) {
  // Stream 1 with "wb" gives "01wb". The id has no terminator, so it must be compared by length.
  const LONG n = streamNumber < 0 ? 0 : streamNumber % 100;
  id[0] = static_cast<char>('0' + n / 10);
  id[1] = static_cast<char>('0' + n % 10);
  id[2] = kind[0];
  id[3] = kind[1];
}

// Setting bit 0x20 folds letters to lower case, so "db", "dc" and "wb" match in either case; the
// stream digits are not checked.
bool IsMediaChunk(const BYTE* id) {
  const char a = static_cast<char>(id[2] | 0x20);
  const char b = static_cast<char>(id[3] | 0x20);
  return (a == 'd' && (b == 'b' || b == 'c')) || (a == 'w' && b == 'b');
}

constexpr DWORD kMaxPosition = 0x7FFFFFFFu;

}  // namespace

AviDemuxer::AviDemuxer() : stream(nullptr), currentFrame(0), audioChunk(0), audioOffset(0) { ResetParse(); }

// The stream is neither closed nor deleted here, so its owner remains whoever passed it to Open.
AviDemuxer::~AviDemuxer() {
  audioStream = 0;
  videoStream = 0;
  std::memset(&videoFormat, 0, sizeof videoFormat);
  std::memset(&audioFormat, 0, sizeof audioFormat);
}

// Clears what a parse produces but not the stream, its size or the play positions. Each
// ParseHeaders pass starts with it, so nothing of a failed pass survives. Audio stream 99 stands
// for no soundtrack.
void AviDemuxer::ResetParse() {
  std::memset(&videoFormat, 0, sizeof videoFormat);
  std::memset(&audioFormat, 0, sizeof audioFormat);
  width = 0;
  height = 0;
  frameRate = 0.0;
  std::memset(videoHandler, 0, sizeof videoHandler);
  std::memset(audioHandler, 0, sizeof audioHandler);
  videoStream = 0;
  frameCount = 0;
  std::memset(videoChunkId, 0, sizeof videoChunkId);
  audioTag = 0;
  audioChannels = 0;
  audioRate = 0;
  audioBits = 0;
  audioStream = 99;
  audioBytes = 0;
  audioChunkCount = 0;
  std::memset(audioChunkId, 0, sizeof audioChunkId);
  rawIndex.clear();
  videoIndex.clear();
  audioIndex.clear();
  moviPosition = 0;
  videoTaken = false;
  videoFormatTaken = false;
}

// Returns the bytes actually read: fewer near the end of the file, 0 beyond it or where a LONG
// seek cannot reach. With a size of 100, asking for 8 bytes at 96 reads 4. Callers must compare
// the count, and the shared stream position moves.
DWORD AviDemuxer::ReadAt(uint64_t position, void* destination, DWORD count) {
  if (position >= fileSize || position > kMaxPosition) return 0;
  if (stream->Seek(static_cast<LONG>(position), 0) != position) return 0;
  const uint64_t left = fileSize - position;
  const DWORD n = count < left ? count : static_cast<DWORD>(left);
  return stream->Read(destination, n);
}

int AviDemuxer::Open(ByteStream* byteStream) {
  stream = byteStream;
  currentFrame = 0;
  audioChunk = 0;
  audioOffset = 0;
  ResetParse();
  if (!stream) return -1;
  fileSize = stream->Size();
  // The first pass wants a frame index. If that fails, the second accepts the headers alone, so
  // the movie opens with empty indexes and the frame count of its stream header.
  for (int pass = 0; pass < 2; ++pass) {
    BYTE header[12];
    stream->Seek(0, 0);
    if (stream->Read(header, 12) < 12 || !IsId(header, "RIFF") || !IsId(header + 8, "AVI ")) return -1;
    if (ParseHeaders(pass == 0)) return 0;
  }
  ResetParse();
  return -1;
}

bool AviDemuxer::ParseHeaders(bool buildIndex) {
  ResetParse();
  std::vector<BYTE> headerList;
  bool haveHeaderList = false;
  bool haveMovi = false;
  bool haveIndex = false;
  // Top level: from just after the file header to the end of the file.
  uint64_t position = 12;
  while (position + 8 <= fileSize) {
    BYTE chunk[8];
    // A short read ends the walk without failing; what was found so far may still be enough.
    if (ReadAt(position, chunk, 8) < 8) break;
    const uint64_t size = Even(Le32(chunk + 4));
    const uint64_t body = position + 8;
    uint64_t next = body + size;
    if (IsId(chunk, "LIST")) {
      BYTE type[4];
      if (ReadAt(body, type, 4) < 4) return false;
      const uint64_t listBody = body + 4;
      const uint64_t listSize = size >= 4 ? size - 4 : 0;
      // Equals the ordinary chunk end for sizes of 4 and up. For a smaller size it still steps
      // over the list type, so the walk moves on.
      next = listBody + listSize;
      if (IsId(type, "hdrl") && !haveHeaderList) {
        // The size is checked against the limit and the file before memory is reserved for it. The
        // first "hdrl" and the first "movi" list count; later ones are passed over.
        if (listSize > kAviMaxHeaderList || listBody + listSize > fileSize) return false;
        headerList.resize(static_cast<size_t>(listSize));
        if (listSize > 0 && ReadAt(listBody, headerList.data(), static_cast<DWORD>(listSize)) < listSize) return false;
        haveHeaderList = true;
      } else if (IsId(type, "movi") && !haveMovi) {
        if (listBody > kMaxPosition) return false;
        // Points just after the "movi" type, at the first chunk inside the list. The index
        // arithmetic further down relies on this.
        moviPosition = static_cast<DWORD>(listBody);
        haveMovi = true;
      }
    } else if (IsId(chunk, "idx1")) {
      // The entries the file holds; a chunk running past the end is no index.
      const uint64_t count = Le32(chunk + 4) / 16;
      // A later "idx1" replaces an earlier one. Leaving the loop below keeps haveIndex false, so
      // the index is then made by scanning, provided both lists came before this chunk.
      rawIndex.clear();
      haveIndex = false;
      if (body + count * 16 > fileSize) break;
      std::vector<BYTE> bytes(static_cast<size_t>(count * 16));
      if (!bytes.empty() && ReadAt(body, bytes.data(), static_cast<DWORD>(bytes.size())) < bytes.size()) break;
      rawIndex.resize(static_cast<size_t>(count));
      for (size_t i = 0; i < rawIndex.size(); ++i) {
        const BYTE* e = bytes.data() + 16 * i;
        std::memcpy(rawIndex[i].id, e, 4);
        rawIndex[i].flags = Le32(e + 4);
        rawIndex[i].offset = Le32(e + 8);
        rawIndex[i].size = Le32(e + 12);
      }
      haveIndex = true;
    }
    position = next;
  }
  if (!haveHeaderList || !haveMovi) return false;

  ParseHeaderList(headerList);
  if (!videoTaken || !videoFormatTaken || frameCount == 0) return false;
  MakeChunkId(videoChunkId, videoStream, "db");
  // An audio stream without a usable format counts as no soundtrack.
  if (audioChannels == 0) audioStream = 99;
  MakeChunkId(audioChunkId, audioStream, "wb");
  stream->Seek(static_cast<LONG>(moviPosition), 0);
  if (!buildIndex) {
    rawIndex.clear();
    return true;
  }

  // Offsets in "idx1" count either from the start of the file or from the
  // "movi" list type; the first frame's entry tells which.
  bool relative = false;
  bool usable = false;
  if (haveIndex) {
    const AviRawIndexEntry* first = nullptr;
    for (const AviRawIndexEntry& e : rawIndex) {
      // Three characters are compared, so for stream 0 both "00db" and "00dc" are video.
      if (std::memcmp(e.id, videoChunkId, 3) == 0) {
        first = &e;
        break;
      }
    }
    // An index without a video entry fails this pass, and Open goes on to its headers-only pass.
    if (!first) return false;
    BYTE probe[8];
    if (ReadAt(first->offset, probe, 8) < 8) return false;
    // The id and the size must both match the chunk found at the offset, which makes a chance
    // match unlikely.
    if (std::memcmp(probe, first->id, 4) == 0 && Le32(probe + 4) == first->size) {
      usable = true;
    } else {
      // Second try, counting from the "movi" type 4 bytes before moviPosition: with moviPosition
      // 2048, an offset of 4 leads to the chunk at 2048.
      if (ReadAt(static_cast<uint64_t>(moviPosition) - 4 + first->offset, probe, 8) < 8) return false;
      if (std::memcmp(probe, first->id, 4) == 0 && Le32(probe + 4) == first->size) {
        usable = true;
        relative = true;
      }
    }
  }
  // Reached with no index or one that fits neither way of counting. Scanned offsets count from the
  // start of the file, so relative stays false.
  if (!usable) ScanMovi();
  if (!BuildIndexes(relative)) return false;
  stream->Seek(static_cast<LONG>(moviPosition), 0);
  currentFrame = 0;
  return true;
}

// Walks the nested lists as one flat run of chunks. A stream format is used only if it follows the
// header of the first video or first audio stream; another chunk between the two cancels the
// pairing.
void AviDemuxer::ParseHeaderList(const std::vector<BYTE>& list) {
  enum class Pairing { None, Video, Audio };
  Pairing pairing = Pairing::None;
  bool audioTaken = false;
  LONG counter = 0;
  const uint64_t end = list.size();
  uint64_t p = 0;
  while (p + 8 <= end) {
    const BYTE* chunk = list.data() + p;
    if (IsId(chunk, "LIST")) {
      // Skips just the id, size and type, so the walk enters the list instead of passing over it.
      p += 12;
      continue;
    }
    // What of the chunk lies inside the list; fields beyond it read as 0.
    const uint64_t size = Le32(chunk + 4);
    const uint64_t held = size < end - (p + 8) ? size : end - (p + 8);
    const BYTE* body = chunk + 8;
    if (IsId(chunk, "strh")) {
      BYTE h[56] = {};
      std::memcpy(h, body, static_cast<size_t>(held < sizeof h ? held : sizeof h));
      pairing = Pairing::None;
      if (IsId(h, "vids") && !videoTaken) {
        std::memcpy(videoHandler, h + 4, 4);
        const DWORD scale = Le32(h + 20);
        const DWORD rate = Le32(h + 24);
        // A rate of 30000 with a scale of 1001 gives about 29.97. A scale of 0 leaves the rate at
        // 0, which FrameRate later replaces.
        if (scale != 0) frameRate = static_cast<double>(rate) / static_cast<double>(scale);
        const DWORD length = Le32(h + 32);
        frameCount = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(length);
        videoStream = counter;
        videoTaken = true;
        pairing = Pairing::Video;
      } else if (IsId(h, "auds") && !audioTaken) {
        std::memcpy(audioHandler, h + 4, 4);
        audioStream = counter;
        audioTaken = true;
        pairing = Pairing::Audio;
      }
      // Every stream header counts, including unused kinds, because the chunk ids in the movie
      // carry this number.
      ++counter;
    } else if (IsId(chunk, "strf") && pairing == Pairing::Video) {
      BYTE f[40] = {};
      std::memcpy(f, body, static_cast<size_t>(held < sizeof f ? held : sizeof f));
      videoFormat.biSize = Le32(f);
      videoFormat.biWidth = static_cast<LONG>(Le32(f + 4));
      videoFormat.biHeight = static_cast<LONG>(Le32(f + 8));
      videoFormat.biPlanes = Le16(f + 12);
      videoFormat.biBitCount = Le16(f + 14);
      videoFormat.biCompression = Le32(f + 16);
      videoFormat.biSizeImage = Le32(f + 20);
      videoFormat.biXPelsPerMeter = static_cast<LONG>(Le32(f + 24));
      videoFormat.biYPelsPerMeter = static_cast<LONG>(Le32(f + 28));
      videoFormat.biClrUsed = Le32(f + 32);
      videoFormat.biClrImportant = Le32(f + 36);
      width = videoFormat.biWidth;
      height = videoFormat.biHeight;
      videoFormatTaken = true;
      pairing = Pairing::None;
    } else if (IsId(chunk, "strf") && pairing == Pairing::Audio) {
      BYTE f[18] = {};
      std::memcpy(f, body, static_cast<size_t>(held < sizeof f ? held : sizeof f));
      audioFormat.wFormatTag = Le16(f);
      audioFormat.nChannels = Le16(f + 2);
      audioFormat.nSamplesPerSec = Le32(f + 4);
      audioFormat.nAvgBytesPerSec = Le32(f + 8);
      audioFormat.nBlockAlign = Le16(f + 12);
      audioFormat.wBitsPerSample = Le16(f + 14);
      audioFormat.cbSize = Le16(f + 16);
      audioTag = audioFormat.wFormatTag;
      audioChannels = audioFormat.nChannels;
      audioRate = audioFormat.nSamplesPerSec;
      // A missing bit depth is taken as 16 here, while audioFormat keeps the 0 from the file.
      audioBits = audioFormat.wBitsPerSample == 0 ? 16 : audioFormat.wBitsPerSample;
      pairing = Pairing::None;
    } else {
      pairing = Pairing::None;
    }
    p += 8 + Even(size);
  }
}

// Lists inside the movie data are entered, and chunks that are not media are stepped over. The
// walk runs to the end of the file, not of the "movi" list.
void AviDemuxer::ScanMovi() {
  rawIndex.clear();
  uint64_t position = moviPosition;
  while (position + 8 <= fileSize) {
    BYTE chunk[8];
    if (ReadAt(position, chunk, 8) < 8) break;
    if (IsId(chunk, "LIST")) {
      position += 12;
      continue;
    }
    const DWORD size = Le32(chunk + 4);
    if (IsMediaChunk(chunk)) {
      AviRawIndexEntry e;
      std::memcpy(e.id, chunk, 4);
      // A scan learns nothing about key frames, so IsKeyFrame is false for scanned frames.
      e.flags = 0;
      e.offset = static_cast<DWORD>(position);
      e.size = size;
      rawIndex.push_back(e);
    }
    position += 8 + Even(size);
  }
}

bool AviDemuxer::BuildIndexes(bool relative) {
  videoIndex.clear();
  audioIndex.clear();
  // Turns a chunk offset into the position of its data, past the 8-byte chunk header. Relative
  // offsets start 4 bytes before moviPosition, so -4 + 8 leaves +4: with moviPosition 2048, offset
  // 4 gives 2056.
  const uint64_t base = relative ? static_cast<uint64_t>(moviPosition) + 4 : 8;
  uint64_t before = 0;
  for (const AviRawIndexEntry& e : rawIndex) {
    uint64_t offset = e.offset + base;
    // Keeps offsets within the file, so that subtracting them from fileSize here and in ReadFrame
    // cannot wrap.
    if (offset > fileSize) offset = fileSize;
    if (std::memcmp(e.id, videoChunkId, 3) == 0) {
      videoIndex.push_back({static_cast<DWORD>(offset), e.size, e.flags});
    } else if (std::memcmp(e.id, audioChunkId, 4) == 0) {
      // Only what the file holds of the chunk counts as soundtrack.
      const uint64_t held = fileSize - offset;
      const DWORD size = e.size < held ? e.size : static_cast<DWORD>(held);
      // Stores how much soundtrack lies before the chunk, which SeekAudio searches. Chunks of
      // 4000, 4000 and 1000 bytes get 0, 4000 and 8000, with 9000 in total.
      audioIndex.push_back({static_cast<DWORD>(offset), size, static_cast<DWORD>(before)});
      before += size;
      if (before > 0x7FFFFFFFu) before = 0x7FFFFFFFu;
    }
  }
  rawIndex.clear();
  rawIndex.shrink_to_fit();
  // The number of frames found replaces the one from the stream header.
  frameCount = static_cast<LONG>(videoIndex.size());
  audioChunkCount = static_cast<LONG>(audioIndex.size());
  audioBytes = static_cast<LONG>(before);
  if (frameCount == 0) {
    audioIndex.clear();
    audioChunkCount = 0;
    audioBytes = 0;
    return false;
  }
  return true;
}

double AviDemuxer::FrameRate() {
  // The replacement is stored, so DurationMs, which gives 0 for a rate of 0, uses 25 after this
  // call.
  if (frameRate == 0.0 || frameRate == 23.0) frameRate = 25.0;
  return frameRate;
}

DWORD AviDemuxer::DurationMs() {
  if (frameRate == 0.0) return 0;
  const double ms = static_cast<double>(frameCount) * 1000.0 / frameRate;
  // Written as a negation so that a NaN would also give 0. For 250 frames at 25 per second the
  // result is 10000.
  if (!(ms > 0.0)) return 0;
  if (ms >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<DWORD>(ms);
}

// A result of 0 means a dropped frame or no frame at this position. The size is the recorded one
// and may exceed what the file holds.
DWORD AviDemuxer::NextFrameSize() {
  if (videoIndex.empty() || currentFrame < 0 || currentFrame >= frameCount) return 0;
  return videoIndex[static_cast<size_t>(currentFrame)].size;
}

// Returns 0 when the whole frame was read, its recorded size when the data fell short, and -1 when
// the position is out of range or memory ran out. Without an index it still advances and returns
// 0.
LONG AviDemuxer::ReadFrame(BYTE** buffer) {
  if (videoIndex.empty() || !buffer) {
    if (currentFrame < 0x7FFFFFFF) ++currentFrame;
    return 0;
  }
  if (currentFrame < 0 || currentFrame >= frameCount) return -1;
  std::lock_guard<std::mutex> hold(mutex);
  const AviVideoIndexEntry& frame = videoIndex[static_cast<size_t>(currentFrame)];
  // A zero-size frame (a dropped frame) leaves the buffer as it is; a size
  // running past the end of the file is read only as far as the file goes.
  const uint64_t held = fileSize - frame.offset;
  const DWORD want = frame.size < held ? frame.size : static_cast<DWORD>(held);
  DWORD got = 0;
  if (want > 0) {
    // The buffer must be null or come from malloc or realloc, and the caller frees it. On failure
    // the old block stays valid and the frame position does not move.
    BYTE* grown = static_cast<BYTE*>(std::realloc(*buffer, want));
    if (!grown) return -1;
    *buffer = grown;
    got = ReadAt(frame.offset, grown, want);
  }
  ++currentFrame;
  if (got == frame.size) return 0;
  return frame.size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(frame.size);
}

// Fills the buffer across chunk borders. With two chunks of 4000, an offset of 3000 and a count of
// 2000, it takes 1000 bytes from each and stops at offset 1000 of the second. At the end of the
// soundtrack it returns 0.
LONG AviDemuxer::ReadAudio(BYTE* buffer, LONG count) {
  if (audioIndex.empty() || !buffer) return -1;
  std::lock_guard<std::mutex> hold(mutex);
  LONG copied = 0;
  if (audioChunk < 0) audioChunk = 0;
  while (copied < count && audioChunk < audioChunkCount) {
    const AviAudioIndexEntry& chunk = audioIndex[static_cast<size_t>(audioChunk)];
    const DWORD offset = audioOffset < 0 ? 0 : static_cast<DWORD>(audioOffset);
    const DWORD left = offset < chunk.size ? chunk.size - offset : 0;
    if (left == 0) {
      ++audioChunk;
      audioOffset = 0;
      continue;
    }
    const DWORD wanted = static_cast<DWORD>(count - copied);
    const DWORD n = wanted < left ? wanted : left;
    const DWORD got = ReadAt(static_cast<uint64_t>(chunk.offset) + offset, buffer + copied, n);
    // Advances by what was really read, so after a short read the next call resumes at the right
    // byte.
    audioOffset = static_cast<LONG>(offset + got);
    copied += static_cast<LONG>(got);
    if (got < n) break;
  }
  return copied;
}

int AviDemuxer::RebuildIndex() {
  ScanMovi();
  BuildIndexes(false);
  return 0;
}

// Takes no lock: MoveAudioToFrame reaches it with the mutex already held, and a std::mutex must
// not be locked twice by one thread. With chunks starting at 0, 4000 and 8000, position 5000 gives
// chunk 1, offset 1000.
int AviDemuxer::SeekAudio(LONG position) {
  if (audioIndex.empty()) return -1;
  const DWORD p = position < 0 ? 0 : static_cast<DWORD>(position);
  // The last chunk whose bytes-before value is not above p.
  size_t chunk = 0;
  if (audioIndex.size() > 1) {
    size_t lo = 0, hi = audioIndex.size();
    // Entry lo starts at or before p throughout; this holds at first because entry 0 has nothing
    // before it.
    while (hi - lo > 1) {
      const size_t mid = lo + (hi - lo) / 2;
      if (audioIndex[mid].bytesBefore <= p) lo = mid;
      else hi = mid;
    }
    chunk = lo;
  }
  audioChunk = static_cast<LONG>(chunk);
  const AviAudioIndexEntry& e = audioIndex[chunk];
  // A chunk of 1000 bytes or less is played from its beginning.
  audioOffset = e.size <= 1000 ? 0 : static_cast<LONG>(p - e.bytesBefore);
  return 0;
}

int AviDemuxer::SetFrame(LONG index) {
  if (videoIndex.empty()) return -1;
  // The upper end is not limited here; past the last frame, ReadFrame returns -1.
  currentFrame = index < 0 ? 0 : index;
  return 0;
}

void AviDemuxer::MoveAudioToFrame(LONG frame) {
  if (frameCount <= 0) return;
  // Takes the same share of the soundtrack as of the frames, then rounds down to a whole sample
  // block. Frame 1 of 3 with 100000 bytes gives 33333, or 33332 for blocks of 4.
  const double b = static_cast<double>(frame) / static_cast<double>(frameCount) * static_cast<double>(audioBytes);
  int64_t bytes = b >= 2147483647.0 ? 0x7FFFFFFF : (b <= 0.0 ? 0 : static_cast<int64_t>(b));
  const int64_t align = audioFormat.nBlockAlign == 0 ? 1 : audioFormat.nBlockAlign;
  SeekAudio(static_cast<LONG>(bytes - bytes % align));
}

int AviDemuxer::SyncAudioToVideo() {
  if (AudioStreamNumber() > 0) {
    std::lock_guard<std::mutex> hold(mutex);
    MoveAudioToFrame(currentFrame);
  }
  return 0;
}

int AviDemuxer::SeekPercent(LONG percent) {
  std::lock_guard<std::mutex> hold(mutex);
  // The product is formed in 64 bits. The search then goes forward to a key frame, and back to
  // frame 0 if none follows; 100 percent also ends at frame 0.
  int64_t f = static_cast<int64_t>(frameCount) * percent / 100;
  if (f < 0) f = 0;
  while (f < frameCount && !IsKeyFrame(static_cast<LONG>(f))) ++f;
  if (f >= frameCount) f = 0;
  SetFrame(static_cast<LONG>(f));
  if (AudioStreamNumber() != 0) MoveAudioToFrame(static_cast<LONG>(f));
  return 0;
}

int AviDemuxer::Rewind() {
  currentFrame = 0;
  audioChunk = 0;
  audioOffset = 0;
  return 0;
}

bool AviDemuxer::IsKeyFrame(LONG index) const {
  // Answering true without an index makes the key frame searches stop at once.
  if (videoIndex.empty()) return true;
  const size_t i = index < 0 || index >= frameCount ? 0 : static_cast<size_t>(index);
  return (videoIndex[i].flags & kAviKeyFrame) != 0;
}

int AviDemuxer::NextKeyFrame() {
  std::lock_guard<std::mutex> hold(mutex);
  // Steps before testing, so a key frame at the present position is left behind. With none ahead,
  // the position ends at frameCount.
  do {
    if (currentFrame == 0x7FFFFFFF) break;
    ++currentFrame;
  } while (currentFrame < frameCount && !IsKeyFrame(currentFrame));
  return 0;
}

int AviDemuxer::PreviousKeyFrame() {
  std::lock_guard<std::mutex> hold(mutex);
  // ReadFrame leaves the position one past the frame it read, so after frame 10 it is 11, and
  // going back 2 starts the search at frame 9. Frame 0 is accepted without a test.
  if (currentFrame > 1) currentFrame -= 2;
  while (currentFrame > 0 && !IsKeyFrame(currentFrame)) {
    // Every position past the last frame tests the first entry: step over
    // them at once.
    if (currentFrame > frameCount) currentFrame = frameCount;
    --currentFrame;
  }
  return 0;
}
