// Time per second of decoded audio for the two kinds of file the game plays:
// 44.1 kHz stereo at 128 kbit/s (music) and 22.05 kHz mono at 64 kbit/s. The
// files are encoded by lame from a generated signal when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "media/mp3/mp3_decoder.h"

namespace {

// Writes a WAV file, has lame encode it and returns the MP3 bytes. Process id, rate and channel
// count in the file name keep concurrent runs and the two formats apart. A failed encode ends the
// program, as there would be nothing to decode.
std::vector<uint8_t> Encode(int rate, int channels, const char* options) {
  const char* dir = std::getenv("TMPDIR");
  const std::string base = std::string(dir ? dir : "/tmp") + "/mp3_bench_" + std::to_string(getpid()) + "_" +
                           std::to_string(rate) + "_" + std::to_string(channels);
  // 10 s of chords, a little noise and a click every half second.
  const int n = rate * 10;
  std::vector<uint8_t> wav(44 + static_cast<size_t>(n) * channels * 2);
  // Stores the low bytes of v least significant first, the order WAV needs, whatever the host's
  // own order.
  auto put = [&wav](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(wav.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
  // The RIFF size leaves out its own first 8 bytes: for 10 s of 44.1 kHz stereo, 1,764,044 - 8 =
  // 1,764,036.
  put(4, static_cast<uint32_t>(wav.size() - 8), 4);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, static_cast<uint32_t>(channels), 2);
  put(24, static_cast<uint32_t>(rate), 4);
  put(28, static_cast<uint32_t>(rate * channels * 2), 4);
  put(32, static_cast<uint32_t>(channels * 2), 2);
  put(34, 16, 2);
  std::memcpy(wav.data() + 36, "data", 4);
  put(40, static_cast<uint32_t>(n * channels * 2), 4);
  uint32_t noise = 1;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      // The second channel's tone is 331 Hz against 330, so the stereo channels differ. The parts
      // peak at 0.38, or 0.88 with the click, so the 16-bit conversion below cannot overflow.
      double v = 0.2 * std::sin(2 * 3.14159265 * 220 * t) + 0.1 * std::sin(2 * 3.14159265 * (330 + c) * t) +
                 0.05 * std::sin(2 * 3.14159265 * 2500 * t) + 0.03 * (static_cast<int32_t>(noise) / 2147483648.0);
      if (std::fmod(t, 0.5) < 0.002) v += 0.5;
      put(44 + (static_cast<size_t>(i) * channels + c) * 2, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)), 2);
    }
  }
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before lame opens it.
  std::ofstream(base + ".wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  // The -t option leaves out lame's info tag frame, which holds no audio.
  const std::string command = "lame -t --quiet " + std::string(options) + " " + base + ".wav " + base + ".mp3";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "mp3 bench: lame failed\n");
    std::exit(1);
  }
  std::ifstream in(base + ".mp3", std::ios::binary);
  std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), {});
  std::remove((base + ".wav").c_str());
  std::remove((base + ".mp3").c_str());
  return mp3;
}

// Each iteration decodes one second of audio; the file loops.
void DecodeSeconds(benchmark::State& state, const std::vector<uint8_t>& file, int framesPerSecondTimes100) {
  auto ring = std::make_unique<Mp3InputRing>();
  auto decoder = std::make_unique<Mp3DecoderState>();
  ResetMp3Decoder(decoder.get(), ring.get());
  // Room for the largest frame: 1,152 samples for each of two channels.
  std::vector<int16_t> pcm(2304);
  size_t offset = 0;
  long frames = 0;
  long target = 0;
  for (auto _ : state) {
    // Counting in hundredths of a frame carries the fraction over: at 3,828 a second the first
    // iteration decodes 39 frames, the next two 38 each and the fourth 39.
    target += framesPerSecondTimes100;
    while (frames * 100 < target) {
      // Tops the ring up before decoding. The offset moves by what the ring reports taking, so
      // bytes it did not take are offered again.
      if (RingFill(ring.get()) < 8192) {
        if (offset == file.size()) offset = 0;
        const size_t n = file.size() - offset < 16384 ? file.size() - offset : 16384;
        offset += static_cast<size_t>(AppendToMp3Ring(ring.get(), file.data() + offset, static_cast<int32_t>(n)));
      }
      // Other results, such as those where the file's end meets its start, are not counted; the
      // loop just tries again.
      if (DecodeMp3Frame(ring.get(), pcm.data(), decoder.get()) == kMp3Decoded) ++frames;
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["frames"] = static_cast<double>(frames);
}

void BM_Stereo44k128(benchmark::State& state) {
  // Static because the library may call this function several times while settling the iteration
  // count; the encoding then happens once, outside the timed loop.
  static const std::vector<uint8_t> file = Encode(44100, 2, "-b 128 -m j");
  DecodeSeconds(state, file, 4410000 / 1152);  // 38.28 frames a second
}

void BM_Mono22k64(benchmark::State& state) {
  static const std::vector<uint8_t> file = Encode(22050, 1, "-b 64 -m m");
  // At this rate a frame holds 576 samples, half as many at half the rate, so the target is 3,828
  // again and both benchmarks decode equally many frames per iteration.
  DecodeSeconds(state, file, 2205000 / 576);
}

}  // namespace

BENCHMARK(BM_Stereo44k128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono22k64)->Unit(benchmark::kMillisecond);
