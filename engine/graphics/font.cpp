/*
 * Loads bitmap fonts from a stream, measures text and passes drawing on to the glyph routines.
 * Load fills the header first, since the size of the glyph strip and the spacings follow from it,
 * and a failed header leaves the font empty. Drawing in the base class does nothing and returns 0;
 * the surface variant describes its font, the back buffer and an optional clip afresh for each
 * call. Those descriptions borrow the font's memory, so they must not outlive it or a reload.
 */
#include "engine/graphics/font.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/glyph_draw.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/rect.h"
#include "engine/io/byte_stream.h"

namespace {

GlyphSource SourceOf(const Font& font) {
  GlyphSource s;
  s.header = font.header;
  s.strip = font.strip;
  s.spacing = font.spacing;
  s.spaceWidth = font.spaceWidth;
  return s;
}

// The frame buffer the device's text goes to.
GlyphTarget TargetOf(const GraphicsDevice* device) {
  GlyphTarget t;
  if (device == nullptr || device->backBuffer == nullptr || device->targetStride <= 0) return t;
  t.pixels = reinterpret_cast<std::uint16_t*>(device->backBuffer);
  // The stride is in bytes and a pixel takes two, so 352 becomes 176. The width below is capped by
  // it to keep text inside its row.
  t.stridePixels = device->targetStride / 2;
  t.width = device->width < t.stridePixels ? device->width : t.stridePixels;
  t.height = device->height;
  return t;
}

// The caller supplies the storage, which must live until the draw call returns; no rectangle gives
// a null clip.
const GlyphClip* ClipOf(const Rect* rect, GlyphClip* out) {
  if (rect == nullptr) return nullptr;
  *out = GlyphClip{rect->left, rect->top, rect->right, rect->bottom};
  return out;
}

}  // namespace

Font::Font() { std::memset(header, 0, sizeof header); }

Font::~Font() { std::free(strip); }

int Font::Load(ByteStream* stream) {
  // The old strip goes before anything can fail, so an early return leaves no dangling pointer.
  std::free(strip);
  strip = nullptr;
  std::memset(header, 0, sizeof header);
  spacing = spaceWidth = 0;
  if (stream == nullptr) return -1;
  int result = 0;
  if (stream->Read(header, kFontHeaderBytes) != static_cast<DWORD>(kFontHeaderBytes) ||
      !FontHeaderSane(header)) {
    // A short or damaged header leaves an empty font: no name, no glyphs.
    std::memset(header, 0, sizeof header);
    stream->Close();
    return -1;
  }
  header[kFntNameBytes - 1] = 0;  // the name always ends inside its field
  // A height of 24 gives a gap of 2 and a space of 8.
  spacing = Height() / 12;
  spaceWidth = Height() / 3;
  const std::size_t bytes = static_cast<std::size_t>(RowBytes()) * Height();
  if (bytes > 0) {
    strip = static_cast<BYTE*>(std::calloc(bytes, 1));
    // A strip cut short keeps what was read; the rest stays empty.
    if (strip == nullptr || stream->Read(strip, static_cast<DWORD>(bytes)) != bytes) result = -1;
  }
  stream->Close();
  return result;
}

int Font::TextWidth(const WCHAR* text) const {
  if (text == nullptr) return 0;
  const GlyphSource s = SourceOf(*this);
  int width = 0;
  for (const WCHAR* t = text; *t; ++t) {
    const int index = GlyphIndexOf(*t);
    // The gap is added after the last character too. With those values, two glyphs 10 wide around
    // a space measure 12 + 10 + 12 = 34.
    width += spacing + (index == 0 ? spaceWidth : ::GlyphWidth(s, index));
  }
  return width;
}

int Font::DrawTextFast(int, int, DWORD, const WCHAR*) { return 0; }

int Font::DrawText(int, int, DWORD, const WCHAR*, BYTE, const Rect*) { return 0; }

int Font::DrawTextTurned(int, int, DWORD, const WCHAR*, BYTE, const Rect*) { return 0; }

int SurfaceFont::Load(ByteStream* stream) {
  Font::Load(stream);
  // Must follow the base Load, which sets a gap of its own.
  spacing = 0;
  spaceWidth = Height() / 3;
  return 0;
}

int SurfaceFont::DrawTextFast(int x, int y, DWORD colour, const WCHAR* text) {
  return DrawGlyphsFast(SourceOf(*this), TargetOf(device), x, y, static_cast<std::uint16_t>(colour), text);
}

int SurfaceFont::DrawText(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque, const Rect* clip) {
  GlyphClip c;
  return DrawGlyphsUpright(SourceOf(*this), TargetOf(device), x, y, static_cast<std::uint16_t>(colour), text,
                           opaque, ClipOf(clip, &c));
}

int SurfaceFont::DrawTextTurned(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque, const Rect* clip) {
  GlyphClip c;
  return DrawGlyphsTurned(SourceOf(*this), TargetOf(device), x, y, static_cast<std::uint16_t>(colour), text,
                          opaque, ClipOf(clip, &c));
}
