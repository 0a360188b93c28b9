// The movie player on the headless backend: a movie made of the test-content
// encoder's VP3 frames (and lame's MP3 soundtrack), played with a scripted
// event pump that controls the virtual clock and looks at the panel once per
// pass.
#include "media/movie/movie_player.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_engine.h"
#include "engine/ui/input_event.h"
#include "media/avi/avi_demuxer.h"
#include "media/movie/yuv_to_rgb565.h"
#include "media/mp3/mp3_stream.h"
#include "platform/headless/virtual_clock.h"
#include "platform/headless/wave_capture.h"
#include "tests/engine/graphics/device_fixture.h"
#include "tests/media/avi/avi_builder.h"
#include "tests/platform/host_folders.h"
#include "tools/vp3dec/vp3_stream_file.h"

namespace {

constexpr int kW = 64, kH = 48, kFrames = 10;
DWORD kStart = 5000000;  // the tick count when a movie starts

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/movie_" + std::to_string(getpid()) + "_" + name;
}

// The encoder's frames and our decoder's pictures of them (planar, top-down).
struct VideoFixture {
  Vp3StreamFile stream;
  std::vector<uint8_t> pictures;
  VideoFixture() {
    const std::string vp3s = TempPath("t.vp3s"), yuv = TempPath("t.yuv");
    const std::string enc = std::string(VP3ENC_PATH) + " --size 64x48 --frames 10 --pattern moving --keyint 4 " + vp3s;
    const std::string dec = std::string(VP3DEC_PATH) + " " + vp3s + " " + yuv;
    EXPECT_EQ(std::system(enc.c_str()), 0);
    EXPECT_EQ(std::system(dec.c_str()), 0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Vp3ReadWholeFile(vp3s, &bytes));
    std::string error;
    EXPECT_TRUE(Vp3ParseStream(bytes, &stream, &error)) << error;
    EXPECT_TRUE(Vp3ReadWholeFile(yuv, &pictures));
    std::remove(vp3s.c_str());
    std::remove(yuv.c_str());
  }
  // Picture k as the panel must show it: centred on the landscape screen,
  // logical pixel (x, y) at panel column y, row 219 - x.
  std::vector<WORD> Expected(int k) const {
    std::vector<WORD> panel(kPanelWidth * kPanelHeight, 0);
    const size_t frameBytes = kW * kH * 3 / 2;
    const uint8_t* y = pictures.data() + k * frameBytes;
    const uint8_t* u = y + kW * kH;
    const uint8_t* v = u + kW * kH / 4;
    const int x0 = (220 - kW) / 2, y0 = (176 - kH) / 2;
    for (int t = 0; t < kH; ++t)
      for (int x = 0; x < kW; ++x) {
        const int c = (t / 2) * (kW / 2) + x / 2;
        panel[(219 - (x0 + x)) * kPanelWidth + (y0 + t)] = YuvToRgb565(y[t * kW + x], u[c], v[c]);
      }
    return panel;
  }
};

const VideoFixture& Video() {
  static VideoFixture* fixture = new VideoFixture();
  return *fixture;
}

// The event pump: one call per pass of the player.
struct Script {
  int passes = 0;
  std::vector<std::vector<WORD>> shown;  // the panel at each pass
  int keyAtPass = 0;                     // 0: no key
  std::map<int, LONG> lateness;          // pass p: the next frame's read comes this late
  LONG passMs = 0;                       // each pass takes at least this long
  AudioEngine* mixer = nullptr;
  std::vector<DWORD> volumes;
  std::vector<BYTE> mutes;
};
Script* script = nullptr;

DWORD Due(int k) { return kStart + static_cast<DWORD>(static_cast<float>(k) * 1000.0f / 15.0f); }

void Pump(InputEvent* record, InputEvent*, InputEventSource*) {
  Script& s = *script;
  ++s.passes;
  s.shown.push_back(PanelImage());
  if (s.mixer) {
    s.volumes.push_back(s.mixer->volume);
    s.mutes.push_back(s.mixer->mute);
  }
  record->message = s.passes == s.keyAtPass ? 0x100 : 0;
  // The pass waits for frame `passes` to be due; the next read comes then, or
  // as late as the script says.
  DWORD to = Due(s.passes);
  auto late = s.lateness.find(s.passes);
  if (late != s.lateness.end()) to = Due(s.passes + 1) + static_cast<DWORD>(late->second);
  if (s.passMs > 0 && static_cast<LONG>(VirtualClockNow() + static_cast<DWORD>(s.passMs) - to) > 0)
    to = VirtualClockNow() + static_cast<DWORD>(s.passMs);
  if (static_cast<LONG>(to - VirtualClockNow()) > 0) VirtualClockSet(to);
  HeadlessAudioRun();
  if (s.mixer) s.mixer->Mix();
}

