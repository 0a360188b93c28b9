// Window layout, coordinates, frames, painting order, invalidation, stylus
// routing, capture and focus, on a device that records what is drawn.
#include <gtest/gtest.h>

#include "engine/graphics/texture.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A window that logs what reaches it.
class Probe : public Window {
 public:
  // Each override logs the event first and then calls Window's version, so a probe still behaves
  // like a plain window while a test counts what reached it. The point is stored just as
  // StylusPoint unpacks it, with no conversion to client coordinates.
  int OnStylusDown(WPARAM w, LPARAM l) override {
    downs.push_back(StylusPoint(l));
    return Window::OnStylusDown(w, l);
  }
  int OnStylusMove(WPARAM w, LPARAM l) override {
    ++moves;
    return Window::OnStylusMove(w, l);
  }
  void KillFocus() override {
    ++kills;
    Window::KillFocus();
  }
  std::vector<Point> downs;
  int moves = 0;
  int kills = 0;
};

// Takes the rectangle in pixels, relative to the parent's client area, and converts it with
// Fractions because Create expects that form. The tests delete only the top window, so a child
// made here is left to its parent and must not be deleted by the caller as well.
template <typename T = Window>
T* Make(RecordingDevice& dev, Window* parent, Rect px, DWORD kind, DWORD style, DWORD flags = 0, DWORD id = 0) {
  T* w = new T;
  Rect r = Fractions(px.left, px.top, px.right, px.bottom);
  w->Create(&dev, parent, &r, u"", kind, style, flags, id, 0);
  return w;
}

}  // namespace

TEST(WindowLayout, CentringMarginsCaptionAndEvenRectangles) {
  RecordingDevice dev;
  struct Case {
    const char* what;
    Rect px;
    DWORD kind, style;
    Rect screen;
    Point margin, text;
  };
  const Case cases[] = {
      {"centred on the screen", {0, 0, 100, 60}, 0, kStyleCentre, {60, 58, 160, 118}, {0, 0}, {63, 61}},
      {"not centred unless kind 0", {0, 0, 100, 60}, 1, kStyleCentre, {0, 0, 100, 60}, {0, 0}, {3, 3}},
      {"inset: margins border / 4, text 4 in", {10, 20, 50, 40}, 1, kStyleInset, {10, 20, 50, 40}, {1, 1}, {17, 27}},
      {"caption: line height + 2 borders more", {10, 20, 50, 80}, 1, kStyleCaption, {10, 20, 50, 80}, {1, 21},
       {17, 27}},
      {"odd pixels come out even", {11, 21, 101, 61}, 1, 0, {10, 20, 100, 60}, {0, 0}, {13, 23}},
  };
  // The numbers follow from a 220 x 176 screen and a border of 4. Centring a 100 x 60 window gives
  // (220 - 100) / 2 = 60 and (176 - 60) / 2 = 58. Text starts 3 pixels inside the window, or 3
  // inside the border when there is one: 10 + 4 + 3 = 17. A caption adds 20 to the top margin of
  // 1, which makes 21.
  for (const Case& c : cases) {
    Window w;
    Rect r = Fractions(c.px.left, c.px.top, c.px.right, c.px.bottom);
    w.Create(&dev, nullptr, &r, u"", c.kind, c.style, 0, 0, 0);
    EXPECT_EQ(w.screenRect, c.screen) << c.what;
    EXPECT_EQ(w.margin.x, c.margin.x) << c.what;
    EXPECT_EQ(w.margin.y, c.margin.y) << c.what;
    EXPECT_EQ(w.textOrigin.x, c.text.x) << c.what;
    EXPECT_EQ(w.textOrigin.y, c.text.y) << c.what;
  }
  // A child sits in its parent's client area; a centred kind-0 child in that area.
  Window* top = Make(dev, nullptr, {60, 40, 160, 140}, 1, kStyleCaption | kStyleVisible);
  // The parent's corner (60, 40) plus its margins (1, 21) plus the child's own (10, 10) gives (71,
  // 71).
  Window* child = Make(dev, top, {10, 10, 30, 20}, 1, kStyleVisible);
  EXPECT_EQ(child->screenRect, (Rect{71, 71, 91, 81}));
  // The client area loses the margin on both sides: 100 - 2 * 1 = 98 wide and 100 - 2 * 21 = 58
  // high. The corner is then 60 + 1 + 39 = 100 and 40 + 21 + 24 = 85.
  Window* middle = Make(dev, top, {0, 0, 20, 10}, 0, kStyleCentre | kStyleVisible);
  // Client area 98 x 58: centring offsets 39 and 24.
  EXPECT_EQ(middle->screenRect, (Rect{100, 85, 120, 95}));
  EXPECT_EQ(top->childCount, 2u);
  EXPECT_EQ(top->FindChild(0), child) << "the first child with the id";
  delete top;
}

