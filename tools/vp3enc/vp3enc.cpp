// vp3enc: makes a test picture sequence, encodes it with the reference video
// encoder in its VP3-compatible mode, rewrites each packet into the game's
// movie-frame layout and writes the frame file; optionally writes the
// reference decoder's own pictures (planar 4:2:0, rows top-down).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/support/usage_error.h"
#include "tools/vp3dec/vp3_stream_file.h"
#include "tools/vp3enc/vp3_encoder.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vp3enc: %s\n", message.c_str());
  return 1;
}

using Picture = Vp3Picture;

// One generator serves all planes and frames and is never reseeded, so the noise is the same on
// every run yet differs from frame to frame. Any extra call, or a change in loop order, alters
// every later noise sample.
uint32_t gNoiseState = 12345;
uint32_t NextNoise() {
  // Unsigned arithmetic wraps modulo 2^32. The top byte is returned because the low bits of such a
  // generator repeat with short periods.
  gNoiseState = gNoiseState * 1664525u + 1013904223u;
  return gNoiseState >> 24;
}

// The picture must already be sized, since samples are written by index into existing planes.
// Moving and pan depend only on the frame number; noise also depends on how many samples were
// drawn before.
void MakePicture(const std::string& pattern, int frame, Picture* pic) {
  const int w = pic->width;
  const int h = pic->height;
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      int value;
      if (pattern == "moving") {
        value = 40 + (xx * 140) / w + (yy * 50) / h;
        // The square's left edge runs from -24 to w - 1, so it slides in and out fully before
        // wrapping. With w = 64, frame 0 gives -24 (hidden), frame 8 gives 0, frame 29 gives 63
        // and frame 30 gives -22.
        int bx = (frame * 3) % (w + 24) - 24;
        int by = (frame * 2) % (h + 24) - 24;
        // Both offsets are 0 to 23, so their XOR is at most 31 and the texture stays within 137 to
        // 230.
        if (xx >= bx && xx < bx + 24 && yy >= by && yy < by + 24) value = 230 - ((xx - bx) ^ (yy - by)) * 3;
      } else if (pattern == "pan") {
        // Luma depends on position only through sx and sy, so the whole image shifts 3 pixels left
        // and 1 down per frame.
        int sx = xx + frame * 3;
        int sy = yy - frame;
        double v = 128 + 60 * std::sin(sx * 0.21) * std::cos(sy * 0.17) + 35 * std::sin((sx + 2 * sy) * 0.05);
        value = static_cast<int>(v) + (((sx >> 3) + (sy >> 3)) & 1) * 20;
      } else {
        value = static_cast<int>(NextNoise());
      }
      pic->y[static_cast<size_t>(yy * w + xx)] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
  for (int yy = 0; yy < h / 2; ++yy) {
    for (int xx = 0; xx < w / 2; ++xx) {
      int u, v;
      if (pattern == "noise") {
        u = static_cast<int>(NextNoise());
        v = static_cast<int>(NextNoise());
      } else {
        int shift = pattern == "pan" ? frame * 2 : frame;
        // The swing of 50 around 128 keeps chroma within 78 to 178, so it needs no clamp.
        u = 128 + static_cast<int>(50 * std::sin((xx + shift) * 0.15));
        v = 128 + static_cast<int>(50 * std::cos((yy - shift) * 0.12));
      }
      pic->cb[static_cast<size_t>(yy * (w / 2) + xx)] = static_cast<uint8_t>(u);
      pic->cr[static_cast<size_t>(yy * (w / 2) + xx)] = static_cast<uint8_t>(v);
    }
  }
}

const char kUsageLine[] =
    "vp3enc --size WxH --frames N --pattern moving|pan|noise OUT.vp3s [--ref REF.yuv] [--quality Q] [--keyint K]";

[[noreturn]] void Misused(const std::string& fault) { UsageError("vp3enc", fault, kUsageLine); }

// A whole decimal number, nothing after it.
bool ParseInt(const std::string& s, int* out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // An empty string also leaves end at a terminator, hence its own test. Overflowing input
  // saturates in strtol and so falls outside the 2^30 limit, which also keeps the cast to int
  // lossless.
  if (s.empty() || *end != 0 || v < -(1L << 30) || v > (1L << 30)) return false;
  *out = static_cast<int>(v);
  return true;
}

