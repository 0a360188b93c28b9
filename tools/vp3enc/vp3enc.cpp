// vp3enc: makes a test picture sequence, encodes it with the reference video
// encoder in its VP3-compatible mode, rewrites each packet into the game's
// movie-frame layout and writes the frame file; optionally writes the
// reference decoder's own pictures (planar 4:2:0, rows top-down).
#include <theora/theoradec.h>
#include <theora/theoraenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/support/usage_error.h"
#include "tools/vp3dec/vp3_stream_file.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vp3enc: %s\n", message.c_str());
  return 1;
}

// Reads packet bits most significant first; zero past the end.
struct BitSource {
  const uint8_t* data;
  size_t bytes;
  size_t bit = 0;
  uint32_t Read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) {
      uint32_t b = 0;
      if (bit / 8 < bytes) b = (data[bit / 8] >> (7 - bit % 8)) & 1;
      value = value << 1 | b;
    }
    return value;
  }
};

struct BitSink {
  std::vector<uint8_t> bytes;
  int used = 8;  // bits used in the last byte
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - used));
      ++used;
    }
  }
};

void PutLongRun(BitSink& sink, uint32_t run) {
  if (run == 1) sink.Put(0, 1);
  else if (run <= 3) { sink.Put(2, 2); sink.Put(run - 2, 1); }
  else if (run <= 5) { sink.Put(6, 3); sink.Put(run - 4, 1); }
  else if (run <= 9) { sink.Put(14, 4); sink.Put(run - 6, 2); }
  else if (run <= 17) { sink.Put(30, 5); sink.Put(run - 10, 3); }
  else if (run <= 33) { sink.Put(62, 6); sink.Put(run - 18, 4); }
  else { sink.Put(63, 6); sink.Put(run - 34, 12); }
}

// Rewrites one data packet: the format's header (1 bit type, 1 spare bit,
// 6 bits quality; key frames add 8 spare bits, version 1 and 3 spare bits),
// then the packet's payload unchanged.
bool ConvertPacket(const uint8_t* data, size_t size, std::vector<uint8_t>* out, int* quality, std::string* error) {
  BitSource in{data, size};
  if (in.Read(1) != 0) {
    *error = "unexpected header packet among frames";
    return false;
  }
  const uint32_t inter = in.Read(1);
  const uint32_t qi = in.Read(6);
  if (in.Read(1) != 0) {
    *error = "packet carries several quality indexes";
    return false;
  }
  BitSink sink;
  sink.Put(inter, 1);
  sink.Put(0, 1);
  sink.Put(qi, 6);
  if (!inter) {
    in.Read(3);
    sink.Put(0, 8);
    sink.Put(1, 5);
    sink.Put(0, 3);
  }
  while (in.bit < size * 8) sink.Put(in.Read(1), 1);
  *out = sink.bytes;
  *quality = static_cast<int>(qi);
  return true;
}

// An inter frame that codes nothing, for the encoder's empty "unchanged" packets.
std::vector<uint8_t> EmptyInterFrame(int quality, uint32_t superblocks) {
  BitSink sink;
  sink.Put(1, 1);
  sink.Put(0, 1);
  sink.Put(static_cast<uint32_t>(quality), 6);
  for (int string = 0; string < 2; ++string) {
    sink.Put(0, 1);
    for (uint32_t left = superblocks; left > 0;) {
      uint32_t run = left > 4129 ? 4129 : left;
      PutLongRun(sink, run);
      left -= run;
    }
  }
  sink.Put(7, 3);   // modes as literals
  sink.Put(1, 1);   // fixed-length vectors
  sink.Put(0, 16);  // table choices
  return sink.bytes;
}

// Test pictures: planar 4:2:0, rows top-down.
struct Picture {
  int width, height;
  std::vector<uint8_t> y, cb, cr;
};

uint32_t gNoiseState = 12345;
uint32_t NextNoise() {
  gNoiseState = gNoiseState * 1664525u + 1013904223u;
  return gNoiseState >> 24;
}

void MakePicture(const std::string& pattern, int frame, Picture* pic) {
  const int w = pic->width;
  const int h = pic->height;
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      int value;
      if (pattern == "moving") {
        value = 40 + (xx * 140) / w + (yy * 50) / h;
        int bx = (frame * 3) % (w + 24) - 24;
        int by = (frame * 2) % (h + 24) - 24;
        if (xx >= bx && xx < bx + 24 && yy >= by && yy < by + 24) value = 230 - ((xx - bx) ^ (yy - by)) * 3;
      } else if (pattern == "pan") {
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
        u = 128 + static_cast<int>(50 * std::sin((xx + shift) * 0.15));
        v = 128 + static_cast<int>(50 * std::cos((yy - shift) * 0.12));
      }
      pic->cb[static_cast<size_t>(yy * (w / 2) + xx)] = static_cast<uint8_t>(u);
      pic->cr[static_cast<size_t>(yy * (w / 2) + xx)] = static_cast<uint8_t>(v);
    }
  }
}

