// Push buttons, check boxes, arrow glyphs, labels and image buttons.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/texture.h"
#include "engine/ui/image_button.h"
#include "engine/ui/push_button.h"
#include "engine/ui/text_label.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A recording device with a 220 x 176 top window on it that keeps the notices its children send.
// The destructor body runs before the members are destroyed, so the window is deleted while its
// device still exists.
struct Parent {
  RecordingDevice dev;
  SpyWindow* top = new SpyWindow;
  Parent() {
    Rect r = Fractions(0, 0, 220, 176);
    top->Create(&dev, nullptr, &r, u"", 1, kStyleVisible, 0, 0, 0);
  }
  ~Parent() { delete top; }
  // Takes the rectangle in pixels and converts it to the fractions Create expects. Each control is
  // made visible and gets the id 42, which the notice checks look for in wParam.
  template <typename T>
  T* Add(Rect px, DWORD style, DWORD flags = 0, const char16_t* title = u"OK", DWORD kind = 5) {
    T* w = new T;
    Rect r = Fractions(px.left, px.top, px.right, px.bottom);
    w->Create(&dev, top, &r, title, kind, style | kStyleVisible, flags, 42, 0);
    return w;
  }
  // Codes the parent was told, in order (focus notices left out).
  std::vector<DWORD> Codes() const {
    std::vector<DWORD> out;
    // The notice code sits above the low 16 bits of wParam. Only kNotifyFocus is dropped; a
    // kNotifyFocusLost command would still be listed.
    for (const Notice& n : top->notices)
      if (n.message == kMsgCommand && (n.wParam >> 16) != kNotifyFocus) out.push_back(static_cast<DWORD>(n.wParam >> 16));
    return out;
  }
};

// Sets sizes only, with no pixels, which is enough for scale and rectangle checks. The tests
// delete the picture themselves and then clear the button's pointer, so that the button is not
// left holding a deleted texture.
Texture* FakeImage(int w, int h) {
  Texture* t = new Texture;
  t->width = t->loadedWidth = static_cast<std::uint16_t>(w);
  t->height = t->loadedHeight = static_cast<std::uint16_t>(h);
  return t;
}

}  // namespace

TEST(PushButton, StylusSequencesAndActivation) {
  struct Step {
    UINT message;
    int x, y;
  };
  struct Case {
    const char* what;
    DWORD style;
    std::vector<Step> steps;
    std::vector<DWORD> codes;
    DWORD pressedAfter;
  };
  const UINT D = kMsgStylusDown, M = kMsgStylusMove, U = kMsgStylusUp;
  // The button covers {20, 20, 80, 40}, so (30, 30) is inside and (100, 100) outside. Code 2
  // reports the press and code 0 the click, which needs the release to be inside too. A plain
  // button ends up lifted after either release, while a check box keeps its new tick.
  const Case cases[] = {
      {"down and up inside", 0, {{D, 30, 30}, {U, 30, 30}}, {2, 0}, 0},
      {"down inside, released outside", 0, {{D, 30, 30}, {M, 100, 100}, {U, 100, 100}}, {2}, 0},
      {"down inside stays pressed", 0, {{D, 30, 30}}, {2}, 1},
      {"check box ticks on release inside", kStyleCheckBox, {{D, 30, 30}, {U, 30, 30}}, {2, 0}, 1},
      {"dragging off a check box changes nothing", kStyleCheckBox, {{D, 30, 30}, {M, 100, 100}, {U, 100, 100}},
       {2}, 0},
  };
  // Each case gets a new parent, so notices from an earlier case cannot mix into its codes.
  for (const Case& c : cases) {
    Parent p;
    auto* b = p.Add<PushButton>({20, 20, 80, 40}, c.style);
    EXPECT_TRUE(b->style & kStyleEnabled) << "buttons are always enabled";
    for (const Step& s : c.steps) {
      LPARAM l = PackPoint(s.x, s.y);
      if (s.message == D) b->OnStylusDown(1, l);
      if (s.message == M) b->OnStylusMove(1, l);
      if (s.message == U) b->OnStylusUp(0, l);
    }
    EXPECT_EQ(p.Codes(), c.codes) << c.what;
    EXPECT_EQ(b->pressed, c.pressedAfter) << c.what;
  }
  // Activation clicks with lParam 0 and flips a check box.
  Parent p;
  auto* box = p.Add<PushButton>({20, 20, 80, 40}, kStyleCheckBox);
  // The tick goes 1, 0, 1. Three notices for three calls also show that activation sends the click
  // alone, without the press code 2 that a stylus produces.
  box->Activate();
  box->Activate();
  box->Activate();
  EXPECT_EQ(box->pressed, 1u);
  ASSERT_EQ(p.top->notices.size(), 3u);
  EXPECT_EQ(p.top->notices[0].wParam, CommandParam(42, 0));
  EXPECT_EQ(p.top->notices[0].lParam, 0);
  // Losing the focus lifts a pressed button but leaves a tick.
  auto* plain = p.Add<PushButton>({100, 20, 160, 40}, 0);
  plain->OnStylusDown(1, PackPoint(120, 30));
  plain->KillFocus();
  box->KillFocus();
  EXPECT_EQ(plain->pressed, 0u);
  EXPECT_EQ(box->pressed, 1u);
  plain->Show(0);
  EXPECT_EQ(plain->Activate(), 0) << "a hidden button does nothing";
}

