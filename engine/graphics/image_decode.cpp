/*
 * Turns picture bytes held in memory into pixel arrays laid out for a texture format. DecodeTga
 * gives top-down rows plus the source kind and pitch that BuildImagePixels needs to convert them,
 * one row at a time, through 0xAARRGGBB words. DecodePaletted gives indices and a reordered
 * palette, which ExpandPaletted joins into 32-bit pixels. RotatePixelsQuarter works on finished
 * pixels and needs only their size in bytes. No state is kept between calls: each result is a new
 * malloc'ed buffer that the caller must free, and the input is left unchanged.
 */
#include "engine/graphics/image_decode.h"

#include <cstdlib>
#include <cstring>

namespace {

// Assembled byte by byte, so p needs no alignment and the result does not depend on the host's
// byte order.
std::uint32_t ReadLe32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

int ReadLe16(const BYTE* p) { return p[0] | (p[1] << 8); }

// RGB565 of an 8-bit colour; black becomes 1 so that it never equals the key.
std::uint16_t KeyedRgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  // Keeps the top 5, 6 and 5 bits: r 255, g 128, b 8 gives 0xF800 + 0x0400 + 1 = 0xFC01.
  // Near-black such as (7, 3, 7) also packs to 0, so it becomes 1 as well.
  std::uint32_t v = ((r & 0xF8u) << 8) | ((g >> 2) << 5) | (b >> 3);
  return static_cast<std::uint16_t>(v == 0 ? 1 : v);
}

// One 32-bit source pixel 0xAARRGGBB into one pixel of the format.
void StoreArgb(std::uint32_t argb, int format, BYTE* out) {
  const std::uint32_t a = argb >> 24;
  const std::uint32_t r = (argb >> 16) & 0xFF;
  const std::uint32_t g = (argb >> 8) & 0xFF;
  const std::uint32_t b = argb & 0xFF;
  switch (format) {
    case 4: {  // plain RGB565, no key test
      std::uint16_t v = KeyedRgb565(r, g, b);
      std::memcpy(out, &v, 2);
      break;
    }
    case 7: {  // alpha 0 is the colour key
      // Only a transparent pixel can store 0 here, because KeyedRgb565 never returns it.
      std::uint16_t v = a == 0 ? 0 : KeyedRgb565(r, g, b);
      std::memcpy(out, &v, 2);
      break;
    }
    case 5:
      out[0] = static_cast<BYTE>(b);
      out[1] = static_cast<BYTE>(g);
      out[2] = static_cast<BYTE>(r);
      break;
    case 8:  // alpha or shade map: the blue byte where the pixel is not transparent
      out[0] = static_cast<BYTE>(a != 0 ? b : 0);
      break;
    case 1:
    case 9:  // shade code: grey levels 0-31 where blue equals red, else colour levels 32-63
      // The grey test comes before the alpha test, so a transparent pixel with blue equal to red
      // still stores blue / 8. The weighted sum stays within 31, as its four parts of at most 255
      // give 1020 >> 5 = 31.
      if (b == r)
        out[0] = static_cast<BYTE>(b >> 3);
      else if (a == 0)
        out[0] = static_cast<BYTE>((b + 2 * g + r) >> 5);
      else
        out[0] = static_cast<BYTE>((b >> 3) + 32);
      break;
    default:  // 6 and any other code: 32-bit as it is
      std::memcpy(out, &argb, 4);
      break;
  }
}

