// vp3dec: decodes a movie-frame file with the game's video decoder and writes
// planar 4:2:0 frames (Y, Cb, Cr, rows top-down).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/vp3/vp3_decoder.h"
#include "tools/support/usage_error.h"
#include "tools/vp3dec/vp3_stream_file.h"

namespace {

const char kUsageLine[] = "vp3dec [--filter-before-border] IN.vp3s OUT.yuv";

// Returns the exit status 1 so that main can report and leave in one statement. UsageError, in
// contrast, exits by itself with status 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vp3dec: %s\n", message.c_str());
  return 1;
}

// With a height of 3 it copies rows 2, 1 and 0. Taking only width bytes from each row leaves out
// whatever lies between width and stride.
void AppendPlane(std::vector<uint8_t>& out, const uint8_t* origin, int stride, int width, int height) {
  // Decoded planes run bottom-up: the top picture row is the last one.
  for (int r = height - 1; r >= 0; --r) {
    const uint8_t* row = origin + static_cast<long>(r) * stride;
    out.insert(out.end(), row, row + width);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool filterBeforeBorder = false;
  std::vector<std::string> paths;
  // Options may come before, between or after the paths. Arguments are handled in order, so an
  // unknown option ahead of --help is reported as an error.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(
          "usage: vp3dec [--filter-before-border] IN.vp3s OUT.yuv\n"
          "Decodes a movie-frame file (width, height, then each frame's size and bytes)\n"
          "and writes each picture as planar 4:2:0 (Y, Cb, Cr), rows top-down.\n"
          "  --filter-before-border  loop-filter each frame before extending its border\n"
          "                          (the other decoders' order; for comparisons only)\n");
      return 0;
    }
    if (arg == "--filter-before-border") {
      filterBeforeBorder = true;
    } else if (!arg.empty() && arg[0] == '-') {
      UsageError("vp3dec", "unknown option " + arg, kUsageLine);
    } else {
      paths.push_back(arg);
    }
  }
  // UsageError doesn't return, so both paths exist from here on.
  if (paths.size() != 2) UsageError("vp3dec", "expected IN.vp3s and OUT.yuv", kUsageLine);
  std::vector<uint8_t> bytes;
  // Reading and parsing are finished before the decoder is created, so these early returns have
  // nothing to release.
  if (!Vp3ReadWholeFile(paths[0], &bytes)) return Fail("cannot read " + paths[0]);
  Vp3StreamFile stream;
  std::string error;
  if (!Vp3ParseStream(bytes, &stream, &error)) return Fail(error);
  Vp3Decoder* decoder = nullptr;
  if (!Vp3Create(&decoder, static_cast<int>(stream.width), static_cast<int>(stream.height)))
    return Fail("unsupported picture size " + std::to_string(stream.width) + "x" + std::to_string(stream.height));
  // Set before the first frame, so the whole stream is decoded with one border order.
  Vp3SetFilterBeforeBorder(decoder, filterBeforeBorder);
  std::vector<uint8_t> out;
  const int w = static_cast<int>(stream.width);
  const int h = static_cast<int>(stream.height);
  // Each input frame adds one picture to out, and nothing is written until all are done. A 320x240
  // picture adds 76800 luma bytes and twice 19200 chroma bytes, 115200 in all.
  for (const auto& frame : stream.frames) {
    Vp3DecodeFrame(decoder, frame.data(), static_cast<uint32_t>(frame.size()));
    Vp3FrameDescription picture;
    std::memset(&picture, 0, sizeof(picture));
    Vp3GetFrame(decoder, &picture);
    AppendPlane(out, picture.luma, static_cast<int>(picture.lumaStride), w, h);
    // Both chroma planes share one stride and have half the luma's width and height.
    AppendPlane(out, picture.chromaB, static_cast<int>(picture.chromaStride), w / 2, h / 2);
    AppendPlane(out, picture.chromaR, static_cast<int>(picture.chromaStride), w / 2, h / 2);
  }
  // out holds copies of the pixels, so the decoder can go before the file is written.
  Vp3Destroy(&decoder);
  if (!Vp3WriteWholeFile(paths[1], out)) return Fail("cannot write " + paths[1]);
  return 0;
}
