// The MP3 stream through the audio engine on the headless device: what the
// device plays equals the mp3dec tool's decode of the same bytes, for music
// from the program folder (which loops) and for a movie's soundtrack (which
// ends in silence).
#include "media/mp3/mp3_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_engine.h"
#include "engine/io/archive_manager.h"
#include "media/avi/avi_demuxer.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/media/avi/avi_builder.h"
#include "tests/platform/host_folders.h"

namespace {

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/mp3stream_" + std::to_string(getpid()) + "_" + name;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Tones and a little noise, as a 16-bit WAV, encoded by lame without an info
// frame so every frame is audio.
std::vector<uint8_t> EncodeTestMusic(int rate, int channels, double seconds, const std::string& lameOptions) {
  const int n = static_cast<int>(rate * seconds);
  std::vector<uint8_t> wav;
  auto put32 = [&wav](uint32_t v) { avi_builder::Put32(wav, v); };
  auto put16 = [&wav](uint32_t v) { avi_builder::Put16(wav, v); };
  const uint32_t dataBytes = static_cast<uint32_t>(n * channels * 2);
  avi_builder::PutId(wav, "RIFF");
  put32(36 + dataBytes);
  avi_builder::PutId(wav, "WAVE");
  avi_builder::PutId(wav, "fmt ");
  put32(16);
  put16(1);
  put16(static_cast<uint32_t>(channels));
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate * channels * 2));
  put16(static_cast<uint32_t>(channels * 2));
  put16(16);
  avi_builder::PutId(wav, "data");
  put32(dataBytes);
  uint32_t noise = 99;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double v = 0.3 * std::sin(2 * 3.14159265358979 * (220.0 + 110 * c) * t) * (0.6 + 0.4 * std::sin(3 * t)) +
                       0.15 * std::sin(2 * 3.14159265358979 * 1760.0 * t * (1 + t)) +
                       0.02 * (static_cast<double>(static_cast<int32_t>(noise)) / 2147483648.0);
      put16(static_cast<uint32_t>(static_cast<int16_t>(std::lround(v * 32767))));
    }
  }
  const std::string wavPath = TempPath("in.wav");
  const std::string mp3Path = TempPath("out.mp3");
  WriteFile(wavPath, wav);
  const std::string command = "lame -S -t " + lameOptions + " " + wavPath + " " + mp3Path;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<uint8_t> mp3 = ReadFile(mp3Path);
  std::remove(wavPath.c_str());
  std::remove(mp3Path.c_str());
  return mp3;
}

// The mp3dec tool's decode of bytes, as interleaved stereo.
std::vector<int16_t> Reference(const std::vector<uint8_t>& mp3, int channels) {
  const std::string in = TempPath("ref.mp3");
  const std::string out = TempPath("ref.pcm");
  WriteFile(in, mp3);
  const std::string command = std::string(MP3DEC_PATH) + " " + in + " " + out + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> bytes = ReadFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::vector<int16_t> values(bytes.size() / 2);
  std::memcpy(values.data(), bytes.data(), values.size() * 2);
  if (channels == 2) return values;
  std::vector<int16_t> stereo;
  for (int16_t v : values) {
    stereo.push_back(v);
    stereo.push_back(v);
  }
  return stereo;
}

// Registers and starts the stream, then plays `buffers` ring buffers,
// topping the ring up after each as the shell's timer does.
std::vector<int16_t> PlayThroughEngine(AudioEngine& e, Mp3Stream& s, int buffers) {
  EXPECT_EQ(e.RegisterStream(&s), 0);
  e.StartStream(&s);
  const DWORD frames = e.bufferBytes / 4;
  for (int i = 0; i < buffers; ++i) {
    HeadlessAudioPlay(frames);
    e.Mix();
  }
  e.StopStream(&s);
  e.UnregisterStream(&s);
  return Played();
}

class Mp3StreamTest : public HeadlessAudioTest {};

struct MusicCase {
  const char* name;
  int rate, channels;
  const char* lame;
  DWORD frameBytes;
};

}  // namespace