// With both sides at most 4096, an image of 4-byte pixels takes at most 64 MiB, so the size
// products in the decoders fit even 32-bit arithmetic.
bool SizeOk(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace

ImageFileKind DetectImageFile(const BYTE* data, std::size_t length) {
  // The order of the two tests cannot hide a paletted file: its magic is stored as 01 D0 AA 0C, so
  // its byte 2 is neither 2 nor 10.
  if (length > 2 && (data[2] == 2 || data[2] == 10)) return ImageFileKind::Tga;
  if (length >= 4 && ReadLe32(data) == kPalettedMagic) return ImageFileKind::Paletted;
  return ImageFileKind::Jpeg;
}

// These sizes must match what StoreArgb writes for the same code, since BuildImagePixels both
// allocates and steps by them.
int ImagePixelBytes(int format) {
  switch (format) {
    case 1:
    case 8:
    case 9:
      return 1;
    case 4:
    case 7:
      return 2;
    case 5:
      return 3;
    default:
      return 4;
  }
}

bool DecodeTga(const BYTE* data, std::size_t length, DecodedImage* out) {
  *out = DecodedImage{};
  if (data == nullptr || length < kTgaHeaderBytes) return false;
  const int type = data[2];
  const int width = ReadLe16(data + 12);
  const int height = ReadLe16(data + 14);
  const int depth = data[16];
  if ((type != 2 && type != 10) || (depth != 24 && depth != 32) || !SizeOk(width, height))
    return false;
  // The pixels follow the image-ID field and any colour map.
  std::size_t offset = kTgaHeaderBytes + data[0];
  // Entry bits are rounded up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
  if (data[1] != 0) offset += static_cast<std::size_t>(ReadLe16(data + 5)) * ((data[7] + 7) / 8);
  if (offset > length) return false;
  const BYTE* src = data + offset;
  const std::size_t available = length - offset;

  const std::size_t bpp = static_cast<std::size_t>(depth / 8);
  const std::size_t pitch = static_cast<std::size_t>(width) * bpp;
  const std::size_t total = pitch * static_cast<std::size_t>(height);
  BYTE* stored = nullptr;  // rows in file order (bottom row first)
  if (type == 2) {
    if (available < total) return false;
    // Uncompressed rows are used in place, so stored then points into the caller's data; that is
    // why the later frees are limited to type 10.
    stored = const_cast<BYTE*>(src);
  } else {
    stored = static_cast<BYTE*>(std::malloc(total));
    if (stored == nullptr) return false;
    std::size_t produced = 0, pos = 0;
    while (produced < total) {
      if (pos >= available) {
        std::free(stored);
        return false;
      }
      const int h = src[pos++];
      // The low seven bits hold the pixel count less one, and count is in bytes: at 24 bits both
      // 0x03 and 0x83 mean 4 pixels, 12 bytes. The top bit selects one repeated pixel instead of
      // literal ones.
      std::size_t count = static_cast<std::size_t>((h & 127) + 1) * bpp;
      if (count > total - produced) count = total - produced;  // a packet past the end is cut
      if (h < 128) {
        // Checked after the cut, so a final literal packet needs only the bytes that are still
        // used.
        if (available - pos < count) {
          std::free(stored);
          return false;
        }
        std::memcpy(stored + produced, src + pos, count);
        pos += count;
      } else {
        if (available - pos < bpp) {
          std::free(stored);
          return false;
        }
        for (std::size_t i = 0; i < count; i += bpp) std::memcpy(stored + produced + i, src + pos, bpp);
        pos += bpp;
      }
      produced += count;
    }
  }
  BYTE* rows = static_cast<BYTE*>(std::malloc(total));
  if (rows == nullptr) {
    if (type == 10) std::free(stored);
    return false;
  }
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + static_cast<std::size_t>(y) * pitch,
                stored + static_cast<std::size_t>(height - 1 - y) * pitch, pitch);
  if (type == 10) std::free(stored);
  out->pixels = rows;
  out->width = width;
  out->height = height;
  out->sourceKind = depth == 32 ? kSourceArgb32 : kSourceBgr24;
  out->pitch = static_cast<int>(pitch);
  return true;
}

namespace {

// One row of source pixels as 0xAARRGGBB words.
void RowToArgb(int sourceKind, const BYTE* row, int width, std::uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    if (sourceKind == kSourceRgb565) {
      std::uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      // The low bits are filled with zeros, not replicated: 0xFFFF becomes 0xFFF8FCF8.
      out[x] = 0xFF000000u | ((p & 0x001Fu) << 3) | ((p & 0x07E0u) << 5) | ((p & 0xF800u) << 8);
    } else if (sourceKind == kSourceBgr24) {
      const BYTE* p = row + 3 * x;
      out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    } else {
      std::memcpy(&out[x], row + 4 * x, 4);
    }
  }
}

}  // namespace

BYTE* BuildImagePixels(int sourceKind, int format, const BYTE* source, int width, int height,
                       int sourcePitch) {
  if (source == nullptr || !SizeOk(width, height)) return nullptr;
  const int outBytes = ImagePixelBytes(format);
  BYTE* out = static_cast<BYTE*>(
      std::malloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * outBytes));
  // Scratch space for a single row, overwritten for each row that needs conversion.
  std::uint32_t* argb = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(width) * 4));
  if (out == nullptr || argb == nullptr) {
    std::free(out);
    std::free(argb);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    const BYTE* row = source + static_cast<std::size_t>(y) * sourcePitch;
    BYTE* dst = out + static_cast<std::size_t>(y) * width * outBytes;
    // Besides saving work, the direct copy keeps a 16-bit 0 as it is. Through RowToArgb it would
    // gain alpha 255, and StoreArgb would then turn it into 1.
    if ((sourceKind == kSourceRgb565 && outBytes == 2) || (sourceKind == kSourceArgb32 && outBytes == 4)) {
      std::memcpy(dst, row, static_cast<std::size_t>(width) * outBytes);  // rows copied as they are
      continue;
    }
    RowToArgb(sourceKind, row, width, argb);
    for (int x = 0; x < width; ++x) StoreArgb(argb[x], format, dst + x * outBytes);
  }
  std::free(argb);
  return out;
}