struct MovieOptions {
  const char* handler = "vp31";
  bool withAudio = false;
  uint16_t audioTag = 0x55;
  std::vector<uint8_t> mp3;
  int emptyFrame = -1;
};

std::vector<uint8_t> BuildMovie(const MovieOptions& o) {
  avi_builder::Movie m;
  m.handler = o.handler;
  m.width = kW;
  m.height = kH;
  m.rate = 15;
  m.withAudio = o.withAudio;
  m.audioTag = o.audioTag;
  for (size_t i = 0; i < Video().stream.frames.size(); ++i) {
    m.frames.push_back(static_cast<int>(i) == o.emptyFrame ? std::vector<uint8_t>() : Video().stream.frames[i]);
    m.keys.push_back(i % 4 == 0);
  }
  if (o.withAudio) {
    const size_t per = o.mp3.size() / m.frames.size() + 1;
    for (size_t at = 0; at < o.mp3.size(); at += per)
      m.audio.emplace_back(o.mp3.begin() + static_cast<long>(at),
                           o.mp3.begin() + static_cast<long>(std::min(o.mp3.size(), at + per)));
  }
  return m.Build();
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  MoviePlayerTest() {
    HeadlessAudioResetSetup();
    device = OpenDevice();
    VirtualClockSetReadStep(0);
    VirtualClockSet(kStart);
    events.pump = &Pump;
    script = &s;
  }
  ~MoviePlayerTest() override {
    VirtualClockSetReadStep(1);
    script = nullptr;
    HeadlessAudioResetSetup();
  }
  // Writes the movie and opens a player on it.
  std::unique_ptr<MoviePlayer> OpenMovie(const MovieOptions& o, AudioEngine* mixer = nullptr) {
    const std::vector<uint8_t> file = BuildMovie(o);
    folders.PutData("Movies/Test.avi", std::string(file.begin(), file.end()));
    auto player = std::make_unique<MoviePlayer>();
    player->Init(device.get(), mixer, &events);
    EXPECT_EQ(player->Open((std::u16string(ProgramFolder()) + u"\\Movies\\Test.avi").c_str()), 0);
    return player;
  }
  bool PanelBlack() {
    for (WORD w : PanelImage())
      if (w) return false;
    return true;
  }

  ScratchFolders folders;
  std::unique_ptr<GapiDevice> device;
  InputEventSource events;
  Script s;
};

}  // namespace

// Every frame is shown in the pass after its read, at the file's rate; the
// read after the last frame ends the movie with -1 and the screen is black.
TEST_F(MoviePlayerTest, PlaysEveryFrameThenEnds) {
  ASSERT_EQ(Video().stream.frames.size(), static_cast<size_t>(kFrames));
  // Also with the tick count wrapping round in the middle of the movie.
  for (DWORD start : {5000000u, 0xFFFFFE00u}) {
    SCOPED_TRACE(start);
    kStart = start;
    s = Script();
    VirtualClockSet(kStart);
    auto player = OpenMovie({});
    EXPECT_EQ(player->width, kW);
    EXPECT_EQ(player->frameCount, kFrames);
    EXPECT_EQ(player->soundtrack, nullptr);
    EXPECT_EQ(player->Play(0, 0), -1);
    ASSERT_EQ(s.passes, kFrames - 1);
    for (int p = 0; p < s.passes; ++p) EXPECT_EQ(s.shown[p], Video().Expected(p)) << "pass " << p + 1;
    EXPECT_EQ(player->demuxer->CurrentFrame(), kFrames);
    EXPECT_TRUE(PanelBlack());
    // The last pass ran to the last frame's due time.
    EXPECT_EQ(VirtualClockNow(), Due(kFrames - 1));
    EXPECT_EQ(player->CloseFile(), 0);
  }
  kStart = 5000000;
}

TEST_F(MoviePlayerTest, KeyStopsTheMovieAfterThePass) {
  s.keyAtPass = 1;
  auto player = OpenMovie({});
  EXPECT_EQ(player->Play(0, 0), 0);
  EXPECT_EQ(s.passes, 1);
  EXPECT_TRUE(PanelBlack());
}

// A frame whose decode starts 51 ms after its due time is shown; at 52 ms it
// is not (the picture before it stays), and the next frame is shown again.
TEST_F(MoviePlayerTest, LateFramesAreNotShown) {
  for (LONG late : {51, 52}) {
    SCOPED_TRACE(late);
    s = Script();
    s.lateness[3] = late;  // the read of frame 4
    VirtualClockSet(kStart);
    auto player = OpenMovie({});
    EXPECT_EQ(player->Play(0, 0), -1);
    ASSERT_EQ(s.passes, kFrames - 1);
    EXPECT_EQ(s.shown[3], Video().Expected(3));
    EXPECT_EQ(s.shown[4], Video().Expected(late == 51 ? 4 : 3));
    EXPECT_EQ(s.shown[5], Video().Expected(5));
  }
}