TEST(WindowLayout, ConversionsAreAsymmetricAndHitTestIncludesEdges) {
  RecordingDevice dev;
  // Both windows are inset, so each has a margin of 1. Without margins the two conversions would
  // cancel out and the asymmetry would not show.
  Window* top = Make(dev, nullptr, {20, 10, 120, 110}, 1, kStyleInset | kStyleVisible);
  Window* w = Make(dev, top, {10, 10, 50, 30}, 1, kStyleInset | kStyleVisible);
  Point p{60, 50};
  w->ScreenToClient(&p);
  EXPECT_EQ(p.x, 60 - 20 - 10);
  EXPECT_EQ(p.y, 50 - 10 - 10);
  // From client (30, 30) the way back adds 20 + 1 + 10 + 1 to x and 10 + 1 + 10 + 1 to y, so each
  // coordinate ends 2 above where it began.
  w->ClientToScreen(&p);
  // The way back adds both windows' margins, which the way there did not take off.
  EXPECT_EQ(p.x, 62);
  EXPECT_EQ(p.y, 52);
  const Rect s = w->screenRect;
  // The right and bottom edges count as inside, unlike the usual half-open rectangle, so windows
  // that share an edge both claim the pixels on it.
  const Point inside[] = {{s.left, s.top}, {s.right, s.bottom}, {s.right, s.top}};
  const Point outside[] = {{s.left - 1, s.top}, {s.right + 1, s.bottom}, {s.left, s.bottom + 1}};
  for (Point q : inside) EXPECT_TRUE(w->HitTest(&q)) << q.x << "," << q.y;
  for (Point q : outside) EXPECT_FALSE(w->HitTest(&q)) << q.x << "," << q.y;
  delete top;
}

TEST(WindowPaint, ScaleColourTruncatesEachComponent) {
  Window w;
  // Colours are 5-6-5 and each component is scaled by itself. At 0.65 the components 31, 63, 31
  // become 20.15, 40.95, 20.15 and are cut to 20, 40, 20, which packs to 0xA514. Rounding would
  // turn the green into 41.
  EXPECT_EQ(w.ScaleColour(0xFFFF, 0.65f), 0xA514u);
  EXPECT_EQ(w.ScaleColour(0xFFFF, 0.55f), 0x8C51u);
  EXPECT_EQ(w.ScaleColour(0x0821, 0.5f), 0x0000u);
}

