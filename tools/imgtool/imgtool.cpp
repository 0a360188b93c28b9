// imgtool: looks at pictures the way the game does.
//   imgtool decode IN OUT.png [--format N] [--json]
// loads IN through the texture loader (recognised by content, whatever its
// name) in pixel format N (default 6) and writes the pixels the game would
// draw, upright, as a PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"
#include "engine/io/byte_stream.h"
#include "tools/support/usage_error.h"

namespace {

const char kUsageLine[] = "imgtool decode IN OUT.png [--format N] [--json]";

// main relies on this not returning: its argc checks guard the argv reads that follow them.
[[noreturn]] void Misused(const std::string& fault) { UsageError("imgtool", fault, kUsageLine); }

// The pixel formats the texture loader stores.
bool KnownFormat(long f) {
  switch (f) {
    case kFormatPaletted:
    case kFormatRgb565:
    case kFormatRgb24:
    case kFormatArgb32:
    case kFormatKeyed565:
    case kFormatAlpha8:
    case kFormatShadeCode8:
      return true;
    default:
      return false;
  }
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: imgtool decode IN OUT.png [--format N] [--json]\n"
               "Loads IN (TGA, paletted or JPEG, told apart by content) as the game's texture\n"
               "loader does, in pixel format N (default 6), and writes it upright as a PNG:\n"
               "  6: colour with alpha; 7: RGB565, 0 (the colour key)\n"
               "  transparent; 4: RGB565; 5: 24-bit; 1, 8, 9: the 8-bit values as grey.\n"
               "  --json   print the picture's kind, size and format as JSON\n");
}

// Returns the exit status, so main can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "imgtool: %s\n", message.c_str());
  return 1;
}

// A host file behind the game's stream interface.
class HostFile : public ByteStream {
 public:
  explicit HostFile(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
  DWORD Read(void* buffer, DWORD count) override {
    // A read near the end comes back short: with 10 bytes, pos 8 and count 4, it copies 2. At the
    // end it returns 0.
    std::size_t n = std::min<std::size_t>(count, bytes.size() - pos);
    // An empty vector may hand out a null data pointer, so memcpy is skipped when there is nothing
    // to copy.
    if (n) std::memcpy(buffer, bytes.data() + pos, n);
    pos += n;
    return static_cast<DWORD>(n);
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG offset, DWORD) override { return static_cast<DWORD>(pos = static_cast<std::size_t>(offset)); }
  void Close() override {}
  DWORD Size() override { return static_cast<DWORD>(bytes.size()); }

 private:
  std::vector<std::uint8_t> bytes;
  std::size_t pos = 0;
};

// RGBA of one stored pixel.
void ToRgba(const Texture& t, std::size_t i, std::uint8_t* out) {
  const BYTE* p = t.pixels + i * TexturePixelBytes(t.format);
  // The case is chosen by bytes per pixel, so formats of one size share a decoding, and the key
  // test in the two-byte case has to look at the format again.
  switch (TexturePixelBytes(t.format)) {
    case 1:
      out[0] = out[1] = out[2] = p[0];
      out[3] = 255;
      break;
    case 2: {
      std::uint16_t v;
      // memcpy reads the value without needing the byte pointer to be aligned.
      std::memcpy(&v, p, 2);
      // Each 565 field moves to the top of its byte and the low bits stay 0, so 0xFFFF becomes
      // 248, 252, 248 and not pure white.
      out[0] = static_cast<std::uint8_t>((v >> 8) & 0xF8);
      out[1] = static_cast<std::uint8_t>((v >> 3) & 0xFC);
      out[2] = static_cast<std::uint8_t>((v << 3) & 0xF8);
      // Zero is transparent in the keyed format alone; in plain RGB565 it is opaque black.
      out[3] = (t.format == kFormatKeyed565 && v == 0) ? 0 : 255;
      break;
    }
    case 3:
      // The three bytes are stored blue, green, red, so they are swapped for the PNG.
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = 255;
      break;
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      // The word is 0xAARRGGBB: 0x80FF4010 gives red 255, green 64, blue 16 and alpha 128.
      out[0] = static_cast<std::uint8_t>(v >> 16);
      out[1] = static_cast<std::uint8_t>(v >> 8);
      out[2] = static_cast<std::uint8_t>(v);
      out[3] = static_cast<std::uint8_t>(v >> 24);
    }
  }
}

bool WritePng(const char* path, const std::vector<std::uint8_t>& rgba, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in the calls below ends
  // in this cleanup. The null tests come first because setjmp needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * w * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk as late as fclose, so its result decides success.
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    Usage(stdout);
    return 0;
  }
  if (argc < 2) Misused("no command");
  if (std::strcmp(argv[1], "decode") != 0) Misused(std::string("unknown command ") + argv[1]);
  if (argc < 4) Misused("decode needs IN and OUT.png");
  int format = 6;
  bool json = false;
  for (int i = 4; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--format")) {
      if (i + 1 >= argc) Misused("--format needs a number");
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      // Refuses an empty string and trailing text such as "6x". The check is made on the long,
      // before the value is narrowed to int.
      if (*argv[i] == 0 || *end != 0 || !KnownFormat(v))
        Misused(std::string("unknown format ") + argv[i] + " (1, 4, 5, 6, 7, 8 or 9)");
      format = static_cast<int>(v);
    } else if (!std::strcmp(argv[i], "--json")) {
      json = true;
    } else {
      Misused(std::string("unknown argument ") + argv[i]);
    }
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[2]);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The kind is worked out separately from the loading and serves the JSON line.
  const ImageFileKind kind = DetectImageFile(bytes.data(), bytes.size());
  // The constructor takes its vector by value, so the stream reads from its own copy.
  HostFile stream(bytes);
  Texture texture;
  if (texture.Load(&stream, format) != 0 || !texture.HasPixels())
    return Fail(std::string(argv[2]) + " does not decode");
  const int w = texture.width, h = texture.height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) ToRgba(texture, i, &rgba[4 * i]);
  // The JSON comes after this, so a summary on stdout means that the PNG was written.
  if (!WritePng(argv[3], rgba, w, h)) return Fail(std::string("cannot write ") + argv[3]);
  if (json) {
    // Indexed by the value of kind, so the order has to follow the ImageFileKind enumerators.
    const char* names[] = {"tga", "paletted", "jpeg"};
    std::printf("{\"kind\": \"%s\", \"width\": %d, \"height\": %d, \"format\": %d}\n",
                names[static_cast<int>(kind)], w, h, texture.format);
  }
  return 0;
}
