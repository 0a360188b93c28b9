// Scroll bar, list box and spin selector, above all at their edges: equal
// ends of a range, empty lists, one item, stepping and dragging past the ends.
#include <gtest/gtest.h>

#include "engine/ui/list_box.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/spin_selector.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace uitest;

namespace {

// Stands up a 220 x 176 screen with a spy window on top, under which the tests drive controls by
// direct calls and messages instead of a dialog loop. Add builds a control, the test works it, and
// Take hands over what the top window has been told since the last Take. Each control gets id 77,
// so notices of two controls in one host look alike. The destructor body deletes the top window
// while the device still exists.
struct Host {
  RecordingDevice dev;
  SpyWindow* top = new SpyWindow;
  Host() {
    Rect r = Fractions(0, 0, 220, 176);
    top->Create(&dev, nullptr, &r, u"", 1, kStyleVisible, 0, 0, 0);
  }
  ~Host() { delete top; }
  template <typename T>
  T* Add(Rect px, DWORD kind, DWORD style, int border = 4, const char16_t* title = u"") {
    T* w = new T;
    // Set before Create, which already derives sizes from it: a scroll bar's buttons come out at 8
    // x 4 = 32 with no further call.
    w->border = border;
    Rect r = Fractions(px.left, px.top, px.right, px.bottom);
    w->Create(&dev, top, &r, title, kind, style | kStyleVisible, 0, 77, 0);
    return w;
  }
  // (message, code, position or lParam) of every notice but focus notices.
  struct Seen {
    UINT message;
    DWORD code;
    std::int64_t value;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> Take() {
    std::vector<Seen> out;
    for (const Notice& n : top->notices) {
      // The halves of wParam swap roles: a command has its code in the high half and the id in the
      // low, a scroll message its code in the low half and the position in the high. Nothing is
      // filtered out.
      const DWORD code = static_cast<DWORD>(n.wParam) & 0xFFFF;
      if (n.message == kMsgCommand) out.push_back({n.message, static_cast<DWORD>(n.wParam >> 16), n.lParam});
      else out.push_back({n.message, code, static_cast<std::int64_t>(static_cast<DWORD>(n.wParam) >> 16)});
    }
    top->notices.clear();
    return out;
  }
};

using Seen = Host::Seen;

}  // namespace

TEST(ScrollBar, ThumbPlacementArrowsKeysAndTrackTaps) {
  Host h;
  auto* bar = h.Add<ScrollBar>({0, 0, 200, 20}, 10, 0);
  EXPECT_EQ(bar->buttonSize, 32) << "at least 8 borders";
  EXPECT_EQ(bar->firstArrow->screenRect, (Rect{0, 0, 32, 20}));
  EXPECT_EQ(bar->secondArrow->screenRect, (Rect{168, 0, 200, 20}));
  // The thumb travels 200 - 3 x 32 = 104 pixels.
  bar->SetRange(0, 104, 0);
  EXPECT_EQ(bar->page, 10);
  bar->SetPos(52, 0);
  // Range and travel are both 104, so one position is one pixel, counted from the end of the first
  // arrow at 32.
  EXPECT_EQ(bar->thumb->screenRect.left, 32 + 52);
  // Equal ends: the thumb never leaves the first position.
  bar->SetRange(5, 5, 0);
  // Equal ends leave a range of 0, which nothing may be divided by: the page has a floor of 1, and
  // even SetPos(9), outside 5 to 5, leaves the thumb at 32.
  EXPECT_EQ(bar->page, 1);
  bar->SetPos(9, 0);
  EXPECT_EQ(bar->thumb->screenRect.left, 32);

  bar->SetRange(0, 104, 0);
  bar->SetPos(0, 0);
  h.top->notices.clear();
  bar->firstArrow->Activate();  // at the minimum: nothing moves, nothing is sent
  bar->secondArrow->Activate();
  EXPECT_EQ(bar->GetPos(), 1);
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgHScroll, kScrollLineUp, 1}}));
  // Focusing the bar reaches its buttons, whose focus notices must not step it.
  bar->SetFocus(nullptr, 0);
  EXPECT_EQ(bar->GetPos(), 1);
  h.Take();

  // Keys only while it holds the capture: a horizontal bar steps with Up and Down.
  bar->Activate();
  // Up raises and Down lowers: from 1 to 2, 3, then back to 2. Left belongs to vertical bars, so
  // here it neither steps nor sends.
  for (UINT key : {kKeyUp, kKeyUp, kKeyDown, kKeyLeft}) bar->HandleMessage(kMsgKeyUp, key, 0);
  EXPECT_EQ(bar->GetPos(), 2);
  bar->HandleMessage(kMsgKeyUp, kKeyEnter, 0);
  EXPECT_EQ(h.top->captureWindow, nullptr);
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgHScroll, 1, 2}, {kMsgHScroll, 1, 3}, {kMsgHScroll, 0, 2}}));

  // Track taps page, clamped at the ends.
  bar->SetPos(100, 0);
  // At 100 the thumb covers 132 to 164, so 166 is track, just before the second arrow at 168. A
  // page of 10 would give 110, cut to 104.
  bar->OnStylusDown(1, PackPoint(166, 10));
  EXPECT_EQ(bar->GetPos(), 104);
  bar->SetPos(5, 0);
  bar->OnStylusDown(1, PackPoint(166, 10));
  // The tap at 166 paged from 5 to 15 and put the thumb at 47, so 33 lies before it and pages back
  // to 5. The next tap would give -5, cut to 0.
  bar->OnStylusDown(1, PackPoint(33, 10));
  EXPECT_EQ(bar->GetPos(), 5);
  bar->OnStylusDown(1, PackPoint(33, 10));
  EXPECT_EQ(bar->GetPos(), 0);
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgHScroll, 3, 104}, {kMsgHScroll, 3, 15}, {kMsgHScroll, 2, 5},
                                         {kMsgHScroll, 2, 0}}));
}