// Music from the program folder: the device plays the file's decode, and at
// each end the file's start follows without a gap, wherever in the input ring
// the end falls: what is played is the decode of the file repeated.
TEST_F(Mp3StreamTest, MusicPlaysTheFileAndLoopsWithoutAGap) {
  const MusicCase cases[] = {
      {"stereo 44.1 kHz", 44100, 2, "-b 128 -m j", 4608},
      {"mono 44.1 kHz", 44100, 1, "-b 64 -m m", 4608},
      {"stereo 22.05 kHz", 22050, 2, "-b 48 -m j", 2304},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> mp3 = EncodeTestMusic(c.rate, c.channels, 1.3, c.lame);
    ASSERT_GT(mp3.size(), 1000u);
    std::vector<uint8_t> repeated;
    for (int i = 0; i < 8; ++i) repeated.insert(repeated.end(), mp3.begin(), mp3.end());
    const std::vector<int16_t> once = Reference(mp3, c.channels);
    const std::vector<int16_t> expected = Reference(repeated, c.channels);
    ASSERT_EQ(expected.size(), 8 * once.size());

    ScratchFolders folders;
    folders.PutData("Rooms/Garage/Garage.mp3", std::string(mp3.begin(), mp3.end()));
    ArchiveManager manager;
    manager.SetBaseFolder(ProgramFolder());
    archiveManager = &manager;
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    auto s = std::make_unique<Mp3Stream>();
    s->Init();
    ASSERT_EQ(s->OpenFile(u"Garage.mp3", u"Rooms\\Garage", u"Garage.ark"), 0);
    EXPECT_EQ(s->sampleRate, static_cast<DWORD>(c.rate));
    EXPECT_EQ(s->frameBytes, c.frameBytes);
    EXPECT_EQ(s->bitsPerSample, 16u);
    EXPECT_EQ(s->exclusive, 1);
    // About seven passes (the ring is refilled several times on the way).
    const int buffers = static_cast<int>(7 * once.size() * 2 / (5 * c.frameBytes));
    const std::vector<int16_t> played = PlayThroughEngine(e, *s, buffers);
    ASSERT_GE(played.size(), 6 * once.size());
    ASSERT_LE(played.size(), expected.size());
    ASSERT_EQ(HeadlessAudioCaptureFormat().nSamplesPerSec, static_cast<DWORD>(c.rate));
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], expected[i]) << "value " << i;
    EXPECT_FALSE(s->EndOfStream());
    s->Close();
    archiveManager = nullptr;
  }
}

// A movie's soundtrack, in odd-sized chunks and longer than the ring: every
// byte reaches the decoder once, in order, and after the last frame the
// stream stays silent.
TEST_F(Mp3StreamTest, SoundtrackPlaysEveryByteOnceThenSilence) {
  const std::vector<uint8_t> mp3 = EncodeTestMusic(44100, 2, 6.0, "-b 128 -m j");
  ASSERT_GT(mp3.size(), 90000u);
  const std::vector<int16_t> expected = Reference(mp3, 2);
  avi_builder::Movie m;
  for (size_t at = 0, i = 0; at < mp3.size(); ++i) {
    const size_t n = std::min(mp3.size() - at, static_cast<size_t>(977 + 131 * (i % 7)));
    m.audio.emplace_back(mp3.begin() + static_cast<long>(at), mp3.begin() + static_cast<long>(at + n));
    m.frames.push_back(std::vector<uint8_t>(16, static_cast<uint8_t>(i)));
    m.keys.push_back(true);
    at += n;
  }
  VectorStream file(m.Build());
  AviDemuxer demuxer;
  ASSERT_EQ(demuxer.Open(&file), 0);
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0xFFFFFFFFu);
  auto s = std::make_unique<Mp3Stream>();
  s->Init();
  ASSERT_EQ(s->AttachDemuxer(&demuxer), 0);
  EXPECT_EQ(s->sampleRate, 44100u);
  const int buffers = static_cast<int>(expected.size() * 2 / (5 * 4608)) + 8;
  const std::vector<int16_t> played = PlayThroughEngine(e, *s, buffers);
  ASSERT_GT(played.size(), expected.size() + 5 * 2304);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(played[i], expected[i]) << "value " << i;
  for (size_t i = expected.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << "value " << i;
  EXPECT_TRUE(s->EndOfStream());
  // Exhausted, it keeps giving silence.
  std::vector<BYTE> buffer(4608, 0xAA);
  EXPECT_EQ(s->Fill(buffer.data(), 4608, 44100, 16), 0);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0; }));
}

// Byte offsets of the frames of a Layer III stream without junk.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& mp3) {
  static const int kBitrates[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  std::vector<size_t> starts;
  for (size_t at = 0; at + 4 <= mp3.size();) {
    EXPECT_EQ(mp3[at], 0xFF) << at;
    if (mp3[at] != 0xFF) break;
    const int id = (mp3[at + 1] >> 3) & 1;
    const int bitrate = kBitrates[id][mp3[at + 2] >> 4];
    const int rate = kRates[id][(mp3[at + 2] >> 2) & 3];
    const int padding = (mp3[at + 2] >> 1) & 1;
    starts.push_back(at);
    at += static_cast<size_t>((id ? 144 : 72) * bitrate * 1000 / rate + padding);
  }
  return starts;
}

