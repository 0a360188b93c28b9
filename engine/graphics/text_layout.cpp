// The device's text operations: measuring, and drawing at screen fractions or
// logical pixels, upright or turned for the portrait frame buffer, with drop
// shadow, word wrapping and centring.
#include <algorithm>

#include "engine/graphics/font.h"
#include "engine/graphics/glyph_draw.h"
#include "engine/graphics/graphics_device.h"

namespace {

constexpr int kMaxWordLength = 255;
// Bounds the offsets array in WrapUpright and ends the text once that many lines have been started
// by wrapping.
constexpr int kMaxLines = 100;

GlyphSource SourceOf(const Font& font) {
  GlyphSource s;
  s.header = font.header;
  s.strip = font.strip;
  s.spacing = font.spacing;
  s.spaceWidth = font.spaceWidth;
  return s;
}

// Walks a text word by word: a word runs up to a space or a line feed, and the
// separator is consumed with it; at most `length` characters in all.
struct WordWalk {
  // Advances as words are consumed, so a walk runs only once; WrapUpright makes a new one for each
  // pass.
  const WCHAR* text;
  std::int32_t left;  // characters that may still be consumed
  WCHAR word[kMaxWordLength + 1];
  bool endsLine = false;

  // False when the text is used up.
  bool Next() {
    // Two spaces in a row yield an empty word between them, which still returns true. A length of
    // zero or less yields no words.
    if (left <= 0 || *text == 0) return false;
    int k = 0;
    endsLine = false;
    while (left > 0 && *text) {
      const WCHAR c = *text++;
      --left;
      if (c == u' ') break;
      if (c == u'\n') {
        endsLine = true;
        break;
      }
      if (k < kMaxWordLength) word[k++] = c;  // a longer word is cut, but consumed whole
    }
    word[k] = 0;
    return true;
  }
};

// 64-bit product divided by 65536, truncating toward zero.
int FractionOf(std::int64_t size, std::int32_t fraction) {
  // 65536 stands for the whole size: 32768 of 800 gives 400, and -1 gives 0 rather than -1.
  return static_cast<int>((size * fraction) / 65536);
}

}  // namespace

// The width argument brings in the wrap limit, used only when wrap is set, and takes back the
// width of the last line measured.
void GraphicsDevice::MeasureTextPixels(Font* font, const WCHAR* text, std::int32_t* inOutWidth,
                                       std::int32_t* outHeight, BYTE wrap) {
  if (inOutWidth == nullptr || outHeight == nullptr) return;
  const std::int32_t limit = *inOutWidth;
  std::int32_t w = 0, h = 0;
  if (font != nullptr && text != nullptr) {
    const GlyphSource s = SourceOf(*font);
    const int fontHeight = font->Height();
    for (const WCHAR* t = text; *t; ++t) {
      const WCHAR c = *t;
      if (c >= 32) {
        w += c == u' ' ? font->spaceWidth : font->spacing + GlyphWidth(s, GlyphIndexOf(c));
        if (wrap && w > limit) {
          w = 0;
          h += fontHeight;
        }
      } else if (c == 8) {
        w += 4 * font->spaceWidth;
      } else {
        w = 0;
      }
    }
    // Adds the last line, so an empty text still measures one line high, while a null font or text
    // measures 0.
    h += fontHeight;
  }
  *inOutWidth = w;
  *outHeight = h;
}

// Converts pixels to fractions of the screen in 65536ths: 200 pixels on a long side of 800 give
// 16384. A side of 0 gives 0 instead of dividing by it.
void GraphicsDevice::MeasureText(Font* font, const WCHAR* text, std::int32_t* outWidth, std::int32_t* outHeight) {
  if (outWidth == nullptr || outHeight == nullptr) return;
  std::int32_t w = 0, h = 0;
  MeasureTextPixels(font, text, &w, &h, 0);
  *outWidth = longSide != 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(w) << 16) / longSide) : 0;
  *outHeight = shortSide != 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(h) << 16) / shortSide) : 0;
}