bool DecodePaletted(const BYTE* data, std::size_t length, int* width, int* height, BYTE* palette,
                    BYTE** indices) {
  *indices = nullptr;
  if (data == nullptr || length < kPalettedHeaderBytes || ReadLe32(data) != kPalettedMagic)
    return false;
  const std::uint32_t w = ReadLe32(data + 4);
  const std::uint32_t h = ReadLe32(data + 8);
  // Compared while still unsigned, so a huge value cannot turn negative in the later cast to int
  // and slip under the limit.
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxImageSide) ||
      h > static_cast<std::uint32_t>(kMaxImageSide))
    return false;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  // The header length was checked above, so this subtraction cannot wrap.
  if (length - kPalettedHeaderBytes < count) return false;
  // Groups of 32 entries; within each, entries 8-15 and 16-23 change places.
  for (int entry = 0; entry < 256; ++entry) {
    // Entry 40 has j = 8 and goes to 48, while entry 48 has j = 16 and goes to 40. Entries 0-7 and
    // 24-31 of a group stay in place.
    int j = entry & 31;
    int target = entry;
    if (j >= 8 && j < 16)
      target = entry + 8;
    else if (j >= 16 && j < 24)
      target = entry - 8;
    std::memcpy(palette + 4 * target, data + 16 + 4 * entry, 4);
  }
  // The palette is already written by now, but width, height and indices are set only once this
  // allocation succeeds.
  BYTE* copy = static_cast<BYTE*>(std::malloc(count));
  if (copy == nullptr) return false;
  std::memcpy(copy, data + kPalettedHeaderBytes, count);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  *indices = copy;
  return true;
}

BYTE* ExpandPaletted(const BYTE* indices, const BYTE* palette, int width, int height) {
  if (indices == nullptr || !SizeOk(width, height)) return nullptr;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  BYTE* out = static_cast<BYTE*>(std::malloc(count * 4));
  if (out == nullptr) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    // An index is one byte, so the furthest read ends at 4 * 255 + 4 = 1024, the full palette
    // size.
    std::uint32_t entry = ReadLe32(palette + 4 * indices[i]);
    std::memcpy(out + 4 * i, &entry, 4);
  }
  return out;
}

namespace {

template <typename Pixel>
void RotateTyped(const BYTE* pixels, int width, int height, BYTE* out) {
  const Pixel* src = reinterpret_cast<const Pixel*>(pixels);
  Pixel* dst = reinterpret_cast<Pixel*>(out);
  // New image: height columns wide, width rows high.
  for (int i = 0; i < width; ++i) {
    // A 3 x 2 image with rows a b c and d e f becomes the rows c f, b e, a d: a quarter turn
    // anticlockwise.
    const int column = width - 1 - i;
    Pixel* row = dst + static_cast<std::size_t>(i) * height;
    for (int j = 0; j < height; ++j) row[j] = src[static_cast<std::size_t>(j) * width + column];
  }
}

// Three bytes without padding, so that stepping a Bgr pointer moves exactly one 24-bit pixel.
struct Bgr {
  BYTE b[3];
};

}  // namespace

// pixelBytes must be 1 to 4, since the default case moves 4-byte words while the allocation uses
// the value as passed.
BYTE* RotatePixelsQuarter(const BYTE* pixels, int width, int height, int pixelBytes) {
  if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
  BYTE* out = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(width) * height * pixelBytes));
  if (out == nullptr) return nullptr;
  switch (pixelBytes) {
    case 1: RotateTyped<std::uint8_t>(pixels, width, height, out); break;
    case 2: RotateTyped<std::uint16_t>(pixels, width, height, out); break;
    case 3: RotateTyped<Bgr>(pixels, width, height, out); break;
    default: RotateTyped<std::uint32_t>(pixels, width, height, out); break;
  }
  return out;
}