TEST(ScrollBar, DraggingPastEitherEndClamps) {
  Host h;
  auto* bar = h.Add<ScrollBar>({0, 0, 200, 20}, 10, 0);
  bar->SetRange(0, 104, 0);
  // The stylus takes the thumb 5 pixels in from its left edge.
  h.top->OnStylusDown(1, PackPoint(37, 10));
  // The bar takes the capture rather than the thumb that was pressed, so moves far outside still
  // reach it.
  EXPECT_EQ(h.top->captureWindow, bar);
  h.top->OnStylusMove(1, PackPoint(500, 10));
  EXPECT_EQ(bar->GetPos(), 104);
  EXPECT_EQ(bar->thumb->screenRect.left, 32 + 104);
  h.top->OnStylusMove(1, PackPoint(0, 10));
  EXPECT_EQ(bar->GetPos(), 0);
  // 89 less the grab offset of 5 and the arrow's 32 is 52. Without the offset the thumb would jump
  // when touched.
  h.top->OnStylusMove(1, PackPoint(37 + 52, 10));
  EXPECT_EQ(bar->GetPos(), 52);
  h.top->OnStylusUp(0, PackPoint(37 + 52, 10));
  EXPECT_EQ(h.top->captureWindow, nullptr);
  auto seen = h.Take();
  // The thumb's press stays with the bar; the parent hears drags and the release.
  EXPECT_EQ(seen, (std::vector<Seen>{{kMsgHScroll, 5, 104}, {kMsgHScroll, 5, 0}, {kMsgHScroll, 5, 52},
                                     {kMsgHScroll, 4, 52}}));
  EXPECT_EQ(bar->thumb->pressed, 0u);

  // A bar too short for its thumb stays at the minimum when dragged.
  auto* stub = h.Add<ScrollBar>({0, 40, 60, 60}, 10, 0);
  // Two arrows and a thumb need 3 x 32 = 96 of the 60 pixels, so the travel is negative and no
  // position can be worked out from it.
  stub->SetRange(0, 50, 0);
  stub->grabOffsetX = 0;
  stub->SetCapture(stub);
  stub->OnStylusMove(1, PackPoint(50, 50));
  EXPECT_EQ(stub->GetPos(), 0);
  stub->ReleaseCapture();
}

