// Accuracy against the reference decoder: test signals are generated here,
// encoded by lame (-t: no info frame, so the two decoders' outputs line up
// sample for sample), decoded by mp3dec and by mpg123 in floating point, and
// compared after the first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Case {
  const char* name;
  int rate;         // of the generated signal
  int channels;     // of the generated signal
  const char* signal;
  const char* lameOptions;
  int outChannels;  // of the encoded file
  int samplesPerFrame;
  // The decoder's output is kept bit for bit while it is made faster: the
  // hash of lame's file and of mp3dec's decode of it as recorded (recorded
  // again only when the arithmetic changes on purpose, as when the filters
  // moved to single precision; the accuracy bounds below never move). A
  // different lame makes a different file, and then only the accuracy is
  // checked.
  uint64_t mp3Hash;
  uint64_t pcmHash;
};

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

const Case kCases[] = {
    {"joint128", 44100, 2, "music", "-b 128 -m j", 2, 1152, 0x987dd266ca28caadull, 0xa502125e87a7dc41ull},
    {"stereo192", 44100, 2, "music", "-b 192 -m s", 2, 1152, 0x3bb5d1f8c623daeaull, 0xeb1683b58e79f9b9ull},
    {"mono64", 44100, 1, "music", "-b 64 -m m", 1, 1152, 0x2a42bfa851b03278ull, 0xf5e316b2bf8b3b78ull},
    {"crc128", 44100, 2, "sweep", "-p -b 128", 2, 1152, 0x7c7850e5f41cfad5ull, 0xc8047910d034f881ull},
    {"vbr", 44100, 2, "music", "-V 2", 2, 1152, 0xbcd52b06b3d65389ull, 0x1971fb33ee69c2acull},
    {"transients", 44100, 2, "bursts", "-b 128 -m j", 2, 1152, 0x1d3954137bbdbc9aull, 0xcd1d945e8495e30dull},
    {"loud", 44100, 2, "loud", "-b 96 -m j", 2, 1152, 0x2bbdadeb9b6aeca2ull, 0xbd5bcb124c272e0cull},
    {"rate48_320", 48000, 2, "music", "-b 320", 2, 1152, 0x3e184ad183a0cc9full, 0x2625be2ffcfb9e6cull},
    {"rate32_320", 32000, 2, "sweep", "-b 320 -m s", 2, 1152, 0x9bed80ac33eadeb3ull, 0xb16bd0076a367591ull},
    {"rate32_low", 32000, 1, "bursts", "--resample 32 -b 32 -m m", 1, 1152, 0x9eca2733fb9a1889ull, 0x26b467bf633e9f90ull},
    {"lsf22_32", 22050, 2, "music", "--resample 22.05 -b 32 -m j", 2, 576, 0xb527a680dd3b7553ull, 0x153049abfa08b451ull},
    {"lsf16_8", 16000, 1, "sweep", "--resample 16 -b 8 -m m", 1, 576, 0xe17b26255eaf2280ull, 0x3e2e07797f69223bull},
    {"lsf24_mono64", 24000, 1, "bursts", "-b 64 -m m", 1, 576, 0x9cacacf3e1043c5full, 0x276f6e8299b74e30ull},
    {"lsf22_vbr", 22050, 2, "bursts", "-V 5", 2, 576, 0xe8af020dca8940e7ull, 0x20a76bc61ee48349ull},
    {"lsf24_160", 24000, 2, "loud", "-b 160 -m s", 2, 576, 0x5be299980780dd8bull, 0x8eb1ea56ef496f5aull},
};

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/mp3acc_" + std::to_string(getpid()) + "_" + name;
}

// A deterministic noise source.
struct Noise {
  uint32_t state = 12345;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<int32_t>(state)) / 2147483648.0;
  }
};

// 1.5 s of one of the test signals, interleaved, in [-1, 1].
std::vector<double> MakeSignal(const std::string& kind, int rate, int channels) {
  const int n = rate * 3 / 2;
  std::vector<double> s(static_cast<size_t>(n) * channels);
  Noise noise;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      double v = 0;
      if (kind == "sweep") {
        // Exponential sweep 30 Hz to 0.45 x rate, at -20 dB; the second
        // channel a steady tone.
        const double f0 = 30, f1 = 0.45 * rate, T = 1.5;
        const double k = std::log(f1 / f0);
        v = c == 0 ? 0.1 * std::sin(2 * pi * f0 * T / k * (std::exp(t / T * k) - 1)) : 0.2 * std::sin(2 * pi * 997 * t);
      } else if (kind == "music") {
        // Chords with a slow tremolo, a little noise, a different mix per channel.
        const double env = 0.6 + 0.4 * std::sin(2 * pi * 1.3 * t + c);
        v = env * (0.15 * std::sin(2 * pi * 220 * t) + 0.1 * std::sin(2 * pi * 277.2 * t + c) +
                   0.08 * std::sin(2 * pi * 329.6 * t) + 0.05 * std::sin(2 * pi * 1760 * t * (c ? 1.01 : 1))) +
            0.02 * noise.Next();
      } else if (kind == "bursts") {
        // Noise bursts and clicks over silence: the encoder switches to short blocks.
        const double phase = std::fmod(t, 0.25);
        v = phase < 0.03 ? 0.5 * noise.Next() * (1 - phase / 0.03) : 0.0;
        if (std::fmod(t + 0.125, 0.25) < 1.0 / rate) v = 0.8;
        v += 0.01 * std::sin(2 * pi * 440 * t);
      } else {
        // A loud passage: near full scale, rich in harmonics.
        const double x = std::sin(2 * pi * 110 * t + 0.5 * c);
        v = 0.95 * std::tanh(3 * x) * (0.8 + 0.2 * std::sin(2 * pi * 3 * t));
      }
      s[static_cast<size_t>(i) * channels + c] = v;
    }
  }
  return s;
}

