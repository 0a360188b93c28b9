#include "media/avi/avi_demuxer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/media/avi/avi_builder.h"

using avi_builder::IndexKind;
using avi_builder::Movie;
using avi_builder::SmallMovie;

namespace {

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<uint8_t> ReadAllAudio(AviDemuxer& d, LONG piece) {
  std::vector<uint8_t> all;
  std::vector<BYTE> buffer(static_cast<size_t>(piece));
  for (;;) {
    const LONG n = d.ReadAudio(buffer.data(), piece);
    if (n <= 0) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
  return all;
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/avi_" + std::to_string(getpid()) + "_" + name;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct Packet {
  bool video;
  uint32_t position, size;
  bool key;
};

}  // namespace

// A movie as the reference muxer writes it: stream headers as its prober
// reports them, and the frame and audio index at the positions and sizes of
// its packet list.
TEST(AviDemuxer, MovieFromReferenceMuxer) {
  const std::string avi = TempPath("ref.avi");
  const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=15 -f lavfi -i "
                           "sine=frequency=440:sample_rate=22050 -t 2 -c:v mjpeg -c:a libmp3lame -b:a 32k -ac 1 " +
                           avi;
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::istringstream lines(RunCommand("ffprobe -v error -show_packets -show_entries packet=codec_type,pos,size,flags "
                                      "-of csv=p=0 " + avi));
  std::vector<Packet> packets;
  for (std::string line; std::getline(lines, line);) {
    char type[16], flags[8];
    unsigned size, pos;
    ASSERT_EQ(std::sscanf(line.c_str(), "%15[a-z],%u,%u,%7s", type, &size, &pos, flags), 4) << line;
    packets.push_back({std::string(type) == "video", pos, size, flags[0] == 'K'});
  }
  std::ifstream in(avi, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(avi.c_str());
  VectorStream stream(file);
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  EXPECT_STREQ(d.Name(), "AVI Demuxer");
  EXPECT_EQ(d.Width(), 64);
  EXPECT_EQ(d.Height(), 48);
  EXPECT_DOUBLE_EQ(d.FrameRate(), 15.0);
  EXPECT_STREQ(d.VideoHandler(), "MJPG");
  EXPECT_EQ(d.AudioStreamNumber(), 1);
  EXPECT_EQ(d.AudioTag(), 0x55);
  EXPECT_EQ(d.AudioChannels(), 1u);
  EXPECT_EQ(d.AudioSampleRate(), 22050u);

  std::vector<Packet> video, audio;
  for (const Packet& p : packets) (p.video ? video : audio).push_back(p);
  // The muxer keeps its timing with zero-size (dropped) frames, which the
  // prober does not list as packets.
  std::vector<AviVideoIndexEntry> coded;
  for (const AviVideoIndexEntry& e : d.Frames())
    if (e.size > 0) coded.push_back(e);
  EXPECT_LT(coded.size(), d.Frames().size());
  ASSERT_EQ(coded.size(), video.size());
  EXPECT_EQ(d.DurationMs(), static_cast<DWORD>(d.FrameCount() * 1000 / 15));
  ASSERT_EQ(d.AudioChunkCount(), static_cast<LONG>(audio.size()));
  for (size_t i = 0; i < video.size(); ++i) {
    EXPECT_EQ(coded[i].offset, video[i].position) << i;
    EXPECT_EQ(coded[i].size, video[i].size) << i;
    EXPECT_EQ((coded[i].flags & kAviKeyFrame) != 0, video[i].key) << i;
  }
  std::vector<uint8_t> soundtrack;
  for (size_t i = 0; i < audio.size(); ++i) {
    EXPECT_EQ(d.AudioChunks()[i].offset, audio[i].position) << i;
    EXPECT_EQ(d.AudioChunks()[i].size, audio[i].size) << i;
    soundtrack.insert(soundtrack.end(), file.begin() + audio[i].position,
                      file.begin() + audio[i].position + audio[i].size);
  }
  BYTE* buffer = nullptr;
  for (size_t i = 0, k = 0; i < d.Frames().size(); ++i) {
    const DWORD size = d.NextFrameSize();
    ASSERT_EQ(d.ReadFrame(&buffer), 0);
    if (size == 0) continue;
    ASSERT_EQ(size, video[k].size);
    ASSERT_EQ(std::memcmp(buffer, file.data() + video[k].position, size), 0) << i;
    ++k;
  }
  EXPECT_EQ(d.NextFrameSize(), 0u);
  EXPECT_EQ(d.ReadFrame(&buffer), -1);
  std::free(buffer);
  EXPECT_EQ(ReadAllAudio(d, 1000), soundtrack);
}

// Every way a file carries its index, and files without one: the index comes
// out the same, with key flags only where "idx1" gave them.
TEST(AviDemuxer, IndexVariants) {
  struct Case {
    const char* name;
    IndexKind index;
    bool recLists;
    const char* audioId;
    bool flagsKept;
    bool audioPlayed;
  };
  const Case cases[] = {
      {"relative", IndexKind::Relative, false, "01wb", true, true},
      {"absolute", IndexKind::Absolute, false, "01wb", true, true},
      {"matching neither: scanned", IndexKind::Mismatched, false, "01wb", false, true},
      {"no idx1: scanned", IndexKind::None, false, "01wb", false, true},
      {"rec lists, relative", IndexKind::Relative, true, "01wb", true, true},
      {"rec lists, scanned", IndexKind::None, true, "01wb", false, true},
      {"upper-case audio, scanned", IndexKind::None, false, "01WB", false, false},
      {"upper-case audio, indexed", IndexKind::Relative, false, "01WB", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Movie m = SmallMovie();
    m.index = c.index;
    m.recLists = c.recLists;
    m.audioId = c.audioId;
    VectorStream stream(m.Build());
    AviDemuxer d;
    ASSERT_EQ(d.Open(&stream), 0);
    ASSERT_TRUE(d.HasVideoIndex());
    ASSERT_EQ(d.FrameCount(), 6);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(d.Frames()[i].offset, m.frameData[i]);
      EXPECT_EQ(d.Frames()[i].size, m.frames[i].size());
      EXPECT_EQ(d.Frames()[i].flags, c.flagsKept && m.keys[i] ? kAviKeyFrame : 0u);
    }
    if (c.audioPlayed) {
      ASSERT_EQ(d.AudioChunkCount(), 6);
      for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d.AudioChunks()[i].offset, m.audioData[i]);
      EXPECT_EQ(ReadAllAudio(d, 777), Concat(m.audio));
      EXPECT_EQ(d.AudioBytes(), static_cast<LONG>(Concat(m.audio).size()));
    } else {
      EXPECT_EQ(d.AudioChunkCount(), 0);
      BYTE b[16];
      EXPECT_EQ(d.ReadAudio(b, 16), -1);
    }
  }
}

TEST(AviDemuxer, FramesReadInOrderUntilThePastTheEnd) {
  Movie m = SmallMovie();
  VectorStream stream(m.Build());
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  BYTE* buffer = nullptr;
  for (size_t i = 0; i < m.frames.size(); ++i) {
    EXPECT_EQ(d.CurrentFrame(), static_cast<LONG>(i));
    ASSERT_EQ(d.NextFrameSize(), m.frames[i].size());
    ASSERT_EQ(d.ReadFrame(&buffer), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + m.frames[i].size()), m.frames[i]);
  }
  EXPECT_EQ(d.ReadFrame(&buffer), -1);
  EXPECT_EQ(d.CurrentFrame(), 6);
  // A null buffer pointer only counts on; SetFrame brings it back.
  EXPECT_EQ(d.SetFrame(-3), 0);
  EXPECT_EQ(d.ReadFrame(nullptr), 0);
  EXPECT_EQ(d.CurrentFrame(), 1);
  std::free(buffer);
}