TEST(ScrollBar, ValueBarWidthFollowsTheLargestValue) {
  Host h;
  // "0" is 6 pixels; with border 2 the floor is 16.
  struct Case {
    std::int32_t max;
    std::int32_t size;
  };
  // Digits are 6 wide: 18, 24 and 36 are three, four and six of them. 999 still has the width of
  // four, while 1000 jumps straight to the width that 25000 uses.
  const Case cases[] = {{50, 18}, {500, 24}, {999, 24}, {1000, 36}, {25000, 36}};
  for (const Case& c : cases) {
    auto* bar = h.Add<ScrollBar>({0, 0, 200, 20}, 10, kScrollShowsValue, 2);
    bar->SetRange(0, c.max, 0);
    EXPECT_EQ(bar->buttonSize, c.size) << c.max;
    EXPECT_EQ(bar->thumb->rect.right - bar->thumb->rect.left, c.size);
  }
  // The thumb shows the value when painted; a vertical bar steps with Left and Right.
  auto* bar = h.Add<ScrollBar>({0, 0, 200, 20}, 10, kScrollShowsValue);
  bar->SetRange(0, 300, 0);
  bar->SetPos(42, 0);
  Rect all{0, 0, 220, 176};
  bar->Paint(&all);
  EXPECT_EQ(std::u16string(bar->thumb->title), u"42");
  auto* upright = h.Add<ScrollBar>({0, 0, 20, 150}, 10, kScrollVertical);
  upright->SetRange(0, 10, 0);
  upright->Activate();
  // Left raises and Right lowers: 1, 2, back to 1. Up is ignored on a vertical bar.
  for (UINT key : {kKeyLeft, kKeyLeft, kKeyRight, kKeyUp}) upright->HandleMessage(kMsgKeyUp, key, 0);
  EXPECT_EQ(upright->GetPos(), 1);
  EXPECT_EQ(upright->secondArrow->screenRect, (Rect{0, 118, 20, 150}));
  upright->Activate();
  EXPECT_EQ(h.top->captureWindow, nullptr) << "activation toggles the capture";
}

TEST(ListBox, SortedInsertion) {
  struct Case {
    std::int32_t head;
    std::vector<std::u16string> in, out;
  };
  // The head is the number of leading items left in the order they came; sorting starts after it.
  // With 1, b stays first and a goes before c. The order is by character code, so A and B come
  // before a. A head of 5 with two items sorts nothing.
  const Case cases[] = {{1, {u"b", u"c", u"a"}, {u"b", u"a", u"c"}},
                        {0, {u"b", u"c", u"a"}, {u"a", u"b", u"c"}},
                        {0, {u"B", u"a", u"A"}, {u"A", u"B", u"a"}},
                        {5, {u"z", u"y"}, {u"z", u"y"}}};
  for (const Case& c : cases) {
    Host h;
    auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, kStyleSorted);
    list->SetUnsortedCount(c.head);
    for (const auto& t : c.in) list->AddItem(t.c_str());
    std::vector<std::u16string> got;
    for (int i = 0; i < list->GetCount(); ++i) got.push_back(list->GetItemText(i));
    EXPECT_EQ(got, c.out) << c.head;
  }
  Host h;
  auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, kStyleSorted);
  // AddItem returns where the item landed, so the data goes to the right one. b is at 0 here and
  // moves to 1 when a arrives; its data moves along, as GetItemData(1) shows.
  EXPECT_EQ(list->SetItemData(list->AddItem(u"b"), 1), 0);
  list->AddItem(u"a");
  EXPECT_EQ(list->AddItem(u"b"), 2) << "an equal text goes after its equals";
  EXPECT_EQ(list->GetItemData(1), 1u);
  EXPECT_EQ(list->SetItemData(3, 9), -1);
  EXPECT_EQ(list->SetItemData(-1, 9), -1);
  EXPECT_EQ(list->GetItemData(-1), 0u);
  auto* plain = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
  plain->AddItem(u"b");
  plain->AddItem(u"a");
  EXPECT_EQ(std::u16string(plain->GetItemText(1)), u"a") << "unsorted lists append";
}