// When every pass takes longer than a frame the player falls behind for good:
// once several frames behind it takes the next frame as due at once, so most
// frames are still shown (each the frame read last) instead of almost none.
TEST_F(MoviePlayerTest, SlowPassesStillShowFrames) {
  s.passMs = 150;  // frames are 66.7 ms apart
  auto player = OpenMovie({});
  EXPECT_EQ(player->Play(0, 0), -1);
  ASSERT_EQ(s.passes, kFrames - 1);
  int shown = 0, shownLater = 0;
  for (int p = 0; p < s.passes; ++p) {
    if (s.shown[p] == Video().Expected(p)) {
      if (p >= 3) ++shownLater;
      ++shown;
    } else if (p > 0) {
      EXPECT_EQ(s.shown[p], s.shown[p - 1]) << "pass " << p + 1 << ": a late frame leaves the picture before it";
    }
  }
  EXPECT_GE(shown, 5);
  EXPECT_GE(shownLater, 2) << "the player shows frames again once far behind";
}

// Quiet settings are raised to 0xDB94 for the movie; a setting of 0 (the
// system's volume) and the mute flag under it are left alone. Both are as
// before afterwards.
TEST_F(MoviePlayerTest, VolumeAndMute) {
  struct Case {
    DWORD setting;
    BYTE mute;
    DWORD during;
    BYTE muteDuring;
  };
  for (const Case& c : {Case{0, 1, 0, 1}, Case{0x12348000u, 1, 0xDB94DB94u, 0}, Case{0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0},
                        Case{0x0000DB94u, 0, 0x0000DB94u, 0}}) {
    SCOPED_TRACE(c.setting);
    s = Script();
    VirtualClockSet(kStart);
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(c.setting);
    e.mute = c.mute;
    s.mixer = &e;
    const DWORD before = e.GetVolume();
    auto player = OpenMovie({}, &e);
    EXPECT_EQ(player->Play(0, 0), -1);
    ASSERT_FALSE(s.volumes.empty());
    EXPECT_EQ(s.volumes[0], c.during);
    EXPECT_EQ(s.mutes[0], c.muteDuring);
    EXPECT_EQ(e.GetVolume(), before);
    EXPECT_EQ(e.mute, c.mute);
    // A second play fails at its first frame (the movie is at its end):
    // the volume and mute flag are put back all the same.
    EXPECT_EQ(player->Play(0, 0), -1);
    EXPECT_EQ(e.GetVolume(), before);
    EXPECT_EQ(e.mute, c.mute);
    player.reset();
    EXPECT_EQ(e.mute, c.mute);
  }
}

// Only "vp31" in lower case is decoded; anything else is paced in black.
TEST_F(MoviePlayerTest, OtherHandlersPlayBlack) {
  MovieOptions o;
  o.handler = "VP31";
  auto player = OpenMovie(o);
  EXPECT_EQ(player->Play(0, 0), -1);
  EXPECT_EQ(s.passes, kFrames - 1);
  for (const auto& panel : s.shown)
    for (WORD w : panel) ASSERT_EQ(w, 0);
}

// A dropped (empty) frame keeps the picture before it on the screen.
TEST_F(MoviePlayerTest, EmptyFrameKeepsThePicture) {
  MovieOptions o;
  o.emptyFrame = 3;
  auto player = OpenMovie(o);
  EXPECT_EQ(player->Play(0, 0), -1);
  ASSERT_EQ(s.passes, kFrames - 1);
  EXPECT_EQ(s.shown[2], Video().Expected(2));
  EXPECT_EQ(s.shown[3], Video().Expected(2));
}