// A zero-size chunk is a dropped frame: the buffer keeps the previous frame.
TEST(AviDemuxer, ZeroSizeFrameKeepsTheBuffer) {
  Movie m = SmallMovie(3);
  m.frames[1].clear();
  VectorStream stream(m.Build());
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  BYTE* buffer = nullptr;
  ASSERT_EQ(d.ReadFrame(&buffer), 0);
  BYTE* kept = buffer;
  EXPECT_EQ(d.NextFrameSize(), 0u);
  EXPECT_EQ(d.ReadFrame(&buffer), 0);
  EXPECT_EQ(buffer, kept);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + m.frames[0].size()), m.frames[0]);
  ASSERT_EQ(d.ReadFrame(&buffer), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + m.frames[2].size()), m.frames[2]);
  std::free(buffer);
}

// A file cut inside its last frame loses its index; the scan finds the frame,
// whose read comes short and returns its size.
TEST(AviDemuxer, TruncatedLastFrameReadsShort) {
  Movie m = SmallMovie(3);
  m.withAudio = false;
  std::vector<uint8_t> file = m.Build();
  file.resize(m.frameData[2] + 10);
  VectorStream stream(file);
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  ASSERT_EQ(d.FrameCount(), 3);
  BYTE* buffer = nullptr;
  EXPECT_EQ(d.ReadFrame(&buffer), 0);
  EXPECT_EQ(d.ReadFrame(&buffer), 0);
  EXPECT_EQ(d.ReadFrame(&buffer), static_cast<LONG>(m.frames[2].size()));
  EXPECT_EQ(d.CurrentFrame(), 3);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), std::vector<uint8_t>(m.frames[2].begin(), m.frames[2].begin() + 10));
  std::free(buffer);
}

