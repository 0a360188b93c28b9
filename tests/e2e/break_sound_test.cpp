// The sound of a break as the player hears it: the headless wave capture
// (FELTMOOR_AUDIO_WAV) of a match's break holds the cue's strike where the
// `shot` line says the stroke was made and the first click of ball on ball
// where the `verdict` line's firstContactMs puts the first contact.
//
// The capture is a timeline from the device's open at start-up (virtual time
// 0): its frame n sounded at n / rate seconds. The same run without the stroke
// plays the same music, so the two captures differ only by the break's
// effects, and where they begin to differ is where each effect begins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/run_support.h"

using namespace run_support;

namespace {

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::size_t Frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

std::uint32_t Word(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

// A RIFF WAVE file of 16-bit PCM, as the capture writes it.
Wav ReadWav(const fs::path& p) {
  Wav w;
  const std::string s = ReadText(p);
  if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(8, 4, "WAVE")) return w;
  w.channels = static_cast<int>(Word(s, 22, 2));
  w.rate = static_cast<int>(Word(s, 24, 4));
  w.bits = static_cast<int>(Word(s, 34, 2));
  const std::size_t bytes = Word(s, 40, 4);
  if (w.bits != 16 || s.compare(36, 4, "data") || 44 + bytes > s.size()) return w;
  w.samples.resize(bytes / 2);
  std::memcpy(w.samples.data(), s.data() + 44, w.samples.size() * 2);
  return w;
}

struct BreakRun {
  GameRun run;
  Wav wav;
};

BreakRun Break(const std::string& name, bool stroke) {
  RunOptions opts = Options(name);
  opts.frames = false;
  opts.args = {"--seed", "1", "--match", "game=eight,mode=two,race=1,hall=0"};
  const fs::path wav = FreshFolder(name + "_wav") / "break.wav";
  opts.env["FELTMOOR_AUDIO_WAV"] = wav.string();
  // The break: the stroke key held 1.2 s once the opening flight is over;
  // then the in-game menu (key 0) quits the match ("Quit Match", confirmed),
  // and with it the game.
  opts.script = stroke ? "8000 hold soft2 1200\n" : "";
  opts.script.append("14000 key 0\n14100 key up\n14200 key action\n14300 key home\n");
  BreakRun r;
  r.run = RunGame(opts);
  r.wav = ReadWav(wav);
  return r;
}

// The first frame at or after from where the two captures differ after at
// least quietMs of agreement (the start of the captures counts as agreement);
// -1 when there is none.
long long Onset(const Wav& a, const Wav& b, std::size_t from, double quietMs) {
  const std::size_t frames = std::min(a.Frames(), b.Frames());
  const std::size_t quiet = static_cast<std::size_t>(quietMs * a.rate / 1000.0);
  std::size_t agreeing = from == 0 ? quiet : 0;
  for (std::size_t f = from; f < frames; ++f) {
    bool same = true;
    for (int c = 0; c < a.channels; ++c)
      same = same && a.samples[f * a.channels + c] == b.samples[f * b.channels + c];
    if (!same && agreeing >= quiet) return static_cast<long long>(f);
    agreeing = same ? agreeing + 1 : 0;
  }
  return -1;
}

}  // namespace

TEST(BreakSound, TheStrikeAndTheFirstContactSoundWithinFiveMsOfTheirMoments) {
  const BreakRun played = Break("break_sound", true);
  const BreakRun silent = Break("break_sound_silent", false);
  const GameRun& withBreak = played.run;
  ASSERT_EQ(withBreak.exitCode, 0) << withBreak.stderrText;
  ASSERT_EQ(silent.run.exitCode, 0) << silent.run.stderrText;
  const Wav& a = played.wav;
  const Wav& b = silent.wav;
  ASSERT_GT(a.rate, 0);
  ASSERT_EQ(a.rate, b.rate);
  ASSERT_EQ(a.channels, b.channels);

  const std::string shot = FirstLine(withBreak, "shot");
  const std::string verdict = FirstLine(withBreak, "verdict");
  ASSERT_FALSE(shot.empty());
  ASSERT_FALSE(verdict.empty());
  const long long strikeMs = Int(shot, "t");
  const long long contactMs = Int(verdict, "firstContactMs");
  ASSERT_GT(contactMs, 20) << verdict;  // far enough from the strike to tell apart

  auto ms = [&](long long frame) { return static_cast<double>(frame) * 1000.0 / a.rate; };
  // Until the strike both runs played the same sound, frame for frame.
  const long long strike = Onset(a, b, 0, 0);
  ASSERT_GE(strike, 0);
  EXPECT_NEAR(ms(strike), static_cast<double>(strikeMs), 5.0);
  // The strike's effect dies away before the balls meet: the next difference
  // after a quiet stretch is the first click.
  const long long contact = Onset(a, b, static_cast<std::size_t>(strike) + 1, 10.0);
  ASSERT_GE(contact, 0);
  EXPECT_NEAR(ms(contact), static_cast<double>(strikeMs + contactMs), 5.0);
  RecordProperty("strikeOffsetMs", std::to_string(ms(strike) - static_cast<double>(strikeMs)));
  RecordProperty("contactOffsetMs", std::to_string(ms(contact) - static_cast<double>(strikeMs + contactMs)));
  std::printf("strike heard %.2f ms after the shot line; first contact heard %+.2f ms from firstContactMs\n",
              ms(strike) - static_cast<double>(strikeMs), ms(contact) - static_cast<double>(strikeMs + contactMs));
}