TEST(PushButton, LayoutAndPaintStates) {
  Parent p;
  // "OK" is 12 x 12: centred in 60 x 20.
  auto* b = p.Add<PushButton>({20, 20, 80, 40}, 0);
  // This gives x = 20 + 24 = 44 and y = 20 + 4 + 1 = 25; the title sits one pixel below the true
  // centre.
  EXPECT_EQ(b->textOrigin.x, 20 + (60 - 12) / 2);
  EXPECT_EQ(b->textOrigin.y, 20 + (20 - 12) / 2 + 1);
  EXPECT_EQ(b->box, b->screenRect);
  auto* left = p.Add<PushButton>({20, 50, 80, 70}, kStyleAlignLeft);
  EXPECT_EQ(left->textOrigin.x, 20 + 3);
  auto* check = p.Add<PushButton>({20, 80, 80, 100}, kStyleCheckBox | kStyleInset);
  // Box of s = 12 beside the margin (1), centred in the client height.
  EXPECT_EQ(check->box, (Rect{21, 84, 33, 96}));
  EXPECT_EQ(check->textOrigin.x, 21 + 24);

  Rect all{0, 0, 220, 176};
  p.dev.log.clear();
  b->Paint(&all);
  auto texts = p.dev.Only("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].colour, b->ScaleColour(b->textColour, 0.65f)) << "unfocused text is dimmed";
  auto fills = p.dev.Only("fill");
  ASSERT_EQ(fills.size(), 9u) << "background and a raised frame";
  // Fills are checked in drawing order: the first is the background, the other eight make up the
  // frame, so index 1 is the frame's first piece.
  EXPECT_EQ(fills[0].colour, b->bevel[2]);
  EXPECT_EQ(fills[1].colour, b->bevel[0]);

  // Setting the fields directly selects the focused and pressed look without going through the
  // handlers that send notices.
  b->focus[1] = 1;
  b->pressed = 1;
  p.dev.log.clear();
  b->Paint(&all);
  texts = p.dev.Only("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].r.left, b->textOrigin.x + 1) << "pressed text moves a pixel right and down";
  EXPECT_EQ(texts[0].r.top, b->textOrigin.y + 1);
  EXPECT_EQ(texts[0].colour, b->textColour);
  fills = p.dev.Only("fill");
  ASSERT_EQ(fills.size(), 9u);
  EXPECT_EQ(fills[0].colour, b->bevel[1]) << "focused background";
  EXPECT_EQ(fills[1].colour, b->bevel[4]) << "sunken frame";

  // A ticked check box: the inner square in the text colour.
  check->pressed = 1;
  p.dev.log.clear();
  check->Paint(&all);
  fills = p.dev.Only("fill");
  ASSERT_FALSE(fills.empty());
  // The box {21, 84, 33, 96} loses 4 pixels on each side, leaving a 4 x 4 square. It must be the
  // last fill, or a later one could cover it.
  EXPECT_EQ(fills.back().r, (Rect{25, 88, 29, 92}));
  EXPECT_EQ(fills.back().colour, check->textColour);

  // A partial repaint keeps the title inside the repainted part.
  p.dev.log.clear();
  Rect part{20, 20, 40, 40};
  // The button is still pressed, so its title starts at x = 45, right of this part. The text call
  // is made all the same, with the part as its clip rectangle.
  b->Paint(&part);
  texts = p.dev.Only("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].src, (Rect{20, 20, 40, 40}));
}

TEST(PushButton, ArrowGlyphs) {
  Parent p;
  // The direction given at creation does not limit the test: DrawArrow takes its direction as an
  // argument, so one button serves all four cases.
  auto* b = p.Add<PushButton>({0, 0, 20, 20}, 0, kArrowUp, u"");
  const std::uint32_t ink = 0x1234;
  struct Case {
    DWORD direction;
    int tipLine;    // row (up, down) or column (right, left) of the tip
    int step;       // +1 lines move down / right from the tip, -1 up / left
  };
  // Rectangle {10, 20, 19, 29}: height 9, so n = 3 lines of w = 5 pixels.
  const Case cases[] = {{kArrowUp, 23, 1}, {kArrowDown, 26, -1}, {kArrowRight, 16, -1}, {kArrowLeft, 13, 1}};
  for (const Case& c : cases) {
    p.dev.log.clear();
    Rect r{10, 20, 19, 29};
    b->DrawArrow(&r, c.direction, ink);
    auto fills = p.dev.Only("fill");
    // All 3 * 5 = 15 pixels are filled one by one, the unlit ones in the background colour, so a
    // glyph replaces whatever was in its block.
    ASSERT_EQ(fills.size(), 15u) << c.direction;
    const bool rows = c.direction == kArrowUp || c.direction == kArrowDown;
    int lit = 0;
    for (const Op& f : fills) {
      EXPECT_EQ(f.r.right - f.r.left, 1);
      EXPECT_EQ(f.r.bottom - f.r.top, 1);
      const int line = rows ? f.r.top : f.r.left;
      const int along = rows ? f.r.left : f.r.top;
      const int k = (line - c.tipLine) * c.step;  // distance from the tip
      ASSERT_GE(k, 0);
      ASSERT_LT(k, 3);
      const int centre = rows ? 14 : 24;  // middle of the 9-pixel extent, first pixel at 12 / 22
      // Line k lights the centre and k pixels on either side: 1, 3, then 5. For the down arrow,
      // row 25 has k = 1, so column 13 is ink and column 12 is background.
      const bool want = std::abs(along - centre) <= k;
      EXPECT_EQ(f.colour, want ? ink : b->bevel[2]) << c.direction << " line " << k << " at " << along;
      lit += want;
    }
    EXPECT_EQ(lit, 1 + 3 + 5);
  }
  p.dev.log.clear();
  // The height is 22 - 20 = 2, just under the limit.
  Rect flat{10, 20, 19, 22};
  b->DrawArrow(&flat, kArrowUp, ink);
  EXPECT_TRUE(p.dev.log.empty()) << "below 3 pixels high there is no glyph";
}

TEST(TextLabel, WrappingAlignmentAndCentring) {
  Parent p;
  // Words of 24 pixels in a label 40 wide.
  auto* wrapped = p.Add<TextLabel>({10, 10, 50, 90}, 0, 0, u"AAAA BBBB CCCC", 1);
  auto* single = p.Add<TextLabel>({60, 10, 100, 90}, 0xC, 0, u"AAAA BBBB CCCC", 1);
  Rect all{0, 0, 220, 176};
  p.dev.log.clear();
  wrapped->Paint(&all);
  auto texts = p.dev.Only("text");
  ASSERT_EQ(texts.size(), 3u) << "one word to a line";
  EXPECT_LT(texts[0].r.top, texts[1].r.top);
  EXPECT_EQ(texts[0].r.left, 10 + 4);
  p.dev.log.clear();
  single->Paint(&all);
  texts = p.dev.Only("text");
  ASSERT_EQ(texts.size(), 1u) << "style 0xC never wraps";
  EXPECT_EQ(texts[0].text, u"AAAA BBBB CCCC");
  EXPECT_EQ(texts[0].src, (Rect{60, 10, 100, 90})) << "clipped to the label";

  auto* right = p.Add<TextLabel>({10, 100, 110, 120}, 0xC | kLabelRight, 0, u"AB", 1);
  // The text is 12 wide and stays 6 pixels off the right edge: 110 - 12 - 6 = 92. Left-aligned
  // text above is inset by 4 instead.
  EXPECT_EQ(right->textOrigin.x, 110 - 0 - 12 - 6);
  EXPECT_EQ(right->textOrigin.y, 100);
  auto* middle = p.Add<TextLabel>({10, 130, 110, 170}, 0xC | kLabelVCentre, 0, u"AB", 1);
  EXPECT_EQ(middle->textOrigin.y, 130 + (40 - 12) / 2);
}

TEST(ImageButton, ReactsOnDownAndTellsFocusTwice) {
  Parent p;
  auto* b = p.Add<ImageButton>({20, 20, 36, 28}, 0, 0, u"", 1);
  b->SetImage(FakeImage(32, 16));
  // The scale is picture pixels per window pixel: 32 / 16 and 16 / 8.
  EXPECT_FLOAT_EQ(b->scaleX, 2.0f);
  EXPECT_FLOAT_EQ(b->scaleY, 2.0f);
  b->OnStylusUp(0, PackPoint(25, 25));
  EXPECT_TRUE(p.Codes().empty()) << "a release does nothing";
  b->OnStylusDown(1, PackPoint(25, 25));
  // This second press is outside the window and must add nothing, so the list below holds a single
  // click. Unlike a push button, the click comes on the press and no code 2 precedes it.
  b->OnStylusDown(1, PackPoint(100, 100));
  EXPECT_EQ(p.Codes(), (std::vector<DWORD>{0}));
  p.top->notices.clear();
  b->SetFocus(nullptr, 0);
  // Two focus notices for one SetFocus call are the expected behaviour here, while losing the
  // focus sends one.
  EXPECT_EQ(p.top->Commands(kNotifyFocus).size(), 2u);
  b->KillFocus();
  EXPECT_EQ(p.top->Commands(kNotifyFocusLost).size(), 1u);
  b->Activate();
  EXPECT_EQ(p.top->Commands(0).size(), 1u);

  // The focus picture, centred at its own size, is what the button invalidates.
  b->SetFocusImage(FakeImage(24, 16));
  b->Invalidate(0);
  // The window's centre is (28, 24), so a 24 x 16 picture spans {16, 16, 40, 32}. It reaches
  // beyond the window, and invalidating the window alone would leave its rim stale.
  EXPECT_EQ(b->dirty, (Rect{16, 16, 40, 32}));
  Rect all{0, 0, 220, 176};
  b->focus[1] = 1;
  p.dev.log.clear();
  b->Paint(&all);
  auto blits = p.dev.Only("blit");
  ASSERT_EQ(blits.size(), 2u);
  // The focus picture is drawn first and the button's own picture over it, so only the part
  // outside the window stays visible as a border.
  EXPECT_EQ(blits[0].r, (Rect{16, 16, 40, 32}));
  EXPECT_EQ(blits[1].r, (Rect{20, 20, 36, 28}));
  EXPECT_EQ(blits[1].src.right - blits[1].src.left, 32) << "the whole picture scaled into the window";
  delete b->image;
  delete b->focusImage;
  b->image = b->focusImage = nullptr;

  // A window with no client area keeps a finite scale; style 0x2 takes the picture's size.
  auto* flat = p.Add<ImageButton>({50, 20, 50, 20}, 0, 0, u"", 1);
  // Both client sides are 0 here, and dividing the picture's size by them would give no usable
  // scale; 1 is kept instead.
  flat->SetImage(FakeImage(8, 8));
  EXPECT_FLOAT_EQ(flat->scaleX, 1.0f);
  auto* own = p.Add<ImageButton>({60, 20, 62, 22}, kImageOwnSize, 0, u"", 1);
  own->SetImage(FakeImage(10, 6));
  EXPECT_EQ(own->screenRect, (Rect{60, 20, 70, 26}));
  delete flat->image;
  delete own->image;
  flat->image = own->image = nullptr;
}

TEST(ImageButton, PictureUnderACaptionBarStartsAtItsCorner) {
  // A dialog with a caption bar moves its controls down by the bar; the
  // picture must still be drawn from its own top-left texel.
  RecordingDevice dev;
  // Built by hand because Parent has no caption bar. Being declared after the device, the window
  // is destroyed before it.
  SpyWindow top;
  Rect r = Fractions(0, 0, 180, 120);
  top.Create(&dev, nullptr, &r, u"Title", 0, kStyleVisible | kStyleCaption, 0, 0, 0);
  // Without a real bar height the checks below would pass even if the offset leaked into the
  // source rectangle.
  ASSERT_GT(top.margin.y, 0);
  auto* b = new ImageButton;
  Rect br = Fractions(20, 40, 36, 58);
  b->Create(&dev, &top, &br, u"", 3, kStyleVisible, 0, 4, 0);
  b->SetImage(FakeImage(16, 16));
  Rect all{0, 0, 220, 176};
  b->Paint(&all);
  auto blits = dev.Only("blit");
  ASSERT_EQ(blits.size(), 1u);
  // The bar moves only the destination; the source still runs from 0 to the picture's full height
  // of 16.
  EXPECT_EQ(blits[0].r.top, 40 + top.margin.y);
  EXPECT_EQ(blits[0].src.left, 0);
  EXPECT_EQ(blits[0].src.top, 0) << "the caption's height is not a part of the picture";
  EXPECT_EQ(blits[0].src.bottom, 16);
  delete b->image;
  b->image = nullptr;
}
