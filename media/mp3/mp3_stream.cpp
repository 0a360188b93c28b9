// The MP3 stream: input ring refills from an archive member or a movie's
// soundtrack, frame decoding into the mixer's buffers, and looping music.
#include "media/mp3/mp3_stream.h"

#include <cstdint>
#include <cstring>

#include "engine/io/archive_manager.h"
#include "media/avi/avi_demuxer.h"
#include "platform/files.h"

Mp3Stream::Mp3Stream()
    : source(nullptr), demuxer(nullptr), sourceKind(0), endOfStream(0), loop(1), sourceDone(0), ring(), decoder(),
      pcm() {
  directGate = -1;
  exclusive = 0;
  registered = 0;
  ResetMp3Decoder(&decoder, &ring);
}

Mp3Stream::~Mp3Stream() { Close(); }

int Mp3Stream::Init() {
  ResetMp3Decoder(&decoder, &ring);
  ring.data[0] = 0;
  endOfStream = 0;
  return 0;
}

int Mp3Stream::OpenFile(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
  if (!archiveManager) return -1;
  ByteStream* opened = archiveManager->Open(name, folder, archive, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!opened) return -1;
  Close();
  source = opened;
  sourceKind = 0;
  exclusive = 1;
  bitsPerSample = 16;
  if (!Prime()) {
    Close();
    return -1;
  }
  sampleRate = SampleRate();
  return 0;
}

int Mp3Stream::AttachDemuxer(AviDemuxer* source_) {
  if (!source_) return -1;
  demuxer = source_;
  sourceKind = 1;
  exclusive = 1;
  bitsPerSample = 16;
  if (!Prime()) return -1;
  sampleRate = SampleRate();
  return 0;
}

int Mp3Stream::Close() {
  if (source) {
    source->Close();
    delete source;
    source = nullptr;
  }
  return 0;
}

DWORD Mp3Stream::SampleRate() const {
  static const DWORD kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  const Mp3FrameHeader& h = decoder.header;
  if ((h.id == 0 || h.id == 1) && h.samplingIndex >= 0 && h.samplingIndex <= 2) return kRates[h.id][h.samplingIndex];
  return 44100;
}

bool Mp3Stream::Prime() {
  endOfStream = 0;
  ResetMp3Decoder(&decoder, &ring);
  ring.data[0] = 0;
  sourceDone = 0;
  if (sourceKind == 0) RewindFile();
  Refill();
  const int32_t read = ring.read;
  const int32_t last = ring.last;
  // False syncs (a tag's text, junk) are passed over as decoding does.
  while (DecodeMp3Frame(&ring, pcm, &decoder) == kMp3BadHeader) {
  }
  ring.read = read;
  ring.last = last;
  // The first output decodes the same frame again from a clean decoder, as
  // any later start of the stream would: the priming pass leaves no overlap,
  // synthesis history or reservoir bytes behind.
  const Mp3FrameHeader header = decoder.header;
  const int32_t channels = decoder.channels;
  const int32_t values = decoder.valuesPerFrame;
  ResetMp3Decoder(&decoder, &ring);
  ring.read = read;
  ring.last = last;
  decoder.header = header;
  decoder.channels = channels;
  decoder.valuesPerFrame = values;
  frameBytes = static_cast<DWORD>(2 * values);
  bitsPerSample = 16;
  return values > 0;
}

int Mp3Stream::Fill(BYTE* buffer, int count, DWORD, DWORD) {
  if (count <= 0) return 0;
  if (endOfStream) {
    std::memset(buffer, 0, static_cast<size_t>(count));
    return 0;
  }
  while (count > 0) {
    const int n = DecodeFrame(buffer, count);
    if (n == 0) {
      std::memset(buffer, 0, static_cast<size_t>(count));
      break;
    }
    buffer += n;
    count -= n;
  }
  return 0;
}

