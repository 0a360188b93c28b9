#include "media/movie/yuv_to_rgb565.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A picture whose every luma sample differs, bottom-up rows, with chroma
// planes of half size.
struct Picture {
  int w, h;
  std::vector<uint8_t> y, u, v;
  Picture(int width, int height) : w(width), h(height), y(width * height), u(width * height / 4), v(width * height / 4) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(16 + (i * 7) % 220);
    for (size_t i = 0; i < u.size(); ++i) {
      u[i] = static_cast<uint8_t>((i * 13) % 256);
      v[i] = static_cast<uint8_t>((i * 29 + 100) % 256);
    }
  }
  // The picture's pixel x of row t counted from the top.
  uint16_t Pixel(int x, int t) const {
    const int r = h - 1 - t;
    return YuvToRgb565(y[r * w + x], u[(r / 2) * (w / 2) + x / 2], v[(r / 2) * (w / 2) + x / 2]);
  }
};

}  // namespace

TEST(YuvToRgb565, PixelValues) {
  EXPECT_EQ(YuvToRgb565(16, 128, 128), 0x0000);
  EXPECT_EQ(YuvToRgb565(235, 128, 128), 0xFFFF);
  EXPECT_EQ(YuvToRgb565(128, 128, 255), 0xF8D0);
  // Below black and far off the colour range: clamped, never wrapped.
  EXPECT_EQ(YuvToRgb565(0, 128, 128), 0x0000);
  EXPECT_EQ(YuvToRgb565(255, 128, 255) >> 11, 0x1F);  // red saturates high
  EXPECT_EQ(YuvToRgb565(255, 255, 128) & 0x1F, 0x1F);
  // Truncation toward zero: red (-16 x 9576 + 13123 x 1) / 8192 = -2.1 gives 0,
  // and green (16 x 9576 - 3218 x 0 - 6686 x 1) / 8192 = 17.88 gives 17 (>> 2 = 4).
  EXPECT_EQ(YuvToRgb565(32, 128, 129), static_cast<uint16_t>((((16 * 9576 + 13123) / 8192) >> 3) << 11 |
                                                            (((16 * 9576 - 6686) / 8192) >> 2) << 5 |
                                                            (((16 * 9576) / 8192) >> 3)));
}

// The picture sits centred on the landscape screen and upright: on the turned
// panel logical pixel (x, y) is panel column y, row height - 1 - x.
TEST(YuvToRgb565, RotatedPanelCentresThePicture) {
  struct Case {
    int w, h;
  };
  for (const Case& c : {Case{176, 144}, Case{64, 48}, Case{208, 160}, Case{220, 176}}) {
    Picture p(c.w, c.h);
    std::vector<uint16_t> panel(176 * 220, 0x1234);
    const int rows = ConvertYuvToRgb565Rotated(p.y.data(), c.w, p.u.data(), p.v.data(), c.w / 2,
                                               reinterpret_cast<uint8_t*>(panel.data()), c.w, c.h, 220, 176, 176);
    ASSERT_EQ(rows, c.h);
    const int x0 = (220 - c.w) / 2, y0 = (176 - c.h) / 2;
    for (int t = 0; t < c.h; ++t)
      for (int x = 0; x < c.w; ++x) {
        const int lx = x0 + x, ly = y0 + t;
        ASSERT_EQ(panel[(219 - lx) * 176 + ly], p.Pixel(x, t)) << c.w << "x" << c.h << " at " << x << "," << t;
      }
    for (int row = 0; row < 220; ++row)
      for (int col = 0; col < 176; ++col) {
        const int lx = 219 - row, ly = col;
        if (lx < x0 || lx >= x0 + c.w || ly < y0 || ly >= y0 + c.h) {
          ASSERT_EQ(panel[row * 176 + col], 0x1234);
        }
      }
  }
}

TEST(YuvToRgb565, UprightDisplayCentresThePicture) {
  struct Case {
    int w, h, column;
  };
  // Columns are kept even: ((W - w) / 4) x 2.
  for (const Case& c : {Case{176, 144, 22}, Case{208, 160, 6}, Case{220, 176, 0}, Case{64, 48, 78}}) {
    Picture p(c.w, c.h);
    std::vector<uint16_t> frame(220 * 176, 0x1234);
    ASSERT_EQ(ConvertYuvToRgb565(p.y.data(), c.w, p.u.data(), p.v.data(), c.w / 2,
                                 reinterpret_cast<uint8_t*>(frame.data()), c.w, c.h, 220, 176),
              c.h);
    const int top = 176 - (176 - c.h) / 2 - c.h;
    for (int t = 0; t < c.h; ++t)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(frame[(top + t) * 220 + c.column + x], p.Pixel(x, t));
    for (int row = 0; row < 176; ++row)
      for (int col = 0; col < 220; ++col)
        if (row < top || row >= top + c.h || col < c.column || col >= c.column + c.w) {
          ASSERT_EQ(frame[row * 220 + col], 0x1234) << row << "," << col;
        }
  }
}

// The converters do not clip: a picture larger than the display is not drawn.
TEST(YuvToRgb565, OversizedPicturesAreNotDrawn) {
  Picture p(224, 48);
  std::vector<uint16_t> frame(220 * 176, 0x1234);
  uint8_t* f = reinterpret_cast<uint8_t*>(frame.data());
  EXPECT_EQ(ConvertYuvToRgb565Rotated(p.y.data(), 224, p.u.data(), p.v.data(), 112, f, 224, 48, 220, 176, 176), 0);
  EXPECT_EQ(ConvertYuvToRgb565(p.y.data(), 224, p.u.data(), p.v.data(), 112, f, 224, 48, 220, 176), 0);
  Picture q(64, 192);
  EXPECT_EQ(ConvertYuvToRgb565Rotated(q.y.data(), 64, q.u.data(), q.v.data(), 32, f, 64, 192, 220, 176, 176), 0);
  EXPECT_EQ(ConvertYuvToRgb565(q.y.data(), 64, q.u.data(), q.v.data(), 32, f, 64, 192, 220, 176), 0);
  for (uint16_t v : frame) ASSERT_EQ(v, 0x1234);
}