TEST(AviDemuxer, FrameRateReadBack) {
  struct Case {
    uint32_t rate, scale;
    double expected;
  };
  for (const Case& c : {Case{23, 1, 25.0}, Case{15, 0, 25.0}, Case{0, 1, 25.0}, Case{30000, 1001, 30000.0 / 1001},
                        Case{46, 2, 25.0}, Case{15, 1, 15.0}}) {
    Movie m = SmallMovie(2);
    m.rate = c.rate;
    m.scale = c.scale;
    VectorStream stream(m.Build());
    AviDemuxer d;
    ASSERT_EQ(d.Open(&stream), 0);
    // The duration uses the rate as stored: 0 when the header gave none.
    EXPECT_EQ(d.DurationMs(), c.scale == 0 || c.rate == 0 ? 0u : static_cast<DWORD>(2 * 1000.0 / (double(c.rate) / c.scale)));
    EXPECT_DOUBLE_EQ(d.FrameRate(), c.expected) << c.rate << "/" << c.scale;
  }
}

// Audio positions: inside a chunk of at most 1,000 bytes the read starts at
// the chunk's first byte, inside a longer one at the byte asked for.
TEST(AviDemuxer, SeekAudio) {
  Movie m = SmallMovie();  // chunks of 400, 700, 1000, 1300, 1600, 1900 bytes
  const std::vector<uint8_t> all = Concat(m.audio);
  VectorStream stream(m.Build());
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  struct Case {
    LONG position;
    size_t expectedStart;
  };
  for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{399, 0}, Case{400, 400}, Case{1500, 1100}, Case{2100, 2100},
                        Case{2500, 2500}, Case{5899, 5899}}) {
    ASSERT_EQ(d.SeekAudio(c.position), 0);
    EXPECT_EQ(ReadAllAudio(d, 333), std::vector<uint8_t>(all.begin() + static_cast<long>(c.expectedStart), all.end()))
        << c.position;
  }
  ASSERT_EQ(d.SeekAudio(1 << 30), 0);
  BYTE b[8];
  EXPECT_EQ(d.ReadAudio(b, 8), 0);
}

TEST(AviDemuxer, KeyFramesAndSeeks) {
  Movie m = SmallMovie(10);  // key frames 0, 4, 8
  m.blockAlign = 4;
  VectorStream stream(m.Build());
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  EXPECT_EQ(d.NextKeyFrame(), 0);
  EXPECT_EQ(d.CurrentFrame(), 4);
  d.NextKeyFrame();
  EXPECT_EQ(d.CurrentFrame(), 8);
  d.NextKeyFrame();
  EXPECT_EQ(d.CurrentFrame(), 10);
  d.PreviousKeyFrame();
  EXPECT_EQ(d.CurrentFrame(), 8);
  d.SetFrame(6);
  d.PreviousKeyFrame();
  EXPECT_EQ(d.CurrentFrame(), 4);
  // Past the end every position tests the first frame, a key frame here.
  d.SetFrame(1000000000);
  d.PreviousKeyFrame();
  EXPECT_EQ(d.CurrentFrame(), 999999998);
  d.SeekPercent(45);  // frame 4 is a key frame
  EXPECT_EQ(d.CurrentFrame(), 4);
  d.SeekPercent(95);  // no key frame after 9: back to the start
  EXPECT_EQ(d.CurrentFrame(), 0);
  // Audio follows the video's share of the soundtrack, on a block boundary.
  d.SetFrame(5);
  d.SyncAudioToVideo();
  const std::vector<uint8_t> all = Concat(m.audio);
  const size_t b = static_cast<size_t>(5.0 / 10 * static_cast<double>(all.size()));
  const size_t at = b - b % 4;
  const std::vector<uint8_t> rest = ReadAllAudio(d, 4096);
  ASSERT_GE(rest.size(), 4u);
  // at falls in chunk 6 (2,200 bytes, so not rounded to its start).
  EXPECT_EQ(rest, std::vector<uint8_t>(all.begin() + static_cast<long>(at), all.end()));
}

TEST(AviDemuxer, NoAudio) {
  for (int variant = 0; variant < 2; ++variant) {
    Movie m = SmallMovie(2);
    if (variant == 0) m.withAudio = false;
    else m.channels = 0;
    VectorStream stream(m.Build());
    AviDemuxer d;
    ASSERT_EQ(d.Open(&stream), 0);
    EXPECT_EQ(d.AudioStreamNumber(), 0);
    EXPECT_EQ(d.AudioChunkCount(), 0);
    BYTE b[4];
    EXPECT_EQ(d.ReadAudio(b, 4), -1);
    EXPECT_EQ(d.SeekAudio(0), -1);
  }
}