TEST(ListBox, ScrollingSelectionAndNoVisibleBar) {
  Host h;
  auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);  // 60 / 12 = 5 lines
  EXPECT_EQ(list->visibleLines, 5);
  for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}) list->AddItem(t);
  // The largest scroll position is the last index, 7, not 8 - 5 = 3, so the last item can stand
  // alone in the top row.
  EXPECT_EQ(list->scrollBar->maximum, 7);
  list->SetSelection(5);
  EXPECT_EQ(list->topIndex, 1) << "the item below the last row scrolls into it";
  // Returns the previous selection. Item 2 is within the visible items 1 to 5, so the view stays.
  EXPECT_EQ(list->SetSelection(2), 5);
  EXPECT_EQ(list->topIndex, 1);
  list->SetSelection(1);
  Rect all{0, 0, 220, 176};
  h.dev.log.clear();
  list->Paint(&all);
  EXPECT_FALSE(list->scrollBar->IsVisible()) << "more items than lines, still no bar";
  auto texts = h.dev.Only("text");
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, u"b");
  EXPECT_EQ(texts[0].colour, list->textColour) << "the selection";
  EXPECT_EQ(texts[1].colour, list->ScaleColour(list->textColour, 0.55f));
  EXPECT_EQ(texts[1].r.top - texts[0].r.top, 12);
  for (const Op& op : h.dev.Only("fill")) EXPECT_LT(op.r.left, 68) << "nothing of the bar is drawn";

  // Scroll messages: past the end stops at the last item; an empty list stays at row 0.
  list->HandleMessage(kMsgVScroll, 100u << 16, 0);
  EXPECT_EQ(list->topIndex, 7);
  auto* empty = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
  // With no items the last index would be -1; the top row must not follow it there.
  empty->HandleMessage(kMsgVScroll, 3u << 16, 0);
  EXPECT_EQ(empty->topIndex, 0);
  h.dev.log.clear();
  empty->Paint(&all);
  EXPECT_TRUE(h.dev.Only("text").empty());
  empty->Clear();
  EXPECT_EQ(empty->GetSelection(), 0);
}

TEST(ListBox, KeysWhileCapturedWalkAndLeave) {
  // Notices tell a move (1), a choice (2) or leaving (5). The first two carry the key message's
  // lParam unchanged, here k; leaving carries the key itself, such as 0x27 for Right, so the
  // parent can tell the way out.
  struct Case {
    const char* what;
    int items;
    std::int32_t selection;
    bool leftLink, rightLink;
    std::vector<UINT> keys;
    std::int32_t selectionAfter, topAfter;
    std::vector<Seen> seen;
    bool captured;
  };
  const LPARAM k = 0xC0000001u;
  // Leaving by an arrow needs a neighbour on that side; without one, Right at the end and Left at
  // the start are silent and keep the capture. In the scrolling cases five rows show: Right from 4
  // brings 5 in with top 1, and five Lefts from 5 pass the top row at 1 and end with both at 0.
  const Case cases[] = {
      {"walk right to the end", 3, 0, false, false, {kKeyRight, kKeyRight, kKeyRight}, 2, 0,
       {{kMsgCommand, 1, k}, {kMsgCommand, 1, k}}, true},
      {"leave right at the last item", 3, 2, false, true, {kKeyRight}, 2, 0, {{kMsgCommand, 5, 0x27}}, false},
      {"first item, no left neighbour: nothing", 3, 0, false, false, {kKeyLeft}, 0, 0, {}, true},
      {"leave left at the first item", 3, 0, true, false, {kKeyLeft}, 0, 0, {{kMsgCommand, 5, 0x25}}, false},
      {"Up and Down do nothing", 3, 1, false, false, {kKeyUp, kKeyDown}, 1, 0, {}, true},
      {"Enter lets go", 3, 1, false, false, {kKeyEnter}, 1, 0, {{kMsgCommand, 2, k}}, false},
      {"Escape lets go", 3, 1, false, false, {kKeyEscape}, 1, 0, {{kMsgCommand, 5, 0x1B}}, false},
      {"right below the last row scrolls", 8, 4, false, false, {kKeyRight}, 5, 1, {{kMsgCommand, 1, k}}, true},
      {"left in the top row scrolls back", 8, 5, false, false, {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft},
       0, 0, std::vector<Seen>(5, Seen{kMsgCommand, 1, k}), true},
      {"one item: neither way moves", 1, 0, false, false, {kKeyRight, kKeyLeft}, 0, 0, {}, true},
      {"empty list", 0, -1, false, false, {kKeyRight, kKeyLeft}, -1, 0, {}, true},
  };
  for (const Case& c : cases) {
    Host h;
    auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
    auto* other = h.Add<Window>({100, 0, 120, 20}, 1, 0);
    for (int i = 0; i < c.items; ++i) list->AddItem(u"x");
    list->SetSelection(c.selection);
    if (c.leftLink) list->left = other;
    if (c.rightLink) list->right = other;
    list->Activate();
    h.top->notices.clear();
    for (UINT key : c.keys) list->HandleMessage(kMsgKeyUp, key, k);
    EXPECT_EQ(list->GetSelection(), c.selectionAfter) << c.what;
    EXPECT_EQ(list->topIndex, c.topAfter) << c.what;
    EXPECT_EQ(h.Take(), c.seen) << c.what;
    EXPECT_EQ(h.top->captureWindow == list, c.captured) << c.what;
  }
  // The first item stays the floor when the view is scrolled away from it.
  for (bool leftLink : {false, true}) {
    Host h;
    auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
    auto* other = h.Add<Window>({100, 0, 120, 20}, 1, 0);
    for (int i = 0; i < 8; ++i) list->AddItem(u"x");
    list->SetSelection(0);
    if (leftLink) list->left = other;
    // Scrolling moves the view to 3 and leaves the selection at 0, above it. Left must then test
    // the selection, not the top row, or it would walk to -1.
    list->HandleMessage(kMsgVScroll, 3u << 16, 0);
    ASSERT_EQ(list->topIndex, 3);
    list->Activate();
    h.top->notices.clear();
    list->HandleMessage(kMsgKeyUp, kKeyLeft, k);
    EXPECT_EQ(list->GetSelection(), 0) << leftLink;
    const std::vector<Seen> want = leftLink ? std::vector<Seen>{Seen{kMsgCommand, 5, 0x25}} : std::vector<Seen>{};
    EXPECT_EQ(h.Take(), want) << leftLink;
  }
  // Keys reach it only while it holds the capture.
  Host h;
  auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
  list->AddItem(u"a");
  list->AddItem(u"b");
  list->SetSelection(0);
  list->HandleMessage(kMsgKeyUp, kKeyRight, 0);
  EXPECT_EQ(list->GetSelection(), 0);
}