// The bytes of a lame file's whole frames: after an ID3v2 tag, up to what
// ends the file (a frame cut short, an ID3v1 tag).
std::vector<uint8_t> WholeFrames(const std::vector<uint8_t>& mp3) {
  static const int kBitrates[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  size_t at = 0;
  if (mp3.size() >= 10 && mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3')
    at = 10 + ((mp3[6] << 21) | (mp3[7] << 14) | (mp3[8] << 7) | mp3[9]);
  const size_t begin = at;
  while (at + 4 <= mp3.size() && mp3[at] == 0xFF && (mp3[at + 1] & 0xE0) == 0xE0) {
    const int id = (mp3[at + 1] >> 3) & 1;
    const size_t length = static_cast<size_t>((id ? 144 : 72) * kBitrates[id][mp3[at + 2] >> 4] * 1000 /
                                                  kRates[id][(mp3[at + 2] >> 2) & 3] +
                                              ((mp3[at + 2] >> 1) & 1));
    if (at + length > mp3.size()) break;
    at += length;
  }
  return std::vector<uint8_t>(mp3.begin() + static_cast<long>(begin), mp3.begin() + static_cast<long>(at));
}

// Looping music, whatever ends or starts the file: a member with an ID3v1
// tag (whose last byte, 0xFF, and the file's first byte would read as a
// sync), one with a UTF-16 ID3v2 tag (its byte-order mark reads as a sync),
// larger than the input ring or not, VBR, mono, and one cut inside its last
// frame. What is played equals the file decoded five times over: each pass
// is the file's decode alone, and the passes join as the file's whole frames
// repeated, decoded as one stream, would.
TEST_F(Mp3StreamTest, LoopedMemberEqualsTheFileDecodedFiveTimesOver) {
  struct LoopCase {
    const char* name;
    int channels;
    double seconds;
    const char* lame;
    size_t cut;  // bytes taken off the file's end
  } cases[] = {
      {"ID3v1 tag, larger than the ring", 2, 4.5, "-b 128 -m j --id3v1-only --tt Garage --ta Band", 0},
      {"UTF-16 ID3v2 tag", 2, 1.5, "-b 128 -m j --add-id3v2 --id3v2-only --id3v2-utf16 --tt Garage", 0},
      {"both tags", 2, 1.2, "-b 96 -m j --add-id3v2 --id3v2-utf16 --tt Garage", 0},
      {"untagged", 2, 1.3, "-b 128 -m j", 0},
      {"VBR", 2, 2.0, "-V 2", 0},
      {"mono", 1, 1.3, "-b 64 -m m", 0},
      {"cut inside its last frame", 2, 1.7, "-b 128 -m j", 200},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> mp3 = EncodeTestMusic(44100, c.channels, c.seconds, c.lame);
    ASSERT_GT(mp3.size(), 1000u + c.cut);
    mp3.resize(mp3.size() - c.cut);
    const std::vector<uint8_t> frames = WholeFrames(mp3);
    ASSERT_GT(frames.size(), mp3.size() / 2);
    if (c.cut == 0 && std::string(c.lame).find("id3") == std::string::npos) {
      ASSERT_EQ(frames.size(), mp3.size());
    }
    std::vector<uint8_t> repeated;
    for (int i = 0; i < 5; ++i) repeated.insert(repeated.end(), frames.begin(), frames.end());
    const std::vector<int16_t> once = Reference(mp3, c.channels);
    const std::vector<int16_t> expected = Reference(repeated, c.channels);
    ASSERT_EQ(expected.size(), 5 * once.size()) << "each pass loses no frame";

    ScratchFolders folders;
    folders.PutData("Music.mp3", std::string(mp3.begin(), mp3.end()));
    ArchiveManager manager;
    manager.SetBaseFolder(ProgramFolder());
    archiveManager = &manager;
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    auto s = std::make_unique<Mp3Stream>();
    s->Init();
    ASSERT_EQ(s->OpenFile(u"Music.mp3", u"", u"Music.ark"), 0);
    const int buffers = static_cast<int>(49 * once.size() * 2 / (10 * 5 * s->frameBytes));
    const std::vector<int16_t> played = PlayThroughEngine(e, *s, buffers);
    ASSERT_GE(played.size(), 4 * once.size() + once.size() / 2);
    ASSERT_LE(played.size(), expected.size());
    for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(played[i], once[i]) << "first pass, value " << i;
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], expected[i]) << "value " << i;
    EXPECT_FALSE(s->EndOfStream());
    s->Close();
    archiveManager = nullptr;
  }
}