int Mp3Stream::DecodeFrame(BYTE* destination, int room) {
  // Straight into the mixer's buffer only when the largest frame fits there:
  // a frame can be longer than the one the stream was opened on.
  const bool direct = registered == 1 && directGate == -1 && decoder.channels > 1 && room >= kMp3MaxFrameBytes &&
                      reinterpret_cast<uintptr_t>(destination) % alignof(int16_t) == 0;
  int16_t* target = direct ? reinterpret_cast<int16_t*>(destination) : pcm;
  bool rewound = false;
  for (;;) {
    const int r = DecodeMp3Frame(&ring, target, &decoder);
    if (r == kMp3Decoded) break;
    // A false sync: the search goes on past it.
    if (r == kMp3BadHeader) continue;
    if (r == kMp3ReservoirUnderflow) return 0;  // silence for the rest of this fill
    // No sync, or a frame not wholly in the ring: more bytes while the source
    // has them; at its end, the file's start (once per frame asked for: a
    // member with nothing decodable in it gives silence) or the end.
    if (!sourceDone && Refill() > 0) continue;
    if (loop == 1 && sourceKind == 0 && source && !rewound) {
      rewound = true;
      RewindFile();
      Refill();
      continue;
    }
    endOfStream = 1;
    return 0;
  }
  int written;
  if (direct) {
    written = 2 * decoder.valuesPerFrame;
    // A mono frame fills only the left slots.
    if (decoder.channels == 1)
      for (int i = 0; 2 * i + 1 < decoder.valuesPerFrame; ++i) target[2 * i + 1] = target[2 * i];
  } else {
    written = CopyPcm(destination, room);
  }
  if (Unread() < kMp3RefillBelow) Refill();
  return written;
}

int Mp3Stream::CopyPcm(BYTE* destination, int room) {
  const int values = decoder.valuesPerFrame;
  if (decoder.channels == 1)
    for (int i = 0; 2 * i + 1 < values; ++i) pcm[2 * i + 1] = pcm[2 * i];
  const int bytes = 2 * values < room ? 2 * values : room;
  std::memcpy(destination, pcm, static_cast<size_t>(bytes));
  return bytes;
}

int32_t Mp3Stream::Refill() { return FillRing(); }

int32_t Mp3Stream::ReadFromSource(int32_t at, int32_t count) {
  if (count <= 0) return 0;
  if (sourceKind == 0) {
    if (!source) return 0;
    return static_cast<int32_t>(source->Read(ring.data + at, static_cast<DWORD>(count)));
  }
  if (!demuxer) return 0;
  const LONG n = demuxer->ReadAudio(ring.data + at, count);
  return n < 0 ? 0 : (n > count ? count : n);
}

void Mp3Stream::CommitBytes(int32_t n) {
  ring.last = (ring.last + n) & (kMp3RingSize - 1);
  ring.data[ring.last] = 0;
}

void Mp3Stream::RewindFile() {
  ring.read = 0;
  ring.last = 0;
  ring.data[0] = 0;
  sourceDone = 0;
  if (!source) return;
  uint8_t head[10];
  source->Seek(0, 0);
  const DWORD got = source->Read(head, sizeof head);
  source->Seek(Id3v2TagLength(head, static_cast<int32_t>(got)), 0);
}

// New bytes go from `last` (the zero's place) on, up to the end of the data
// and then from its start, as far as the byte before `read`: one place always
// stays for the zero. An empty ring starts again at 0. A source that gives
// fewer bytes than asked for is done.
int32_t Mp3Stream::FillRing() {
  if (sourceDone) return 0;
  const int32_t space = kMp3RingSize - 1 - Unread();
  if (ring.read == ring.last) {
    ring.read = 0;
    ring.last = 0;
    ring.data[0] = 0;
  }
  int32_t total = 0;
  while (total < space) {
    const int32_t at = (ring.last + total) & (kMp3RingSize - 1);
    const int32_t piece = space - total < kMp3RingSize - at ? space - total : kMp3RingSize - at;
    const int32_t n = ReadFromSource(at, piece);
    total += n;
    if (n < piece) {
      sourceDone = 1;
      break;
    }
  }
  CommitBytes(total);
  return total;
}