TEST(ListBox, FocusColumnsAndTaps) {
  Host h;
  auto* list = h.Add<ListBox>({0, 0, 100, 60}, 9, 0);
  list->AddItem(u"a\tbb\tccc");
  list->AddItem(u"second");
  h.top->notices.clear();
  list->SetFocus(nullptr, 0);
  auto seen = h.Take();
  // The bar's own focus notices stop at the list: the parent hears the list's 6, then 4.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, kNotifyFocus);
  EXPECT_EQ(seen[1].code, kListFocus);

  Rect all{0, 0, 220, 176};
  // Paints and gives the left edge of each text in the first row, which is drawn at y 8; the
  // second row's text lies 12 lower and is left out.
  auto columns = [&]() {
    h.dev.log.clear();
    list->Paint(&all);
    std::vector<std::int32_t> xs;
    for (const Op& op : h.dev.Only("text"))
      if (op.r.top == 8) xs.push_back(op.r.left);
    return xs;
  };
  // Rows start 16 in; the first stop is 44, the others 0.
  EXPECT_EQ(columns(), (std::vector<std::int32_t>{16, 60, 72}));
  // Stops count from the row's start at 16: 16 + 30 = 46 and 16 + 80 = 96. With the defaults
  // above, 16 + 44 = 60, and the stop of 0 puts ccc right behind bb, at 60 + 2 x 6 = 72.
  const std::int32_t stops[3] = {30, 80, 99};
  list->SetTabStops(2, stops);
  EXPECT_EQ(columns(), (std::vector<std::int32_t>{16, 46, 96}));

  // A release on the second row selects it; below the items nothing changes.
  h.top->notices.clear();
  list->OnStylusUp(0, PackPoint(20, 4 + 12 + 3));
  EXPECT_EQ(list->GetSelection(), 1);
  // (43 - 4) / 12 is row 3, past a list of two items; the release at 19 gave row 1.
  list->OnStylusUp(0, PackPoint(20, 4 + 36 + 3));
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgCommand, kListMoved, PackPoint(20, 19)}}));
}

