// Time per decoded movie frame at the handset's movie size (176 x 144), for
// key frames and for inter frames. The streams come from the test-content
// encoder, made once when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "media/vp3/vp3_decoder.h"
#include "tools/vp3dec/vp3_stream_file.h"

namespace {

// Runs the encoder into a temporary file, parses that file and deletes it. The name carries the
// process id and the settings, for example _pan20_1.vp3s for pattern pan, quality 20 and key
// interval 1, so parallel runs do not overwrite each other.
Vp3StreamFile MakeStream(const char* pattern, int quality, int keyint, int frames) {
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/vp3_bench_" + std::to_string(getpid()) + "_" + pattern + std::to_string(quality) + "_" + std::to_string(keyint) + ".vp3s";
  const std::string command = std::string(VP3ENC_PATH) + " --size 176x144 --frames " + std::to_string(frames) +
                              " --pattern " + pattern + " --quality " + std::to_string(quality) + " --keyint " +
                              std::to_string(keyint) + " " + path;
  Vp3StreamFile stream;
  std::vector<uint8_t> bytes;
  std::string error;
  // The steps depend on each other and stop at the first failure. The process then exits, since
  // there is nothing to measure without a stream.
  if (std::system(command.c_str()) != 0 || !Vp3ReadWholeFile(path, &bytes) || !Vp3ParseStream(bytes, &stream, &error)) {
    std::fprintf(stderr, "vp3 bench: cannot make %s\n", path.c_str());
    std::exit(1);
  }
  std::remove(path.c_str());
  return stream;
}

// Loops over the stream and times only frames of the wanted kind. The others must still be
// decoded, in order, because an inter frame builds on the frames before it.
void DecodeFrames(benchmark::State& state, const Vp3StreamFile& stream, bool keyFrames) {
  Vp3Decoder* d = nullptr;
  if (!Vp3Create(&d, static_cast<int>(stream.width), static_cast<int>(stream.height))) {
    state.SkipWithError("cannot create decoder");
    return;
  }
  size_t next = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    if (next == stream.frames.size()) next = 0;
    const auto& frame = stream.frames[next];
    // A clear top bit in the first byte marks a key frame: 0x00 is a key frame, 0x80 an inter
    // frame. An empty frame has no byte to test and counts as an inter frame.
    const bool key = !frame.empty() && (frame[0] & 0x80) == 0;
    // At most one frame is skipped per iteration, so two unwanted frames must not stand next to
    // each other. With 60 frames and a key interval of 1000, frame 0 is skipped and frames 1 to 59
    // are timed.
    if (key != keyFrames) {
      // A key frame restarts the inter-frame sequence: decode it untimed.
      state.PauseTiming();
      Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
      state.ResumeTiming();
      ++next;
      if (next == stream.frames.size()) next = 0;
    }
    const auto& timed = stream.frames[next++];
    Vp3DecodeFrame(d, timed.data(), static_cast<uint32_t>(timed.size()));
    bytes += timed.size();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  Vp3Destroy(&d);
}

void BM_Vp3KeyFrame176x144(benchmark::State& state) {
  // Being static, the stream is encoded once even though the library may call this function
  // several times. It keeps the quality of the first call, which holds while 20 is the only
  // registered argument.
  static const Vp3StreamFile stream = MakeStream("pan", static_cast<int>(state.range(0)), 1, 16);
  DecodeFrames(state, stream, true);
}

void BM_Vp3InterFrame176x144(benchmark::State& state) {
  static const Vp3StreamFile pan = MakeStream("pan", 20, 1000, 60);
  static const Vp3StreamFile moving = MakeStream("moving", 20, 1000, 60);
  DecodeFrames(state, state.range(0) == 0 ? pan : moving, false);
}

}  // namespace

BENCHMARK(BM_Vp3KeyFrame176x144)->Arg(20)->ArgName("quality");
BENCHMARK(BM_Vp3InterFrame176x144)->Arg(0)->Arg(1)->ArgName("moving");