// A stream opened on a lower-rate frame that then meets full-rate frames, at
// each place in the mixer's buffer: a frame longer than the buffer's
// remainder is cut to fit instead of being decoded past the buffer's end.
TEST_F(Mp3StreamTest, LongerFramesAfterTheFirstStayInsideTheBuffer) {
  const std::vector<uint8_t> low = EncodeTestMusic(22050, 2, 0.5, "-b 32 -m j");
  const std::vector<uint8_t> full = EncodeTestMusic(44100, 2, 0.8, "-b 128 -m j");
  const std::vector<size_t> starts = FrameStarts(low);
  ASSERT_GE(starts.size(), 6u);
  for (size_t lowFrames = 1; lowFrames <= 5; ++lowFrames) {
    SCOPED_TRACE(lowFrames);
    std::vector<uint8_t> mixed(low.begin(), low.begin() + static_cast<long>(starts[lowFrames]));
    mixed.insert(mixed.end(), full.begin(), full.end());
    ScratchFolders folders;
    folders.PutData("Mixed.mp3", std::string(mixed.begin(), mixed.end()));
    ArchiveManager manager;
    manager.SetBaseFolder(ProgramFolder());
    archiveManager = &manager;
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    auto s = std::make_unique<Mp3Stream>();
    s->Init();
    ASSERT_EQ(s->OpenFile(u"Mixed.mp3", u"", u"Mixed.ark"), 0);
    EXPECT_EQ(s->frameBytes, 2304u);
    const std::vector<int16_t> played = PlayThroughEngine(e, *s, 4);
    EXPECT_EQ(played.size(), 4u * 5 * 2304 / 2);
    // Also a caller's buffer of any length, odd ones included.
    std::vector<BYTE> buffer(4608 + 16, 0xAA);
    for (int count : {1, 3, 4097, 2303, 4608}) {
      std::fill(buffer.begin(), buffer.end(), 0xAA);
      s->Fill(buffer.data(), count, 0, 0);
      EXPECT_TRUE(std::all_of(buffer.begin() + count, buffer.end(), [](BYTE b) { return b == 0xAA; })) << count;
    }
    s->Close();
    archiveManager = nullptr;
  }
}

// A frame whose reservoir reaches back further than the stream holds gives
// silence for the rest of that buffer; the next buffer plays on.
TEST_F(Mp3StreamTest, ReservoirUnderflowSilencesTheRestOfTheBuffer) {
  std::vector<uint8_t> mp3 = EncodeTestMusic(44100, 2, 1.0, "-b 128 -m s");
  const std::vector<size_t> starts = FrameStarts(mp3);
  ASSERT_GT(starts.size(), 20u);
  // main_data_begin of frame 7 (the third of the second buffer) to 511.
  mp3[starts[7] + 4] = 0xFF;
  mp3[starts[7] + 5] |= 0x80;
  const std::vector<int16_t> reference = Reference(mp3, 2);  // frame 7 left out
  const size_t frame = 2304;
  std::vector<int16_t> expected(reference.begin(), reference.begin() + 7 * frame);
  expected.resize(10 * frame, 0);
  expected.insert(expected.end(), reference.begin() + 7 * frame, reference.end());
  ScratchFolders folders;
  folders.PutData("Music.mp3", std::string(mp3.begin(), mp3.end()));
  ArchiveManager manager;
  manager.SetBaseFolder(ProgramFolder());
  archiveManager = &manager;
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  e.SetVolume(0xFFFFFFFFu);
  auto s = std::make_unique<Mp3Stream>();
  s->Init();
  ASSERT_EQ(s->OpenFile(u"Music.mp3", u"", u"Music.ark"), 0);
  const std::vector<int16_t> played = PlayThroughEngine(e, *s, 6);
  ASSERT_EQ(played.size(), 6 * 5 * frame);
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], expected[i]) << "value " << i;
  s->Close();
  archiveManager = nullptr;
}

// Sources without a decodable first frame are refused.
TEST_F(Mp3StreamTest, SourcesWithoutAFrameAreRefused) {
  ScratchFolders folders;
  folders.PutData("Junk.mp3", std::string(5000, 'x'));
  folders.PutData("Empty.mp3", std::string());
  ArchiveManager manager;
  manager.SetBaseFolder(ProgramFolder());
  archiveManager = &manager;
  for (const char16_t* name : {u"Junk.mp3", u"Empty.mp3", u"Missing.mp3"}) {
    Mp3Stream s;
    s.Init();
    EXPECT_EQ(s.OpenFile(name, u"", u"None.ark"), -1);
  }
  archiveManager = nullptr;
  avi_builder::Movie m = avi_builder::SmallMovie(2);
  m.withAudio = false;
  VectorStream file(m.Build());
  AviDemuxer demuxer;
  ASSERT_EQ(demuxer.Open(&file), 0);
  Mp3Stream s;
  s.Init();
  EXPECT_EQ(s.AttachDemuxer(&demuxer), -1);
  EXPECT_EQ(s.frameBytes, 0u);
}