TEST(SpinSelector, StepsAtTheEndsAndCapture) {
  Host h;
  auto* spin = h.Add<SpinSelector>({0, 0, 160, 20}, 15, 0, 4, u"Level");
  EXPECT_EQ(spin->SetIndex(-3), -1);
  EXPECT_EQ(spin->GetIndex(), 0);
  for (const char16_t* t : {u"Easy", u"Fair", u"Hard"}) spin->AddItem(t);
  EXPECT_EQ(spin->SetIndex(7), 0) << "an index past the end is not stored";
  EXPECT_EQ(spin->GetIndex(), 0);
  spin->Activate();
  const LPARAM k = 0xC0000001u;
  h.top->notices.clear();
  spin->HandleMessage(kMsgKeyUp, kKeyDown, k);  // at 0: nothing, no notice
  EXPECT_EQ(h.Take(), std::vector<Seen>{});
  // 0, 1, 2, then held at 2. The ends differ: Down at 0 is silent, Up at the last index still
  // sends, so a listener must read the index, not count notices.
  for (UINT key : {kKeyUp, kKeyUp, kKeyUp}) spin->HandleMessage(kMsgKeyUp, key, k);
  EXPECT_EQ(spin->GetIndex(), 2);
  EXPECT_EQ(h.Take(), std::vector<Seen>(3, Seen{kMsgCommand, 1, k})) << "at the last index Up still tells";
  spin->HandleMessage(kMsgKeyUp, kKeyEnter, k);
  EXPECT_EQ(h.top->captureWindow, spin) << "Enter keeps the capture";
  spin->HandleMessage(kMsgKeyUp, kKeyDown, k);
  spin->HandleMessage(kMsgKeyUp, kKeyRight, k);
  EXPECT_EQ(h.top->captureWindow, nullptr);
  EXPECT_EQ(spin->GetIndex(), 1);
  // Leaving by Right sends the key message's lParam here, where the list box sends the key code.
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgCommand, 2, k}, {kMsgCommand, 1, k}, {kMsgCommand, 5, k}}));

  spin->SetFocus(nullptr, 0);
  spin->KillFocus();
  EXPECT_EQ(h.Take(), (std::vector<Seen>{{kMsgCommand, 6, 0}, {kMsgCommand, 4, 0}, {kMsgCommand, 5, 0}}));

  // A release right of the middle of the item's space steps on, left of it back.
  spin->OnStylusUp(0, PackPoint(150, 10));
  EXPECT_EQ(spin->GetIndex(), 2);
  spin->OnStylusUp(0, PackPoint(150, 10));
  EXPECT_EQ(spin->GetIndex(), 2);
  spin->OnStylusUp(0, PackPoint(40, 10));
  EXPECT_EQ(spin->GetIndex(), 1);
  // Three releases, three notices: the one at the last index tells too, as with Up.
  EXPECT_EQ(h.Take().size(), 3u);
}

TEST(SpinSelector, PaintsTitleItemAndArrowsWhenFocused) {
  Host h;
  auto* spin = h.Add<SpinSelector>({0, 0, 160, 20}, 15, 0, 4, u"Level");
  spin->AddItem(u"Easy");
  Rect all{0, 0, 220, 176};
  h.dev.log.clear();
  spin->Paint(&all);
  auto texts = h.dev.Only("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"Level");
  EXPECT_EQ(texts[0].colour, spin->ScaleColour(spin->textColour, 0.65f));
  // The item follows the title (30 wide) and the inset of 8 borders.
  EXPECT_EQ(texts[1].text, u"Easy");
  EXPECT_EQ(texts[1].r.left, 3 + 30 + 32);
  EXPECT_EQ(texts[1].colour, 0xFFFFu);
  EXPECT_TRUE(h.dev.Only("tri").empty());
  spin->focus[1] = 1;
  h.dev.log.clear();
  spin->Paint(&all);
  auto tris = h.dev.Only("tri");
  ASSERT_EQ(tris.size(), 2u);
  const std::int32_t x = 65, y = spin->itemOrigin.y;
  // Pairs of x and y, tip first. The left arrow has its base at 61 and 62, just before the item at
  // 65, and its tip at 55; the right one has its tip at the control's edge, 160. Both are one
  // 12-pixel line high. The order of the corners is compared as well.
  const std::int32_t before[6] = {x - 4 - 6, y + 6, x - 4, y, x - 3, y + 12};
  const std::int32_t after[6] = {160, y + 6, 154, y + 12, 154, y};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tris[0].pts[i], before[i]) << i;
    EXPECT_EQ(tris[1].pts[i], after[i]) << i;
  }
  EXPECT_EQ(h.dev.Only("text")[0].colour, spin->textColour);
}