// The MP3 soundtrack is registered from Open to the player's end and plays
// the decode of its bytes; any other audio format plays nothing.
TEST_F(MoviePlayerTest, Soundtrack) {
  const std::string wav = TempPath("s.wav"), mp3Path = TempPath("s.mp3"), pcm = TempPath("s.pcm");
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 " + wav + " synth 1.5 sine 300 sine 500 vol 0.5").c_str()), 0);
  ASSERT_EQ(std::system(("lame -S -t -b 48 " + wav + " " + mp3Path).c_str()), 0);
  ASSERT_EQ(std::system((std::string(MP3DEC_PATH) + " " + mp3Path + " " + pcm + " > /dev/null").c_str()), 0);
  std::vector<uint8_t> mp3, reference;
  ASSERT_TRUE(Vp3ReadWholeFile(mp3Path, &mp3));
  ASSERT_TRUE(Vp3ReadWholeFile(pcm, &reference));
  for (const std::string& f : {wav, mp3Path, pcm}) std::remove(f.c_str());
  // Starting the stream lets virtual time pass (the device opens at the
  // soundtrack's rate), so the clock runs on its reads here.
  VirtualClockSetReadStep(1);
  {
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    e.SetVolume(0xFFFFFFFFu);
    s.mixer = &e;
    MovieOptions o;
    o.withAudio = true;
    o.mp3 = mp3;
    auto player = OpenMovie(o, &e);
    ASSERT_NE(player->soundtrack, nullptr);
    EXPECT_EQ(e.sources[0], player->soundtrack);
    EXPECT_EQ(player->Play(0, 0), -1);
    // The device played the movie's length of sound, which is the decode of
    // the soundtrack's first bytes. The capture keeps the silence the device
    // played before the stream began and after it ended: silence on both
    // sides is set aside (the decode itself begins silent too).
    const std::vector<BYTE>& capture = HeadlessAudioCapture();
    auto first = [](const std::vector<BYTE>& v) {
      return std::find_if(v.begin(), v.end(), [](BYTE b) { return b != 0; });
    };
    std::vector<BYTE> played(first(capture), capture.end());
    while (!played.empty() && played.back() == 0) played.pop_back();
    const std::vector<BYTE> heard(first(reference), reference.cend());
    ASSERT_GT(played.size(), 22050u * 4 / 2);
    ASSERT_LE(played.size(), heard.size());
    EXPECT_EQ(played, std::vector<BYTE>(heard.begin(), heard.begin() + static_cast<long>(played.size())));
    player.reset();
    EXPECT_EQ(e.sources[0], nullptr);
    s.mixer = nullptr;
  }
  {
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    MovieOptions o;
    o.withAudio = true;
    o.audioTag = 1;
    o.mp3 = mp3;
    auto player = OpenMovie(o, &e);
    EXPECT_EQ(player->soundtrack, nullptr);
    EXPECT_EQ(e.sources[0], nullptr);
  }
  {  // MP3 by its tag, but no frame in it: silent, nothing registered.
    AudioEngine e;
    ASSERT_EQ(e.Open(nullptr), 0);
    MovieOptions o;
    o.withAudio = true;
    o.mp3 = std::vector<uint8_t>(3000, 0x11);
    auto player = OpenMovie(o, &e);
    EXPECT_EQ(player->soundtrack, nullptr);
    EXPECT_EQ(e.sources[0], nullptr);
    EXPECT_EQ(player->Play(0, 0), -1);
  }
}

// Without a wave device the soundtrack is still taken as the engine's source;
// the player's end lets it go before deleting it.
TEST_F(MoviePlayerTest, SoundtrackWithoutAWaveDevice) {
  const std::string wav = TempPath("n.wav"), mp3Path = TempPath("n.mp3");
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 " + wav + " synth 1 sine 300 vol 0.5").c_str()), 0);
  ASSERT_EQ(std::system(("lame -S -t -b 48 " + wav + " " + mp3Path).c_str()), 0);
  std::vector<uint8_t> mp3;
  ASSERT_TRUE(Vp3ReadWholeFile(mp3Path, &mp3));
  for (const std::string& f : {wav, mp3Path}) std::remove(f.c_str());
  HeadlessAudioSetDeviceCount(0);
  AudioEngine e;
  ASSERT_EQ(e.Open(nullptr), 0);
  ASSERT_EQ(e.device, nullptr);
  MovieOptions o;
  o.withAudio = true;
  o.mp3 = mp3;
  auto player = OpenMovie(o, &e);
  ASSERT_NE(player->soundtrack, nullptr);
  EXPECT_EQ(e.sources[0], player->soundtrack);
  EXPECT_EQ(player->Play(0, 0), -1);
  player.reset();
  EXPECT_EQ(e.sources[0], nullptr);
}

TEST_F(MoviePlayerTest, FilesThatAreNotMovies) {
  folders.PutData("Movies/Bad.avi", std::string("RIFF\0\0\0\0WAVE", 12));
  for (const char16_t* name : {u"\\Movies\\Missing.avi", u"\\Movies\\Bad.avi"}) {
    MoviePlayer player;
    player.Init(device.get(), nullptr, &events);
    EXPECT_EQ(player.Open((std::u16string(ProgramFolder()) + name).c_str()), -1);
    EXPECT_EQ(player.Play(0, 0), -1);
  }
}