void AppendPlane(std::vector<uint8_t>& out, const th_img_plane& plane) {
  for (int r = 0; r < plane.height; ++r) {
    const unsigned char* row = plane.data + static_cast<long>(r) * plane.stride;
    out.insert(out.end(), row, row + plane.width);
  }
}

const char kUsageLine[] =
    "vp3enc --size WxH --frames N --pattern moving|pan|noise OUT.vp3s [--ref REF.yuv] [--quality Q] [--keyint K]";

[[noreturn]] void Misused(const std::string& fault) { UsageError("vp3enc", fault, kUsageLine); }

// A whole decimal number, nothing after it.
bool ParseInt(const std::string& s, int* out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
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
  int width = 0, height = 0, frames = -1, quality = 40, keyint = 64;
  std::string pattern, outPath, refPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
  if (keyint < 1 || keyint > 1 << 20) Misused("--keyint must be 1-1048576");
  if (outPath.empty()) Misused("missing OUT.vp3s");

  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>(width);
  info.frame_height = static_cast<ogg_uint32_t>(height);
  info.pic_width = static_cast<ogg_uint32_t>(width);
  info.pic_height = static_cast<ogg_uint32_t>(height);
  info.pic_x = info.pic_y = 0;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  info.quality = quality;
  info.keyframe_granule_shift = 20;
  info.fps_numerator = 15;
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  if (!encoder) return Fail("encoder set-up failed");
  int vp3 = 1;
  if (th_encode_ctl(encoder, TH_ENCCTL_SET_VP3_COMPATIBLE, &vp3, sizeof(vp3)) != 0 || vp3 != 1)
    return Fail("encoder refused VP3-compatible mode");
  ogg_uint32_t frequency = static_cast<ogg_uint32_t>(keyint);
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &frequency, sizeof(frequency));

  th_comment comment;
  th_comment_init(&comment);
  th_info decodedInfo;
  th_info_init(&decodedInfo);
  th_comment decodedComment;
  th_comment_init(&decodedComment);
  th_setup_info* setup = nullptr;
  ogg_packet packet;
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    if (th_decode_headerin(&decodedInfo, &decodedComment, &setup, &packet) < 0) return Fail("reference decoder rejected a header");
  }
  th_dec_ctx* decoder = th_decode_alloc(&decodedInfo, setup);
  th_setup_free(setup);
  if (!decoder) return Fail("reference decoder set-up failed");

  const uint32_t superblocks = static_cast<uint32_t>(((width + 31) / 32) * ((height + 31) / 32) +
                                                     2 * ((width + 63) / 64) * ((height + 63) / 64));
  Picture pic{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height)),
              std::vector<uint8_t>(static_cast<size_t>(width * height / 4)),
              std::vector<uint8_t>(static_cast<size_t>(width * height / 4))};
  Vp3StreamFile stream;
  stream.width = static_cast<uint32_t>(width);
  stream.height = static_cast<uint32_t>(height);
  std::vector<uint8_t> reference;
  int lastQuality = 0;
  std::string error;
  for (int f = 0; f < frames; ++f) {
    MakePicture(pattern, f, &pic);
    th_ycbcr_buffer input;
    input[0] = {width, height, width, pic.y.data()};
    input[1] = {width / 2, height / 2, width / 2, pic.cb.data()};
    input[2] = {width / 2, height / 2, width / 2, pic.cr.data()};
    if (th_encode_ycbcr_in(encoder, input) != 0) return Fail("encoder rejected a picture");
    int produced = 0;
    while (th_encode_packetout(encoder, f == frames - 1, &packet) > 0) {
      ++produced;
      std::vector<uint8_t> converted;
      if (packet.bytes == 0) {
        converted = EmptyInterFrame(lastQuality, superblocks);
      } else if (!ConvertPacket(packet.packet, static_cast<size_t>(packet.bytes), &converted, &lastQuality, &error)) {
        return Fail(error);
      }
      stream.frames.push_back(converted);
      ogg_int64_t granule = 0;
      th_decode_packetin(decoder, &packet, &granule);
      th_ycbcr_buffer decoded;
      if (th_decode_ycbcr_out(decoder, decoded) != 0) return Fail("reference decoder gave no picture");
      for (int p = 0; p < 3; ++p) AppendPlane(reference, decoded[p]);
    }
    if (produced != 1) return Fail("encoder gave " + std::to_string(produced) + " packets for one picture");
  }
  th_encode_free(encoder);
  th_decode_free(decoder);
  th_comment_clear(&comment);
  th_comment_clear(&decodedComment);
  th_info_clear(&info);
  th_info_clear(&decodedInfo);
  if (!Vp3WriteWholeFile(outPath, Vp3SerialiseStream(stream))) return Fail("cannot write " + outPath);
  if (!refPath.empty() && !Vp3WriteWholeFile(refPath, reference)) return Fail("cannot write " + refPath);
  return 0;
}
