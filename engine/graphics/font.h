// Bitmap fonts: one strip of 8-bit coverage holding every glyph side by side.
// Font measures text; SurfaceFont, which the display device creates, draws it.
#pragma once

#include <cstdint>

#include "platform/types.h"

class ByteStream;
class GraphicsDevice;

constexpr int kFontHeaderBytes = 652;
constexpr int kFontGlyphCount = 127;  // codes 32 to 158
constexpr int kFontFirstCode = 32;

class Font {
 public:
  Font();
  virtual ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads the font; 0 on success, -1 otherwise.
  virtual int Load(ByteStream* stream);
  virtual int DrawTextFast(int x, int y, DWORD colour, const WCHAR* text);
  virtual int DrawText(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque, const struct Rect* clip);
  virtual int DrawTextTurned(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque,
                             const struct Rect* clip);

  // Header fields (little-endian in the header bytes).
  const char* Name() const { return reinterpret_cast<const char*>(header); }
  int Height() const { return ReadWord(132); }
  int RowBytes() const { return ReadWord(134); }
  int GlyphColumn(int index) const { return ReadWord(138 + 4 * index); }
  int GlyphWidth(int index) const { return ReadWord(140 + 4 * index); }

  // Both return the new count; nothing deletes a font on release.
  int AddRef() { return ++refCount; }
  int Release() {
    if (refCount > 0) --refCount;
    return refCount;
  }

  // Pixels of a line of text: spacing plus the glyph width for each
  // character, the space width for a space.
  int TextWidth(const WCHAR* text) const;

  BYTE header[kFontHeaderBytes];  // as read; the name is NUL-terminated within 132 bytes
  BYTE* strip = nullptr;          // coverage, height rows of row bytes
  std::int32_t spacing = 0;       // pixels added after each glyph
  std::int32_t refCount = 0;
  std::int32_t spaceWidth = 0;    // pixels of a space

 private:
  int ReadWord(int offset) const { return header[offset] | (header[offset + 1] << 8); }
};

// The font the display device creates: draws into the device's back buffer,
// blending the colour over what is there by the glyph's coverage.
class SurfaceFont : public Font {
 public:
  explicit SurfaceFont(GraphicsDevice* owner) : device(owner) {}

  // Font::Load, then no letter spacing; 0 whatever the load gave.
  int Load(ByteStream* stream) override;
  // Upright, no clip rectangle or background; the space glyph is drawn from the table.
  int DrawTextFast(int x, int y, DWORD colour, const WCHAR* text) override;
  // Along the rows, inside clip (NULL: the whole frame buffer).
  int DrawText(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque, const struct Rect* clip) override;
  // Up the frame buffer for the rotated display.
  int DrawTextTurned(int x, int y, DWORD colour, const WCHAR* text, BYTE opaque,
                     const struct Rect* clip) override;

  GraphicsDevice* device;
};