void WriteWav(const std::string& path, const std::vector<double>& s, int rate, int channels) {
  std::vector<uint8_t> b;
  auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&b](uint32_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  u32(36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint32_t>(channels * 2));
  u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(dataBytes);
  for (double v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(v, 32767.0 / 32768)) * 32767))));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string RunCapture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  if (pclose(p) != 0) out = "FAILED";
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Mp3Accuracy : public ::testing::TestWithParam<Case> {};

TEST_P(Mp3Accuracy, MatchesReferenceDecoder) {
  const Case& c = GetParam();
  const std::string wav = TempPath(std::string(c.name) + ".wav");
  const std::string mp3 = TempPath(std::string(c.name) + ".mp3");
  const std::string ours = TempPath(std::string(c.name) + ".pcm");
  const std::string ref = TempPath(std::string(c.name) + ".f32");
  WriteWav(wav, MakeSignal(c.signal, c.rate, c.channels), c.rate, c.channels);
  ASSERT_EQ(std::system(("lame -t --quiet " + std::string(c.lameOptions) + " " + wav + " " + mp3).c_str()), 0);
  const std::string summary = RunCapture(std::string(MP3DEC_PATH) + " " + mp3 + " " + ours);
  ASSERT_EQ(std::system(("mpg123 -q --no-gapless -e f32 -s " + mp3 + " > " + ref).c_str()), 0);
  const std::vector<uint8_t> a = ReadAll(ours);
  const std::vector<uint8_t> b = ReadAll(ref);
  const std::vector<uint8_t> encoded = ReadAll(mp3);
  for (const std::string& f : {wav, mp3, ours, ref}) std::remove(f.c_str());
  ASSERT_NE(summary, "FAILED");
  const uint64_t mp3Hash = Fnv1a(encoded);
  const uint64_t pcmHash = Fnv1a(a);
  std::printf("%s: file hash 0x%016llx, decode hash 0x%016llx\n", c.name, static_cast<unsigned long long>(mp3Hash),
              static_cast<unsigned long long>(pcmHash));
  if (mp3Hash == c.mp3Hash) {
    EXPECT_EQ(pcmHash, c.pcmHash) << "the decode is no longer the recorded one";
  } else {
    std::printf("%s: lame made another file than the recorded one; the decode's bits are not compared\n", c.name);
  }
  std::printf("%s: %s", c.name, summary.c_str());
  EXPECT_NE(summary.find("\"channels\": " + std::to_string(c.outChannels)), std::string::npos);
  // Signals are chosen so that no band falls to the global_gain rule.
  EXPECT_NE(summary.find("\"granules_zeroed\": 0"), std::string::npos);

  std::vector<int16_t> x(a.size() / 2);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int16_t>(a[2 * i] | a[2 * i + 1] << 8);
  std::vector<double> y(b.size() / 4);
  for (size_t i = 0; i < y.size(); ++i) {
    float f;
    std::memcpy(&f, &b[4 * i], 4);
    y[i] = std::fmax(-32768.0, std::fmin(32767.0, static_cast<double>(f) * 32768.0));
  }
  ASSERT_EQ(x.size(), y.size()) << "both decoders decode every frame";
  const size_t ch = static_cast<size_t>(c.outChannels);
  const size_t skip = static_cast<size_t>(c.samplesPerFrame) * ch;
  ASSERT_GT(x.size(), skip + 8192 * ch);

  // Alignment: of all shifts up to two frames either way, no shift matches better.
  auto errorAt = [&](long shift) {
    double sum = 0;
    const long window = 4096;
    for (long i = 0; i < window; ++i) {
      const long j = static_cast<long>(skip / ch) + 2 * c.samplesPerFrame + i;
      const double d = x[static_cast<size_t>(j) * ch] - y[static_cast<size_t>(j + shift) * ch];
      sum += d * d;
    }
    return sum;
  };
  long best = 0;
  double bestError = errorAt(0);
  for (long shift = -2 * c.samplesPerFrame; shift <= 2 * c.samplesPerFrame; ++shift) {
    const double e = errorAt(shift);
    if (e < bestError) {
      bestError = e;
      best = shift;
    }
  }
  EXPECT_EQ(best, 0) << "the outputs are not aligned";

  double sum = 0;
  double worst = 0;
  for (size_t i = skip; i < x.size(); ++i) {
    const double d = x[i] - y[i];
    sum += d * d;
    worst = std::fmax(worst, std::fabs(d));
  }
  const double rms = std::sqrt(sum / static_cast<double>(x.size() - skip));
  std::printf("%s: rms %.3f LSB, max %.3f LSB over %zu samples\n", c.name, rms, worst, x.size() - skip);
  EXPECT_LE(rms, 0.5);
  EXPECT_LE(worst, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Accuracy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