// Both passes must break lines identically, since the second looks up by line number the offsets
// that the first recorded. The result is that of the last word drawn, or 0 when none was.
int GraphicsDevice::WrapUpright(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour,
                                const Rect* clip, BYTE centre) {
  if (clip == nullptr) return 0;  // wrapping needs a clip rectangle
  const int startX = X;
  const int limit = std::max(clip->right - 1, 0);
  const int fontHeight = font->Height();
  const int lineStep = font->spacing + fontHeight;
  int offsets[kMaxLines] = {};
  int result = 0;
  // The first walk records each line's centring offset, the second draws.
  for (int pass = 0; pass < 2; ++pass) {
    const bool drawing = pass == 1;
    WordWalk walk{text, length, {}};
    int x = startX, y = Y, line = 0;
    auto record = [&]() {
      // Here x already includes the gap after the last word. With a clip from 0 to 300, startX 0
      // and x 180, the offset is (300 - 180) / 2 = 60.
      if (!drawing && line < kMaxLines) offsets[line] = (clip->right - clip->left - (x - startX)) / 2;
    };
    bool stopped = false;
    while (!stopped && walk.Next()) {
      std::int32_t w = 0, h = 0;
      MeasureTextPixels(font, walk.word, &w, &h, 0);
      // With limit 299, x 250 and w 80, the word reaches 330 and moves down, where 80 fits. A word
      // too wide for a fresh line ends the text; without that test the loop would go on adding
      // lines. The line count test keeps offsets[line] in range.
      while (w + x > limit) {  // the line ends before this word
        record();
        ++line;
        y += lineStep;
        x = startX;
        if (w + startX >= limit || line >= kMaxLines) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
      // A line must fit whole: with bottom 100 and a font 16 high, the last usable y is 84.
      if (clip->bottom < fontHeight + y) {
        record();  // so the words already on this line are centred too
        stopped = true;
        break;
      }
      if (drawing) result = font->DrawTextFast((centre ? offsets[line] : 0) + x, y, colour, walk.word);
      // The walk swallowed the separator, so its gap is put back here.
      x += font->spaceWidth + font->spacing + w;
      if (walk.endsLine) {
        y += lineStep;
        x = startX;
      }
    }
    // No further word closes the last line, so its offset is recorded here; a stopped walk has
    // already recorded its own.
    if (!stopped) record();
  }
  return result;
}

// Words run toward smaller y and lines follow toward greater x, so a word's width is taken from y
// and its height is checked against the clip's right edge.
int GraphicsDevice::WrapTurned(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour,
                               BYTE opaque, const Rect* clip) {
  if (clip == nullptr) return 0;
  const int startY = Y;
  const int fontHeight = font->Height();
  int x = X, y = Y, result = 0;
  WordWalk walk{text, length, {}};
  while (walk.Next()) {
    std::int32_t w = 0, h = 0;
    MeasureTextPixels(font, walk.word, &w, &h, 0);
    for (;;) {
      // With top 10 and y 100, a word 80 wide ends at 20, above the bound of 12, and fits; one 90
      // wide ends at 10 and moves to the next line.
      if (y - w > clip->top + 2) {
        if (h + x > clip->right) return result;
        result = font->DrawTextTurned(x, y, colour, walk.word, opaque, nullptr);
        y = y - w - font->spacing - font->spaceWidth;
        if (walk.endsLine) {
          y = startY;
          x += fontHeight;
        }
        break;
      }
      // A word that cannot fit even from startY ends the text; otherwise this loop would never
      // finish.
      if (startY - w <= clip->top + 2) return result;
      y = startY;
      x += fontHeight;
    }
  }
  return result;
}

// Only the wrapping paths use length; unwrapped text goes to the font without it. Centring applies
// to upright wrapped text alone.
int GraphicsDevice::DrawTextPass(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour,
                                 BYTE opaque, bool turned, const Rect* clip, BYTE wrap, BYTE centre) {
  if (!wrap) {
    return turned ? font->DrawTextTurned(X, Y, colour, text, opaque, clip)
                  : font->DrawText(X, Y, colour, text, opaque, clip);
  }
  return turned ? WrapTurned(font, X, Y, text, length, colour, opaque, clip)
                : WrapUpright(font, X, Y, text, length, colour, clip, centre);
}

int GraphicsDevice::DrawText(Font* font, std::int32_t x, std::int32_t y, const WCHAR* text, std::int32_t length,
                             DWORD colour, DWORD, DWORD shadowColour, BYTE opaque, BYTE shadow, BYTE portrait,
                             std::int32_t, Rect* clip, BYTE wrap, BYTE centre) {
  if (font == nullptr || text == nullptr) return 0;
  const std::int64_t W = width, H = height;
  // Two turns cancel out: portrait text on a rotated device lies upright in the frame buffer.
  const bool turned = (portrait != 0) != (rotated != 0);
  int X, Y;
  if (!portrait && rotated) {
    X = FractionOf(W, y);
    // The screen's x runs up the buffer. With W 480, H 800, x 16384 and y 32768, X is 240 and Y is
    // 800 - 200 - 1 = 599.
    Y = static_cast<int>(H) - FractionOf(H, x) - 1;
  } else if (!portrait) {
    X = FractionOf(W, x);
    Y = FractionOf(H, y);
  } else if (rotated) {
    X = FractionOf(H, x);
    Y = FractionOf(W, y);
  } else {
    X = FractionOf(H, y);
    Y = static_cast<int>(H) - FractionOf(W, x) - 1;
  }
  int result = 0;
  if (shadow) {
    const int d = font->Height() / 8;
    // The shadow goes first so that the text covers it where they overlap.
    result = DrawTextPass(font, X + d, Y + d, text, length, shadowColour, opaque, turned, clip, wrap, centre);
    if (clip != nullptr) {
      // The text starts d left of its shadow, so moving the right edge in by d makes upright lines
      // break at the same words. This changes the caller's own rectangle.
      clip->right -= d;
      clip->bottom -= d;
    }
  }
  result = DrawTextPass(font, X, Y, text, length, colour, opaque, turned, clip, wrap, centre);
  return result;
}

int GraphicsDevice::DrawTextPixels(Font* font, std::int32_t x, std::int32_t y, const WCHAR* text,
                                   std::int32_t length, DWORD colour, DWORD, DWORD shadowColour, BYTE opaque,
                                   BYTE shadow, BYTE portrait, std::int32_t, Rect* clip, BYTE wrap, BYTE centre) {
  if (font == nullptr || text == nullptr) return 0;
  const bool turned = (portrait != 0) != (rotated != 0);
  const int H = height;
  int X = x, Y = y;
  Rect turnedClip{};
  const Rect* passClip = clip;
  if (turned) {
    X = y;
    Y = H - x - 1;
    if (clip != nullptr) {
      // Mirroring swaps the edges, so the old right becomes the new top. With H 800, {10, 20, 110,
      // 70} becomes {20, 689, 70, 789}.
      turnedClip = Rect{clip->top, H - clip->right - 1, clip->bottom, H - clip->left - 1};
      passClip = &turnedClip;
    }
  }
  int result = 0;
  if (shadow) {
    // The offset is a ninth of the height here, against an eighth in DrawText: a font 24 high
    // gives 2 instead of 3.
    const int d = font->Height() / 9;
    result = DrawTextPass(font, X + d, Y + d, text, length, shadowColour, opaque, turned, passClip, wrap, centre);
    if (clip != nullptr) {
      clip->right -= d;
      clip->bottom -= d;
    }
  }
  result = DrawTextPass(font, X, Y, text, length, colour, opaque, turned, passClip, wrap, centre);
  return result;
}
