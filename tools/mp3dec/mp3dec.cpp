// mp3dec IN.mp3 OUT.pcm: decodes a whole MP3 file through the frame layer to
// signed 16-bit little-endian PCM (interleaved for stereo, one channel for
// mono) and prints a JSON summary.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/mp3/mp3_decoder.h"
#include "tools/support/usage_error.h"

namespace {

const char kUsageLine[] = "mp3dec IN.mp3 OUT.pcm";

int Fail(const std::string& message) {
  std::fprintf(stderr, "mp3dec: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: mp3dec IN.mp3 OUT.pcm\n"
        "Decodes IN.mp3 (MPEG-1 or MPEG-2 Layer III; a leading ID3v2 tag is skipped) to\n"
        "signed 16-bit little-endian PCM (interleaved for stereo) and prints JSON:\n"
        "sample_rate, channels, frames_decoded,\n"
        "frames_rejected (per result code) and granules_zeroed (bands dropped because\n"
        "global_gain was above 210).\n");
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != 0) UsageError("mp3dec", std::string("unknown option ") + argv[i], kUsageLine);
  }
  if (argc != 3) UsageError("mp3dec", argc < 3 ? "expected IN.mp3 and OUT.pcm" : "too many arguments", kUsageLine);
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) return Fail(std::string("cannot open ") + argv[1]);
  std::vector<uint8_t> file;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) file.insert(file.end(), chunk, chunk + got);
  std::fclose(in);
  // One byte more than the file: a ring read up to the byte before `last`
  // counts as empty, so the final real byte must not be the last one.
  file.push_back(0);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return Fail(std::string("cannot create ") + argv[2]);

  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  ResetMp3Decoder(state.get(), ring.get());
  // An ID3v2 tag at the start is skipped by its stated length: its text (a
  // UTF-16 byte-order mark, say) can look like a frame sync.
  size_t offset = static_cast<size_t>(Id3v2TagLength(file.data(), static_cast<int32_t>(file.size())));
  if (offset >= file.size()) offset = file.size() - 1;
  int sampleRate = 0;
  int channels = 0;
  long decoded = 0;
  std::map<int, long> rejected;
  std::vector<int16_t> pcm(2304);
  std::vector<uint8_t> bytes;
  for (;;) {
    while (offset < file.size() && RingFill(ring.get()) < 32768) {
      const size_t want = file.size() - offset < 16384 ? file.size() - offset : 16384;
      offset += static_cast<size_t>(AppendToMp3Ring(ring.get(), file.data() + offset, static_cast<int32_t>(want)));
    }
    const bool allIn = offset == file.size();
    std::fill(pcm.begin(), pcm.end(), 0);
    const int result = DecodeMp3Frame(ring.get(), pcm.data(), state.get());
    if (result == kMp3Decoded) {
      if (decoded == 0) {
        static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
        sampleRate = kRates[state->header.id][state->header.samplingIndex];
        channels = state->channels;
      }
      ++decoded;
      const int values = state->valuesPerFrame;
      bytes.clear();
      for (int i = 0; i < values; i += (channels == 2 ? 1 : 2)) {
        const uint16_t v = static_cast<uint16_t>(pcm[static_cast<size_t>(i)]);
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
      std::fwrite(bytes.data(), 1, bytes.size(), out);
    } else if (result == kMp3NotEnoughData || result == kMp3NoSync) {
      if (allIn) break;
    } else {
      ++rejected[result];
    }
  }
  if (std::fclose(out) != 0) return Fail(std::string("cannot write ") + argv[2]);
  if (decoded == 0) return Fail("no frame decoded");
  std::printf("{\"sample_rate\": %d, \"channels\": %d, \"frames_decoded\": %ld, \"frames_rejected\": {", sampleRate,
              channels, decoded);
  bool first = true;
  for (const auto& [code, count] : rejected) {
    std::printf("%s\"%d\": %ld", first ? "" : ", ", code, count);
    first = false;
  }
  std::printf("}, \"granules_zeroed\": %d}\n", state->zeroedGranules);
  return 0;
}