// Short and oversized chunks: short format blocks read as zeros past their
// end, sizes beyond what a list or the file holds are not followed.
TEST(AviDemuxer, DamagedHeaders) {
  {  // A 16-byte PCM format block.
    Movie m = SmallMovie(2);
    m.audioTag = 1;
    m.bits = 16;
    m.audioStrfBytes = 16;
    VectorStream stream(m.Build());
    AviDemuxer d;
    ASSERT_EQ(d.Open(&stream), 0);
    EXPECT_EQ(d.AudioTag(), 1);
    EXPECT_EQ(d.AudioBitsPerSample(), 16u);
    EXPECT_EQ(d.AudioFormat()->cbSize, 0);
  }
  {  // A 10-byte one: bits per sample missing, read as 16.
    Movie m = SmallMovie(2);
    m.bits = 8;
    m.audioStrfBytes = 10;
    VectorStream stream(m.Build());
    AviDemuxer d;
    ASSERT_EQ(d.Open(&stream), 0);
    EXPECT_EQ(d.AudioBitsPerSample(), 16u);
    EXPECT_EQ(d.AudioFormat()->nBlockAlign, 0);
  }
  {  // A stream header cut before its length: no frames, not a movie.
    Movie m = SmallMovie(2);
    m.strhBytes = 30;
    VectorStream stream(m.Build());
    AviDemuxer d;
    EXPECT_EQ(d.Open(&stream), -1);
  }
  // A size field replaced by a huge value, at each chunk in turn.
  Movie m = SmallMovie(4);
  const std::vector<uint8_t> good = m.Build();
  for (const char* id : {"hdrl", "strl", "strh", "strf", "avih", "movi", "idx1", "00dc", "01wb", "JUNK"}) {
    for (uint32_t size : {0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFF0u, 0u, 1u}) {
      std::vector<uint8_t> file = good;
      for (size_t at = 0; at + 4 <= file.size(); ++at) {
        if (std::memcmp(file.data() + at, id, 4) != 0) continue;
        const size_t field = (std::strcmp(id, "hdrl") == 0 || std::strcmp(id, "movi") == 0 ||
                              std::strcmp(id, "strl") == 0) ? at - 4 : at + 4;
        std::memcpy(file.data() + field, &size, 4);
        break;
      }
      VectorStream stream(file);
      AviDemuxer d;
      if (d.Open(&stream) != 0) continue;
      BYTE* buffer = nullptr;
      for (LONG i = 0; i < d.FrameCount() && i < 100; ++i) {
        if (d.ReadFrame(&buffer) != 0) break;
      }
      std::free(buffer);
      ReadAllAudio(d, 1024);
    }
  }
  // Index entries pointing outside the file: the reads stop at its end.
  std::vector<uint8_t> file = good;
  const size_t idx = file.size() - (8 * 16) - 8;
  ASSERT_EQ(std::memcmp(file.data() + idx, "idx1", 4), 0);
  uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(file.data() + idx + 8 + 16 * 2 + 12, &huge, 4);  // size of frame 1
  std::memcpy(file.data() + idx + 8 + 16 * 4 + 8, &huge, 4);   // offset of frame 2
  std::memcpy(file.data() + idx + 8 + 16 * 5 + 12, &huge, 4);  // size of audio chunk 2
  VectorStream stream(file);
  AviDemuxer d;
  ASSERT_EQ(d.Open(&stream), 0);
  BYTE* buffer = nullptr;
  EXPECT_EQ(d.ReadFrame(&buffer), 0);
  EXPECT_EQ(d.ReadFrame(&buffer), 0x7FFFFFFF);  // short read
  EXPECT_EQ(d.ReadFrame(&buffer), 0x7FFFFFFF & static_cast<LONG>(m.frames[2].size()));
  std::free(buffer);
  EXPECT_EQ(ReadAllAudio(d, 4096).size(), static_cast<size_t>(d.AudioBytes()));
}

// Every prefix of a movie opens or is refused, and what opens reads safely.
TEST(AviDemuxer, EveryTruncation) {
  Movie m = SmallMovie(3);
  const std::vector<uint8_t> good = m.Build();
  int opened = 0;
  for (size_t n = 0; n <= good.size(); ++n) {
    VectorStream stream(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    AviDemuxer d;
    if (d.Open(&stream) != 0) continue;
    ++opened;
    BYTE* buffer = nullptr;
    for (LONG i = 0; i < d.FrameCount(); ++i) {
      if (d.ReadFrame(&buffer) != 0) break;
    }
    std::free(buffer);
    EXPECT_LE(ReadAllAudio(d, 512).size(), Concat(m.audio).size());
  }
  EXPECT_GT(opened, 0);
}