TEST(WindowPaint, FrameBands) {
  RecordingDevice dev;
  struct Band {
    Rect r;
    int bevel;
    std::uint32_t flags;
  };
  // Order matters as much as the rectangles, since the bands overlap at the corners and the later
  // fill wins. The bottom band, for instance, covers the lower end of the left one. Bevel numbers
  // count from 1, hence the - 1 where they index the window's table.
  const std::vector<Band> raised = {{{0, 0, 20, 2}, 1, 1},  {{2, 2, 18, 4}, 2, 1},  {{0, 0, 2, 10}, 1, 1},
                                    {{2, 2, 4, 8}, 2, 1},   {{2, 6, 18, 8}, 4, 1},  {{0, 8, 20, 10}, 5, 1},
                                    {{16, 2, 18, 8}, 4, 1}, {{18, 0, 20, 10}, 5, 1}};
  const std::vector<Band> thin = {
      {{0, 0, 20, 2}, 1, 5}, {{0, 2, 2, 8}, 1, 5}, {{0, 8, 20, 10}, 1, 5}, {{18, 2, 20, 8}, 1, 5}};
  struct Case {
    DWORD style;
    std::vector<Band> bands;
  };
  const Case cases[] = {{kStyleRaised, raised}, {kStyleRaised2, raised}, {kStyleInset, thin}};
  for (const Case& c : cases) {
    Window w;
    Rect r = Fractions(0, 0, 20, 10);
    w.Create(&dev, nullptr, &r, u"", 3, c.style | kStyleVisible, 0, 0, 0);  // kind 3: no background
    // Drops anything logged while the window was created, so that the fills counted below come
    // from Paint alone.
    dev.log.clear();
    Rect clip{0, 0, 220, 176};
    w.Paint(&clip);
    auto fills = dev.Only("fill");
    ASSERT_EQ(fills.size(), c.bands.size()) << std::hex << c.style;
    for (std::size_t i = 0; i < fills.size(); ++i) {
      EXPECT_EQ(fills[i].r, c.bands[i].r) << i;
      EXPECT_EQ(fills[i].colour, w.bevel[c.bands[i].bevel - 1]) << i;
      EXPECT_EQ(fills[i].flags, c.bands[i].flags) << i;
    }
    // Painting must leave nothing dirty, or the same area would be due again.
    EXPECT_TRUE(RectEmpty(w.dirty));
  }
  // A caption: background, raised frame, the bar in the background colour, the title.
  Window cap;
  Rect r = Fractions(0, 0, 100, 60);
  cap.Create(&dev, nullptr, &r, u"Menu", 0, kStyleCaption | kStyleVisible, 0, 0, 0);
  dev.log.clear();
  Rect clip{0, 0, 220, 176};
  cap.Paint(&clip);
  auto fills = dev.Only("fill");
  // One background fill, eight raised bands and the caption bar make ten. The bar lies inside the
  // 4-pixel border and is 20 high, from 4 to 24, and the title starts 3 pixels inside it at (7,
  // 7).
  ASSERT_EQ(fills.size(), 10u);
  EXPECT_EQ(fills[0].r, (Rect{0, 0, 100, 60}));
  EXPECT_EQ(fills[0].colour, cap.bevel[2]);
  EXPECT_EQ(fills[9].r, (Rect{4, 4, 96, 24}));
  EXPECT_EQ(fills[9].colour, cap.backgroundColour);
  auto texts = dev.Only("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"Menu");
  EXPECT_EQ(texts[0].r.left, 7);
  EXPECT_EQ(texts[0].r.top, 7);
  EXPECT_EQ(texts[0].src, (Rect{4, 4, 96, 24})) << "clipped to the bar";
}

TEST(WindowPaint, BackgroundImageIsLimitedToItsSize) {
  RecordingDevice dev;
  Window w;
  Rect r = Fractions(10, 10, 50, 40);
  w.Create(&dev, nullptr, &r, u"", 1, kStyleVisible, 0, 0, 0);
  Texture* t = new Texture;
  t->width = t->loadedWidth = 16;
  t->height = t->loadedHeight = 8;
  w.image = t;
  Rect clip{0, 0, 220, 176};
  dev.log.clear();
  w.Paint(&clip);
  auto blits = dev.Only("blit");
  ASSERT_EQ(blits.size(), 1u);
  // The destination stays the whole 40 x 30 window; only the source rectangle is cut to the 16 x 8
  // image.
  EXPECT_EQ(blits[0].r, (Rect{10, 10, 50, 40}));
  EXPECT_EQ(blits[0].src, (Rect{0, 0, 16, 8}));
  EXPECT_TRUE(dev.Only("fill").empty()) << "nothing is filled beyond the image";
  // A repaint wholly beyond the image's edge has nothing to copy.
  dev.log.clear();
  // Relative to the window this area starts at (20, 10), past both the width of 16 and the height
  // of 8.
  Rect beyond{30, 20, 50, 40};
  w.Paint(&beyond);
  EXPECT_TRUE(dev.Only("blit").empty());
  // The window lives until the end of the test, longer than the texture, so it must let go of the
  // pointer before the texture is deleted.
  w.image = nullptr;
  delete t;
}

TEST(WindowPaint, InvalidationGrowsAncestorsAndTheActiveChildIsPaintedLast) {
  RecordingDevice dev;
  Window* top = Make(dev, nullptr, {0, 0, 200, 160}, 1, kStyleVisible);
  Window* a = Make(dev, top, {0, 0, 40, 20}, 1, kStyleVisible);
  Window* b = Make(dev, top, {50, 0, 90, 20}, 1, kStyleVisible);
  Window* c = Make(dev, top, {100, 0, 140, 20}, 1, kStyleVisible);
  Window* hidden = Make(dev, top, {150, 0, 190, 20}, 1, 0);
  Window* grand = Make(dev, b, {4, 4, 10, 10}, 1, kStyleVisible);
  Rect all{0, 0, 220, 176};
  // A full paint first clears the dirty areas left by creation, so the checks below see only what
  // Invalidate adds.
  top->Paint(&all);
  dev.log.clear();
  grand->Invalidate(0);
  EXPECT_TRUE(dev.log.empty()) << "invalidating draws nothing";
  EXPECT_EQ(b->dirty, grand->screenRect);
  EXPECT_EQ(top->dirty, grand->screenRect);
  // The active child is passed over in list order and painted after its siblings, so b follows c
  // although it was added before it. Its own child comes straight after it, and the hidden window
  // does not appear.
  top->activeChild = b;
  top->Paint(&all);
  std::vector<Rect> order;
  for (const Op& op : dev.Only("fill")) order.push_back(op.r);
  const std::vector<Rect> expected = {top->screenRect, a->screenRect, c->screenRect, b->screenRect,
                                      grand->screenRect};
  EXPECT_EQ(order, expected);
  (void)hidden;
  delete top;
}

TEST(WindowInput, TrackStylusTakesTheLastOverlappingChildAndCaptureRoutesEverything) {
  RecordingDevice dev;
  Window* top = Make(dev, nullptr, {0, 0, 200, 160}, 1, kStyleVisible);
  Probe* under = Make<Probe>(dev, top, {0, 0, 60, 60}, 1, kStyleVisible);
  Probe* over = Make<Probe>(dev, top, {20, 20, 80, 80}, 1, kStyleVisible);
  // Covers the same area as the window before it and is added later, so a search that did not skip
  // invisible windows would pick this one.
  Probe* hidden = Make<Probe>(dev, top, {20, 20, 80, 80}, 1, 0);
  Probe* grand = Make<Probe>(dev, over, {0, 0, 10, 10}, 1, kStyleVisible);
  top->OnStylusDown(1, PackPoint(10, 10));
  EXPECT_EQ(top->activeChild, under);
  top->OnStylusDown(1, PackPoint(30, 30));  // inside the active child: it keeps the stylus
  EXPECT_EQ(top->activeChild, under);
  // Only the second child contains this point. The first one reaches no further than 60.
  top->OnStylusDown(1, PackPoint(70, 70));
  EXPECT_EQ(top->activeChild, over);
  EXPECT_EQ(under->kills, 1) << "the old active child loses the focus";
  EXPECT_TRUE(hidden->downs.empty());
  EXPECT_EQ(over->kills, 0) << "the new one is not given it either";
  EXPECT_EQ(over->focus[1], 0);
  // Moves without the stylus down are ignored.
  top->OnStylusMove(0, PackPoint(70, 70));
  EXPECT_EQ(over->moves, 0);
  // Capture set on a grandchild is recorded in every ancestor; input goes to it.
  grand->SetCapture(grand);
  EXPECT_EQ(over->captureWindow, grand);
  EXPECT_EQ(top->captureWindow, grand);
  // The point lies outside every child, so only the capture can bring it to the grandchild. It
  // arrives unconverted, still as 150.
  top->OnStylusDown(1, PackPoint(150, 150));
  top->OnStylusMove(1, PackPoint(150, 150));
  ASSERT_EQ(grand->downs.size(), 1u);
  EXPECT_EQ(grand->downs[0].x, 150);
  EXPECT_EQ(grand->moves, 1);
  grand->ReleaseCapture();
  EXPECT_EQ(top->captureWindow, nullptr);
  EXPECT_EQ(over->captureWindow, nullptr);
  // A tap on empty dialog area clears the active child.
  top->OnStylusDown(1, PackPoint(150, 150));
  EXPECT_EQ(top->activeChild, nullptr);
  delete top;
}

TEST(WindowInput, FocusCascadesAndEveryWindowTellsItsParent) {
  RecordingDevice dev;
  SpyWindow* top = new SpyWindow;
  Rect r = Fractions(0, 0, 200, 160);
  top->Create(&dev, nullptr, &r, u"", 1, kStyleVisible, 0, 0, 0);
  Window* control = Make(dev, top, {0, 0, 60, 60}, 1, kStyleVisible, 0, 10);
  Window* g1 = Make(dev, control, {0, 0, 10, 10}, 1, kStyleVisible, 0, 11);
  Window* g2 = Make(dev, control, {10, 0, 20, 10}, 1, kStyleVisible, 0, 12);
  Window* other = Make(dev, top, {100, 0, 160, 60}, 1, kStyleVisible, 0, 20);
  other->SetFocus(nullptr, 0);
  // Forgets the notices from giving the first control the focus, so that only the handover is
  // counted.
  top->notices.clear();
  control->SetFocus(other, 0);
  EXPECT_EQ(other->focus[1], 0) << "the previous holder loses the focus";
  EXPECT_EQ(g1->focus[1], 1);
  EXPECT_EQ(g2->focus[1], 1);
  auto sixes = top->Commands(kNotifyFocus);
  // Exactly three: the children report before the control itself, and the window losing the focus
  // sends no notice of this kind. The low 16 bits of wParam carry the sender's id.
  ASSERT_EQ(sixes.size(), 3u) << "the children's notices pass up through the control";
  EXPECT_EQ(sixes[0].wParam & 0xFFFF, 11u);
  EXPECT_EQ(sixes[1].wParam & 0xFFFF, 12u);
  EXPECT_EQ(sixes[2].wParam & 0xFFFF, 10u);
  control->KillFocus();
  EXPECT_EQ(g1->focus[0] + g1->focus[1] + control->focus[1], 0);
  delete top;
}

TEST(WindowState, ShowTextAndRemoveChild) {
  RecordingDevice dev;
  Window* top = Make(dev, nullptr, {0, 0, 200, 160}, 1, kStyleVisible);
  Window* a = Make(dev, top, {0, 0, 60, 60}, 1, 0);
  Window* b = Make(dev, top, {0, 0, 60, 60}, 1, 0);
  a->Show(5);
  EXPECT_TRUE(a->IsVisible());
  a->Show(3);
  EXPECT_TRUE(a->IsVisible()) << "other commands change nothing";
  a->Show(0);
  EXPECT_FALSE(a->IsVisible());
  std::u16string longText(1500, u'x');
  // The title keeps 1023 characters and a terminator, so longer text is cut without an error.
  // GetText cuts in the same way: a buffer of 8 receives 7 characters and the terminator.
  a->SetText(longText.c_str());
  WCHAR out[8];
  a->GetText(out, 8);
  EXPECT_EQ(std::u16string(out), u"xxxxxxx");
  EXPECT_EQ(std::u16string(a->title).size(), 1023u);
  top->activeChild = a;
  a->SetCapture(a);
  // Removal deletes the child, so the pointer must not be used afterwards. The parent also clears
  // its active and capture pointers and closes the gap in its list, which moves the next child to
  // index 0.
  EXPECT_EQ(top->RemoveChild(a), 1);
  EXPECT_EQ(top->activeChild, nullptr) << "no pointer to the deleted child remains";
  EXPECT_EQ(top->captureWindow, nullptr);
  EXPECT_EQ(top->childCount, 1u);
  EXPECT_EQ(top->children[0], b);
  Window stranger;
  // A window that is not a child is refused with 0 and is not deleted, which matters here because
  // it lives on the stack.
  EXPECT_EQ(top->RemoveChild(&stranger), 0);
  delete top;
}