void Usage(std::FILE* to) {
  std::fprintf(to,
      "usage: vp3enc --size WxH --frames N --pattern moving|pan|noise OUT.vp3s [--ref REF.yuv]\n"
      "              [--quality Q] [--keyint K]\n"
      "Makes a test picture sequence, encodes it in VP3-compatible mode and writes the\n"
      "movie-frame file (width, height, then each frame's size and bytes).\n"
      "  --ref REF.yuv  also write the reference decoder's pictures (4:2:0, rows top-down)\n"
      "  --quality Q    encoder quality 0..63 (default 40)\n"
      "  --keyint K     at most K frames between key frames (default 64)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  // The starting width, height and frames fail the range checks below, which makes those options
  // mandatory.
  int width = 0, height = 0, frames = -1, quality = 40, keyint = 64;
  std::string pattern, outPath, refPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Captures i by reference, so taking a value also steps the loop past it; a value such as -5
    // is therefore not mistaken for an option.
    auto value = [&](std::string* target) {
      if (i + 1 >= argc) return false;
      *target = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--size") {
      char rest = 0;
      // The trailing %c catches leftovers: 64x48 converts two fields and passes, 64x48p converts
      // three and is refused.
      if (!value(&v) || std::sscanf(v.c_str(), "%dx%d%c", &width, &height, &rest) != 2) Misused("--size needs WxH");
    } else if (arg == "--frames") {
      if (!value(&v) || !ParseInt(v, &frames)) Misused("--frames needs a number");
    } else if (arg == "--pattern") {
      if (!value(&pattern)) Misused("--pattern needs moving, pan or noise");
    } else if (arg == "--ref") {
      if (!value(&refPath)) Misused("--ref needs a file");
    } else if (arg == "--quality") {
      if (!value(&v) || !ParseInt(v, &quality)) Misused("--quality needs a number");
    } else if (arg == "--keyint") {
      if (!value(&v) || !ParseInt(v, &keyint)) Misused("--keyint needs a number");
    } else if (!arg.empty() && arg[0] == '-') {
      Misused("unknown option " + arg);
    } else if (outPath.empty()) {
      outPath = arg;
    } else {
      Misused("more than one output file");
    }
  }
  if (width <= 0 || height <= 0 || width % 16 || height % 16 || width > 4096 || height > 4096)
    Misused("--size must be positive multiples of 16, at most 4096");
  if (frames < 1 || frames > 100000) Misused("--frames must be 1-100000");
  if (pattern != "moving" && pattern != "pan" && pattern != "noise") Misused("--pattern must be moving, pan or noise");
  if (quality < 0 || quality > 63) Misused("--quality must be 0-63");
  // The shift binds tighter than the comparison, so 1048576 itself is accepted.
  if (keyint < 1 || keyint > 1 << 20) Misused("--keyint must be 1-1048576");
  if (outPath.empty()) Misused("missing OUT.vp3s");

  Vp3Encoder encoder;
  std::string error;
  if (!encoder.Open(width, height, quality, keyint, !refPath.empty(), &error)) return Fail(error);
  Picture pic;
  pic.Resize(width, height);
  Vp3StreamFile stream;
  stream.width = static_cast<uint32_t>(width);
  stream.height = static_cast<uint32_t>(height);
  std::vector<uint8_t> reference;
  for (int f = 0; f < frames; ++f) {
    MakePicture(pattern, f, &pic);
    // Frames and reference pictures pile up in memory and are written only after the loop, so a
    // failed encode leaves existing output files untouched.
    if (!encoder.Encode(pic, f == frames - 1, &stream.frames, &reference, &error)) return Fail(error);
  }
  if (!Vp3WriteWholeFile(outPath, Vp3SerialiseStream(stream))) return Fail("cannot write " + outPath);
  if (!refPath.empty() && !Vp3WriteWholeFile(refPath, reference)) return Fail("cannot write " + refPath);
  return 0;
}
