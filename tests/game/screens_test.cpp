// The front-end screens run in process: layout, keys, results, what they
// write and what they start, on the generated content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/graphics/font.h"
#include "engine/ui/push_button.h"
#include "engine/ui/spin_selector.h"
#include "engine/ui/text_label.h"
#include "game/careers.h"
#include "game/roster.h"
#include "game/screens/career_select_screen.h"
#include "game/screens/controls_overview_screen.h"
#include "game/screens/controls_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/help_screens.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/quick_play_screen.h"
#include "game/screens/settings_screen.h"
#include "platform/gapi_input.h"
#include "platform/strings.h"
#include "tests/game/screen_harness.h"
#include "tests/game/screen_layouts.h"

using namespace screentest;

namespace {

std::u16string Text(const Window* w) { return w ? std::u16string(w->title) : u"<none>"; }
// The cast is unchecked, so the window must be a SpinSelector or null. The text is that of the
// item now selected.
std::u16string Item(Window* w) {
  auto* s = static_cast<SpinSelector*>(w);
  return s ? std::u16string(s->items.Text(s->GetIndex())) : u"<none>";
}
// Writes a rectangle exactly as the run log does, so the result can be searched for in an event
// line.
std::string RectText(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "[%d,%d,%d,%d]", r.left, r.top, r.right, r.bottom);
  return text;
}

// Builds the screen of an id over the harness and runs it to its end on a
// script; the screen is handed back (to be destroyed before the harness).
std::unique_ptr<Dialog> RunScreen(Harness& h, DWORD id, std::vector<InputEvent> keys) {
  // Takes ownership before Build and Run, so the screen is freed whichever way this function is
  // left.
  std::unique_ptr<Dialog> held;
  auto run = [&](auto* screen) {
    held.reset(screen);
    screen->Build(h.device.get(), &h.source);
    h.Run(*screen, std::move(keys));
  };
  switch (id) {
    case kMainMenuScreenId: run(new MainMenuScreen); break;
    case kMessageScreenId: {
      // ShowMessage runs the box itself, so the keys are queued with Feed beforehand and h.Run is
      // not used for this screen.
      auto* box = new MessageScreen;
      held.reset(box);
      box->Build(h.device.get(), &h.source);
      h.Feed(std::move(keys));
      box->ShowMessage(u"Title", u"Text", kMessageYesNo);
      break;
    }
    case kPictureMessageScreenId: run(new PictureMessageScreen); break;
    case kControlsOverviewScreenId: run(new ControlsOverviewScreen); break;
    case kSettingsScreenId: run(new SettingsScreen); break;
    case kHelpMainScreenId: run(new HelpMainScreen); break;
    case kHelpRulesScreenId: run(new HelpRulesScreen); break;
    case kHelpCareerScreenId: run(new HelpCareerScreen); break;
    case kHelpQuickPlayScreenId: run(new HelpQuickPlayScreen); break;
    case kCreditsScreenId: run(new CreditsScreen); break;
    case kControlsScreenId: run(new ControlsScreen); break;
    case kQuickPlayScreenId: run(new QuickPlayScreen); break;
    // An unknown id returns null after the failure is noted; the caller must check before using
    // the screen.
    default: ADD_FAILURE() << "no screen " << id;
  }
  return held;
}

}  // namespace

TEST(ScreenLayout, EveryRectangleFollowsTheFractionRule) {
  Harness h;
  // One harness serves all the layouts, so its log grows from screen to screen.
  for (const ExpectedLayout& want : ExpectedLayouts()) {
    SCOPED_TRACE("dialog " + std::to_string(want.id));
    h.pressKeysWhenDone = false;  // each screen ends as soon as it has started
    const std::unique_ptr<Dialog> screen = RunScreen(h, want.id, {});
    h.pressKeysWhenDone = true;
    Dialog* d = screen.get();
    ASSERT_NE(d, nullptr);
    // Entry 0 is the dialog itself and the children follow it. The two sorts below begin at entry
    // 1, so the order of the children doesn't matter, while a missing, extra or doubled rectangle
    // still shows.
    std::vector<std::vector<int>> got{{d->rect.left, d->rect.top, d->rect.right, d->rect.bottom}};
    for (DWORD i = 0; i < d->childCount; ++i) {
      const Rect& r = d->children[i]->rect;
      got.push_back({r.left, r.top, r.right, r.bottom});
    }
    std::vector<std::vector<int>> expected = want.rects;
    EXPECT_EQ(got.front(), expected.front()) << "the dialog itself";
    std::sort(got.begin() + 1, got.end());
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(got, expected);
    // The screen event carries the same rectangles, as stored.
    const std::vector<std::string> screens = h.Events("screen");
    ASSERT_FALSE(screens.empty());
    // The newest screen event belongs to the dialog just run; the earlier ones come from the
    // layouts before it.
    const std::string& line = screens.back();
    EXPECT_NE(line.find("\"id\":" + std::to_string(want.id) + ","), std::string::npos) << line;
    for (DWORD i = 0; i < d->childCount; ++i)
      EXPECT_NE(line.find("\"rect\":" + RectText(d->children[i]->rect)), std::string::npos) << line;
    // Requiring "controls" right after the rectangle ties the match to the dialog, not to a child
    // with equal bounds.
    EXPECT_NE(line.find("\"rect\":" + RectText(d->rect) + ",\"controls\""), std::string::npos) << line;
  }
  // Checked once after the loop, because the log holds the events of every layout run above.
  EXPECT_TRUE(h.Events("missing").empty()) << "every font and picture of the screens was found";
}

TEST(MainMenu, FocusRingButtonsAndQuit) {
  Harness h;
  {
    MainMenuScreen menu;
    menu.Build(h.device.get(), &h.source);
    // Six Rights go once round the six buttons and six Lefts come back. With the four keys that
    // should do nothing, that makes 16 events.
    std::vector<InputEvent> keys(6, Key(kKeyRight));
    for (int i = 0; i < 6; ++i) keys.push_back(Key(kKeyLeft));
    for (UINT k : {kKeyUp, kKeyDown, kKeyHome, kKeyEscape}) keys.push_back(Key(k));
    // With this off, a run whose keys are used up ends without a result instead of being closed by
    // further keys, so kDialogNoCode shows that none of the keys ended the menu.
    h.pressKeysWhenDone = false;
    EXPECT_EQ(h.Run(menu, keys), kDialogNoCode) << "no key but Quit ends the menu";
    // Before each record: Career Play first, Right down the screen wrapping, Left back up.
    const std::vector<DWORD> want{4, 3, 6, 7, 8, 9, 4, 9, 8, 7, 6, 3, 4, 4, 4, 4, 4};
    ASSERT_GE(h.focusTrail.size(), want.size());
    EXPECT_EQ(std::vector<DWORD>(h.focusTrail.begin(), h.focusTrail.begin() + want.size()), want);
    EXPECT_EQ(h.started, (std::vector<DWORD>{kMainMenuScreenId}));
  }
  {
    // Enter on each button opens its screen (closed at once with Back); Quit ends with 1.
    Harness h2;
    MainMenuScreen menu;
    menu.Build(h2.device.get(), &h2.source);
    const InputEvent enter = Key(kKeyEnter), back = Key(kKeyEscape), right = Key(kKeyRight);
    // The menu keeps its focus while another screen is open, so a single Right after each Back
    // reaches the next button. The last Enter falls on Quit.
    EXPECT_EQ(h2.Run(menu, {enter, back, right, enter, back, right, enter, back, right, enter, back, right, enter,
                            back, right, enter}),
              1);
    EXPECT_EQ(h2.started, (std::vector<DWORD>{kMainMenuScreenId, kCareerSelectScreenId, kQuickPlayScreenId,
                                              kSettingsScreenId, kCreditsScreenId, kHelpMainScreenId}));
    // Five screens opened from the menu plus the menu itself, in the order in which they closed.
    ASSERT_EQ(h2.ended.size(), 6u);
    EXPECT_EQ(h2.ended[0].result, 2) << "Back leaves career select with 2";
    EXPECT_EQ(h2.ended[1].result, 2) << "Back leaves the quick-play set-up with 2";
    EXPECT_TRUE(h2.matches.empty()) << "nothing starts";
    EXPECT_EQ(h2.ended.back().id, kMainMenuScreenId);
    EXPECT_EQ(h2.ended.back().result, 1);
  }
}

// Type 1 is the box with OK alone and type 2 the one with Yes and No. Home answers 1 and Escape 2
// in both, even where the No button is hidden.
TEST(MessageBox, AnswersVisibilityAndLongTexts) {
  struct Case {
    int type;
    UINT key;
    int result;
  };
  for (const Case& c : {Case{1, kKeyHome, 1}, Case{1, kKeyEscape, 2}, Case{2, kKeyHome, 1}, Case{2, kKeyEscape, 2}}) {
    Harness h;
    MessageScreen box;
    box.Build(h.device.get(), &h.source);
    // The key has to be queued first, since ShowMessage does not return until the box has ended.
    h.Feed({Key(c.key)});
    EXPECT_EQ(box.ShowMessage(u"Title", u"Text", c.type), c.result) << "type " << c.type << " key " << c.key;
    EXPECT_EQ(box.FindChild(2)->IsVisible(), c.type == 2);
    EXPECT_EQ(box.FindChild(3)->IsVisible(), c.type == 2);
    EXPECT_TRUE(box.FindChild(4)->IsVisible());
    EXPECT_TRUE(box.FindChild(5)->IsVisible());
    EXPECT_TRUE(Text(box.FindChild(5)) == (c.type == 1 ? u"OK" : u"Yes"));
    if (c.type == 2) {
      EXPECT_TRUE(Text(box.FindChild(3)) == u"No");
    }
    const std::vector<std::string> messages = h.Events("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"id\":1006,\"title\":\"Title\",\"text\":\"Text\""), std::string::npos) << messages[0];
  }
  {
    Harness h;  // Enter does nothing: no control takes the focus
    MessageScreen box;
    box.Build(h.device.get(), &h.source);
    h.pressKeysWhenDone = false;
    h.Feed({Key(kKeyEnter), Key(kKeyEnter)});
    // Two Enters leave the box unanswered, so the run ends with no code once the keys are used up.
    EXPECT_EQ(box.ShowMessage(u"T", u"X", 2), kDialogNoCode);
    EXPECT_EQ(box.activeChild, nullptr);
  }
  {
    Harness h;  // 255 units stay whole, longer ones are cut there
    const std::u16string t255(255, u'T'), x255(255, u'x'), longer(400, u'y');
    MessageScreen box;
    box.Build(h.device.get(), &h.source);
    h.Feed({Key(kKeyHome)});
    box.ShowMessage(t255.c_str(), x255.c_str(), 1);
    EXPECT_TRUE(Text(&box) == t255);
    EXPECT_TRUE(Text(box.FindChild(6)) == x255);
    // The same box is shown a second time, so this also covers replacing texts that already fill
    // their 255 units. The 400 units offered must be cut in the title and in the text label alike.
    h.Feed({Key(kKeyHome)});
    box.ShowMessage(longer.c_str(), longer.c_str(), 1);
    EXPECT_EQ(WideLength(box.title), 255u);
    EXPECT_EQ(WideLength(box.FindChild(6)->title), 255u);
  }
}

TEST(PictureMessage, HomeAndBackGiveOne) {
  for (UINT key : {kKeyHome, kKeyEscape}) {
    Harness h;
    // The comma expression queues the key while the arguments are evaluated, which is before the
    // function body opens the screen.
    EXPECT_EQ(ShowPictureMessage(h.device.get(), &h.source,
                                 (h.Feed({Key(key)}),
                                  u"You lost $1,000,000 and are nearly broke. Fortunately, a kind soul has given you "
                                  u"$450")),
              1);
    const std::vector<std::string> messages = h.Events("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"id\":1007,\"text\":\"You lost $1,000,000"), std::string::npos) << messages[0];
  }
  Harness h;  // a text written straight into the buffer without its end is still cut at 255
  PictureMessageScreen screen;
  screen.Build(h.device.get(), &h.source);
  // The loop fills every element, including the one that would hold the terminating zero, so the
  // screen must bound its reading by itself.
  for (WCHAR& c : screen.text) c = u'z';
  EXPECT_EQ(h.Run(screen, {Key(kKeyHome)}), 1);
  EXPECT_EQ(WideLength(screen.FindChild(4)->title), 255u);
}

TEST(ControlsOverview, ClosesWithOneAndKeyNamesStartTheirLines) {
  for (UINT key : {kKeyHome, kKeyEscape}) {
    Harness h;
    ControlsOverviewScreen screen;
    screen.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(screen, {Key(key)}), 1);
    // The layout is the same for both keys, so the labels are searched on the first pass only.
    if (key != kKeyHome) continue;
    // Windows hold their colours as device pixels, so the RGB values must be converted before they
    // can be compared.
    const std::uint32_t yellow = h.device->RgbToPixel(0xFFFF00), white = h.device->RgbToPixel(0xFFFFFF);
    int keyLabels = 0;
    for (DWORD i = 0; i < screen.childCount; ++i) {
      Window* k = screen.children[i];
      // A key name is a yellow label of kind 1 that is not centred vertically. The style test
      // leaves out other yellow labels.
      if (k->kind != 1 || k->textColour != yellow || (k->style & kLabelVCentre)) continue;
      ++keyLabels;
      bool found = false;
      for (DWORD j = 0; j < screen.childCount && !found; ++j) {
        Window* line = screen.children[j];
        // The key name is drawn over the start of a longer white line, so both must share their
        // left and top edges. Should either one move, the yellow word would no longer cover its
        // place in the line.
        found = line != k && line->textColour == white && line->rect.left == k->rect.left &&
                line->rect.top == k->rect.top && WideLength(line->title) > WideLength(k->title);
      }
      EXPECT_TRUE(found) << "no white line starts where the key name starts";
    }
    EXPECT_EQ(keyLabels, 18);
  }
}

namespace {

// The default bindings' keys as the choosers show them, in creation order.
const std::vector<std::u16string> kDefaultKeys{u"*", u"End", u"Home",  u"Start", u"0", u"SK 2", u"Back", u"2", u"4",
                                               u"6", u"8",   u"Enter", u"1",     u"3", u"5",    u"7",    u"9", u"#"};
// These index both the choosers and kDefaultKeys: entry 7 is "2" and entry 12 is "1", so one Down
// on Zoom In asks for the key that Zoom Out holds.
constexpr int kZoomIn = 7;    // chooser index
constexpr int kZoomOut = 12;

// Reads what the choosers display, which can differ from keyBindings until the screen is closed
// with Done.
std::vector<std::u16string> ShownKeys(ControlsScreen& s) {
  std::vector<std::u16string> out;
  for (SpinSelector* c : s.choosers) out.push_back(Item(c));
  return out;
}

}  // namespace

TEST(KeyAssignment, DefaultsSwapsDoneAndCancel) {
  {
    Harness h;
    ControlsScreen s;
    s.Build(h.device.get(), &h.source);
    h.pressKeysWhenDone = false;
    h.Run(s, {});
    EXPECT_EQ(ShownKeys(s), kDefaultKeys);
    // Going through 16 unsigned bits keeps a negative short from being sign-extended to a large
    // DWORD.
    EXPECT_EQ(s.keyCodes[4], static_cast<DWORD>(static_cast<std::uint16_t>(GXGetDefaultKeys(GX_NORMALKEYS).vkStart)))
        << "Enter is the platform's action key";
    EXPECT_EQ(s.activeChild, s.choosers[0]);
  }
  // Zoom In takes "1" (Down from "2"), then is left four ways.
  struct Leave {
    const char* how;
    UINT key;
    bool saved;
  };
  for (const Leave& l : {Leave{"right", kKeyRight, true}, Leave{"left", kKeyLeft, true}, Leave{"home", kKeyHome, true},
                         Leave{"escape", kKeyEscape, false}}) {
    SCOPED_TRACE(l.how);
    // Every pass needs a harness that begins with the default bindings, since a saved swap changes
    // the global ones and the next pass expects "2" and "1" again.
    Harness h;
    const KeyBindings before = keyBindings;
    ControlsScreen s;
    s.Build(h.device.get(), &h.source);
    // The focus starts on chooser 0, so seven Rights reach chooser 7.
    std::vector<InputEvent> keys(kZoomIn, Key(kKeyRight));
    keys.push_back(Key(kKeyDown));
    keys.push_back(Key(l.key));
    // Left and Right only move the focus off the chooser, so a Home is added to close the screen
    // with Done. Home and Escape close it by themselves.
    if (l.key == kKeyLeft || l.key == kKeyRight) keys.push_back(Key(kKeyHome));
    EXPECT_EQ(h.Run(s, keys), l.saved ? 1 : 2);
    // The swap shows in the choosers even after Escape; what Cancel protects is keyBindings,
    // checked below.
    EXPECT_TRUE(Item(s.choosers[kZoomIn]) == u"1");
    EXPECT_TRUE(Item(s.choosers[kZoomOut]) == u"2") << "Zoom Out takes the key Zoom In gave up";
    if (l.saved) {
      EXPECT_EQ(keyBindings.key[KeyZoomIn], 0x31);
      EXPECT_EQ(keyBindings.key[KeyZoomOut], 0x32);
      const std::vector<std::uint8_t> file = HomeFile(h, "fmPrefs.dat");
      ASSERT_EQ(file.size(), 138u);
      // The bindings start at byte 108 of the 138-byte file. kChooserBindings turns a chooser's
      // index into the index of its binding, as the two orders are separate.
      for (int i = 0; i < kActionChoosers; ++i)
        EXPECT_EQ(file[108 + kChooserBindings[i]], keyBindings.key[kChooserBindings[i]]) << "entry " << i;
    } else {
      EXPECT_EQ(std::memcmp(&before, &keyBindings, sizeof before), 0) << "Cancel keeps the bindings";
    }
  }
  {
    Harness h;  // several swaps, then Cancel: byte-identical bindings
    const KeyBindings before = keyBindings;
    ControlsScreen s;
    s.Build(h.device.get(), &h.source);
    std::vector<InputEvent> keys;
    // Changes choosers 0 to 4 by two steps each, moving on with Right, so later swaps build on
    // earlier ones.
    for (int i = 0; i < 5; ++i)
      for (UINT k : {kKeyUp, kKeyUp, kKeyRight}) keys.push_back(Key(k));
    keys.push_back(Key(kKeyEscape));
    EXPECT_EQ(h.Run(s, keys), 2);
    EXPECT_NE(ShownKeys(s), kDefaultKeys);
    EXPECT_EQ(std::memcmp(&before, &keyBindings, sizeof before), 0);
    EXPECT_TRUE(HomeFile(h, "fmPrefs.dat").empty()) << "nothing saved";
  }
  {
    Harness h;  // a code none of the keys has shows "SK 1", and Done writes 0x70 for it
    // Set after the harness exists and before Build, so that the screen starts out from the
    // unknown code.
    keyBindings.key[KeyReplay] = 0xE5;
    ControlsScreen s;
    s.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(s, {Key(kKeyHome)}), 1);
    EXPECT_TRUE(Item(s.choosers[13]) == u"SK 1");
    EXPECT_EQ(keyBindings.key[KeyReplay], 0x70);
    // The at call throws if the file is missing or too short, so the test fails instead of reading
    // out of bounds.
    EXPECT_EQ(HomeFile(h, "fmPrefs.dat").at(108 + KeyReplay), 0x70);
  }
}

TEST(Settings, ChoosersVolumeCancelSaveAndRenderMode) {
  {
    Harness h;  // the ring, and Up / Down on the volume without Enter
    preferences.soundVolume = 0;
    SettingsScreen s;
    s.Build(h.device.get(), &h.source);
    std::vector<InputEvent> keys{Key(kKeyRight)};
    // From 0, ten Ups reach the top step and the eleventh has no further step to take, yet the
    // volume is set once more.
    for (int i = 0; i < 11; ++i) keys.push_back(Key(kKeyUp));  // the last one stays at 10
    for (int i = 0; i < 10; ++i) keys.push_back(Key(kKeyDown));
    for (int i = 0; i < 5; ++i) keys.push_back(Key(kKeyRight));
    keys.push_back(Key(kKeyEscape));
    EXPECT_EQ(h.Run(s, keys), 2);
    std::vector<DWORD> want;
    for (int i = 1; i <= 10; ++i) want.push_back(static_cast<DWORD>(i * 6553) | static_cast<DWORD>(i * 6553) << 16);
    // The repeated entry stands for that eleventh Up. In all there are 10 + 1 + 10 = 21 previews,
    // and Cancel adds the restoring call as the 22nd.
    want.push_back(want.back());
    for (int i = 9; i >= 0; --i) want.push_back(static_cast<DWORD>(i * 6553) | static_cast<DWORD>(i * 6553) << 16);
    ASSERT_EQ(h.volumes.size(), want.size() + 1);
    EXPECT_EQ(std::vector<DWORD>(h.volumes.begin(), h.volumes.end() - 1), want);
    // The top step is 10 * 6553 = 65530, which still fits in 16 bits, so the low half never spills
    // into the high one.
    EXPECT_EQ(want[9], 65530u | 65530u << 16);
    EXPECT_EQ(h.volumes.back(), s.savedVolume) << "Cancel puts back the volume read at the start";
    std::vector<DWORD> ring{8};
    // The volume has the focus before each of its 21 Up and Down keys and before the Right that
    // leaves it, which makes 22 entries.
    ring.insert(ring.end(), 22, 2);
    for (DWORD id : {3, 4, 5, 9, 8}) ring.push_back(id);
    EXPECT_EQ(std::vector<DWORD>(h.focusTrail.begin(), h.focusTrail.begin() + ring.size()), ring);
    EXPECT_TRUE(HomeFile(h, "fmPrefs.dat").empty());
  }
  {
    Harness h;  // Save writes the four bytes; an unchanged render mode says nothing
    preferences.renderMode = 0xABCD0008;
    preferences.soundVolume = 5;
    preferences.roomGraphics = preferences.userView = preferences.adversaryView = 0;
    SettingsScreen s;
    s.Build(h.device.get(), &h.source);
    const InputEvent r = Key(kKeyRight), up = Key(kKeyUp);
    // Two Ups take the volume from 5 to 7; the next three choosers go from 0 to 1. Home saves
    // without the render mode chooser being visited.
    EXPECT_EQ(h.Run(s, {r, up, up, r, up, r, up, r, up, Key(kKeyHome)}), 1);
    const std::vector<std::uint8_t> f = HomeFile(h, "fmPrefs.dat");
    ASSERT_EQ(f.size(), 138u);
    EXPECT_EQ(f[10], 7);
    EXPECT_EQ(f[15], 1);
    EXPECT_EQ(f[18], 1);
    EXPECT_EQ(f[19], 1);
    // The render mode is stored low byte first at bytes 36 to 39. The top byte is widened to
    // unsigned before the shift, because 0xAB << 24 would not fit in an int.
    EXPECT_EQ(f[36] | f[37] << 8 | f[38] << 16 | static_cast<std::uint32_t>(f[39]) << 24, 0xABCD0008u);
    EXPECT_EQ(std::count(h.started.begin(), h.started.end(), kMessageScreenId), 0);
  }
  {
    Harness h;  // a changed render mode tells so and replaces bits 0-2 only
    preferences.renderMode = 0xABCD0008;
    SettingsScreen s;
    s.Build(h.device.get(), &h.source);
    // Five Rights go from the Controls button over the volume and three more choosers to the
    // render mode.
    std::vector<InputEvent> keys(5, Key(kKeyRight));
    keys.push_back(Key(kKeyUp));
    keys.push_back(Key(kKeyHome));  // Save
    keys.push_back(Key(kKeyHome));  // OK in the message box
    EXPECT_EQ(h.Run(s, keys), 1);
    EXPECT_EQ(h.started, (std::vector<DWORD>{kSettingsScreenId, kMessageScreenId}));
    // 0x8 has its low three bits clear, so choosing mode 1 gives 0x9: bit 3 and the upper half
    // come through unchanged.
    EXPECT_EQ(preferences.renderMode, 0xABCD0009u);
    const std::vector<std::string> m = h.Events("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("\"title\":\"Render Mode Has Changed\",\"text\":\"You must exit the game and restart to "
                        "apply Render Mode change\""),
              std::string::npos)
        << m[0];
  }
  {
    Harness h;  // Controls opens the key assignment
    SettingsScreen s;
    s.Build(h.device.get(), &h.source);
    // The first Escape leaves the key assignment and the second cancels the settings.
    EXPECT_EQ(h.Run(s, {Key(kKeyEnter), Key(kKeyEscape), Key(kKeyEscape)}), 2);
    EXPECT_EQ(h.started, (std::vector<DWORD>{kSettingsScreenId, kControlsScreenId}));
  }
}

// Each value lies outside its chooser's list. The volume shows 0 for 200, not the top step, and
// the three low bits of 0x7F, which make 7, show as GAPI.
TEST(Settings, DamagedPreferencesShowBoundedValues) {
  Harness h;
  preferences.soundVolume = 200;
  preferences.renderMode = 0x7F;
  preferences.userView = 9;
  // Gives the actions different codes that the key list doesn't have, so the choosers have to cope
  // with several unknown keys at once.
  for (int i = 0; i < kKeyActionCount; ++i) keyBindings.key[i] = static_cast<std::uint8_t>(0xC0 + i);
  SettingsScreen s;
  s.Build(h.device.get(), &h.source);
  EXPECT_EQ(h.Run(s, {Key(kKeyEnter), Key(kKeyEscape), Key(kKeyEscape)}), 2);
  EXPECT_TRUE(Item(s.volume) == u"0");
  EXPECT_TRUE(Item(s.renderMode) == u"GAPI");
  EXPECT_TRUE(Item(s.userView) == u"Last Distance");
  const std::vector<std::string> screens = h.Events("screen");
  // Entry 0 is the settings screen and entry 1 the key assignment that Enter opened, where the
  // unknown codes show.
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[1].find("\"item\":\"SK 1\""), std::string::npos) << "unknown keys show as SK 1";
}

namespace {

// Turns a backslash followed by n into one newline, so that each text fits on one line of the
// golden file. Any other backslash stays as it is. Bytes are widened one for one, through unsigned
// char so that values above 0x7F don't become negative.
std::u16string Unescape(const std::string& line) {
  std::u16string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
      out.push_back(u'\n');
      ++i;
    } else {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(line[i])));
    }
  }
  return out;
}

}  // namespace

TEST(Help, TextsHubRoutingRulesAndPages) {
  {
    // The eight texts, byte for byte, slips kept.
    std::ifstream in(std::string(FELTMOOR_GOLDEN_DIR) + "/help_texts.txt");
    std::vector<std::u16string> golden;
    for (std::string l; std::getline(in, l);) golden.push_back(Unescape(l));
    // The line order is fixed: career, quick play, then the rules in the selector's order.
    // Stopping here on a wrong count keeps the indexing below in range.
    ASSERT_EQ(golden.size(), 8u);
    EXPECT_TRUE(golden[0] == kCareerHelpText);
    EXPECT_TRUE(golden[1] == kQuickPlayHelpText);
    for (int i = 0; i < kRulesPages; ++i) EXPECT_TRUE(golden[2 + i] == kRulesTexts[i]) << "rules " << i;
  }
  {
    Harness h;  // the hub opens on Controls without opening it; Right from Career Play returns there
    HelpMainScreen hub;
    hub.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(hub, {Key(kKeyRight), Key(kKeyRight), Key(kKeyRight), Key(kKeyRight), Key(kKeyHome)}), 1);
    EXPECT_EQ(h.started, (std::vector<DWORD>{kHelpMainScreenId}));
    EXPECT_EQ(std::vector<DWORD>(h.focusTrail.begin(), h.focusTrail.begin() + 5),
              (std::vector<DWORD>{2, 3, 4, 5, 2}));
  }
  {
    Harness h;  // each button opens its page on a click; Home and Escape close every page with 1
    HelpMainScreen hub;
    hub.Build(h.device.get(), &h.source);
    const InputEvent enter = Key(kKeyEnter), right = Key(kKeyRight), home = Key(kKeyHome), back = Key(kKeyEscape);
    // The path goes through Controls, the rules, quick play and career play, closing them by turns
    // with Escape and Home. The last Escape closes the hub.
    EXPECT_EQ(h.Run(hub, {enter, back, right, enter, home, right, enter, back, right, enter, home, back}), 1);
    EXPECT_EQ(h.started, (std::vector<DWORD>{kHelpMainScreenId, kControlsScreenId, kHelpRulesScreenId,
                                             kHelpQuickPlayScreenId, kHelpCareerScreenId}));
    ASSERT_EQ(h.ended.size(), 5u);
    // Entry 0 is left out because Escape on the key assignment means Cancel and gives 2, not 1.
    // Entry 4 is the hub, whose result is checked above.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(h.ended[i].result, 1) << h.ended[i].id;
  }
  {
    Harness h;  // the rules page follows the selector; Down at the first game does nothing
    HelpRulesScreen rules;
    rules.Build(h.device.get(), &h.source);
    h.pressKeysWhenDone = false;
    std::vector<InputEvent> keys{Key(kKeyDown)};
    // Five Ups go from index 0 to the last game and the sixth must stay there.
    for (int i = 0; i < 6; ++i) keys.push_back(Key(kKeyUp));
    h.Run(rules, keys);
    EXPECT_TRUE(Item(rules.selector) == u"Straight");
    EXPECT_TRUE(Text(rules.textLabel) == kRulesTexts[5]);
    HelpRulesScreen fresh;
    fresh.Build(h.device.get(), &h.source);
    // A new screen shows the effect of Down alone, which the Ups above would have hidden.
    h.Run(fresh, {Key(kKeyDown)});
    EXPECT_EQ(fresh.selector->GetIndex(), 0);
    EXPECT_TRUE(Text(fresh.textLabel) == kRulesTexts[0]) << "the page opens on the 6-Ball rules";
  }
  {
    Harness h;  // every text wraps inside its label with the generated font
    HelpCareerScreen career;
    career.Build(h.device.get(), &h.source);
    HelpRulesScreen rules;
    rules.Build(h.device.get(), &h.source);
    // Measures the text wrapped to the label's own width and adds the gap between the label's top
    // and the first line. The sum must stay within the label's height, or the last lines would be
    // cut off.
    auto fits = [&](Window* label, const WCHAR* text, int labelHeight) {
      EXPECT_EQ(label->rect.bottom - label->rect.top, labelHeight);
      std::int32_t w = label->screenRect.right - label->screenRect.left, hgt = 0;
      h.device->MeasureTextPixels(label->font, text, &w, &hgt, 1);
      // A height of 0 would pass the next check without proving anything.
      EXPECT_GT(hgt, 0);
      EXPECT_LE(hgt + (label->textOrigin.y - label->screenRect.top), labelHeight) << "text taller than its label";
    };
    fits(career.FindChild(2), kCareerHelpText, 134);
    fits(career.FindChild(2), kQuickPlayHelpText, 134);
    for (const WCHAR* t : kRulesTexts) fits(rules.FindChild(4), t, 120);
  }
}

TEST(Credits, BackHomeAndTapCloseWithOne) {
  for (int how = 0; how < 3; ++how) {
    Harness h;
    CreditsScreen c;
    EXPECT_EQ(c.Build(h.device.get(), &h.source), 1);
    std::vector<InputEvent> keys;
    if (how == 0) keys = {Key(kKeyEscape)};
    if (how == 1) keys = {Key(kKeyHome)};
    // Press and release are sent at the same point, so that they count as one tap on one control.
    if (how == 2) keys = {Tap(kMsgStylusDown, 170, 166), Tap(kMsgStylusUp, 170, 166)};
    h.pressKeysWhenDone = false;
    EXPECT_EQ(h.Run(c, keys), 1) << how;
    bool version = false;
    // The version may stand in any child, so all the titles are searched and not one fixed id.
    for (DWORD i = 0; i < c.childCount; ++i) version |= Text(c.children[i]).find(u"1.24") != std::u16string::npos;
    EXPECT_TRUE(version);
  }
}

// A choice holds player 2, game, hall and length. In the expected words, word 0 is 0 for practice,
// 1 for a computer player and 2 for a human, and word 4 is the opponent's row, 129 if there is no
// computer player. The length goes to word 6, except in game 5, Straight: there 60 goes to word 5
// and word 6 is 1.
TEST(QuickPlay, SetupWordsFromChoices) {
  struct Case {
    QuickPlayChoice choice;
    std::uint16_t words[10];
  };
  const Case cases[] = {
      {{kQuickPlayPractice, 1, 0, 3}, {0, 1, 0, 128, 129, 0, 3, 0, 0, 0}},
      {{kQuickPlayHuman, 2, 4, 7}, {2, 2, 0, 128, 129, 0, 7, 0, 0, 4}},
      {{55, 0, 5, 11}, {1, 0, 0, 128, 55, 0, 11, 0, 0, 5}},
      {{0, 5, 3, 60}, {1, 5, 0, 128, 0, 60, 1, 0, 0, 3}},
      {{kQuickPlayHuman, 5, 1, 150}, {2, 5, 0, 128, 129, 150, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Cleared first, so that words the function leaves alone compare as 0.
    MatchSetup s{};
    FillQuickPlaySetup(c.choice, &s);
    std::uint16_t got[10];
    // Compares the first 20 bytes as ten 16-bit words, so a field that moves or changes its size
    // is noticed as well as a wrong value.
    std::memcpy(got, &s, sizeof got);
    EXPECT_EQ(std::vector<std::uint16_t>(got, got + 10), std::vector<std::uint16_t>(c.words, c.words + 10));
  }
}

TEST(QuickPlay, ChoosersLocationsLengthAndStart) {
  // 0 leaves one hall, 3 gives four and 5 gives all six. 200 stands for a damaged file and must be
  // held to six.
  for (int highest : {0, 3, 5, 200}) {
    Harness h;
    preferences.highestHall = static_cast<std::uint8_t>(highest);
    QuickPlayScreen q;
    q.Build(h.device.get(), &h.source);
    h.pressKeysWhenDone = false;
    h.Run(q, {});
    EXPECT_EQ(q.location->GetCount(), std::min(highest, 5) + 1) << "the halls career play has opened";
    EXPECT_TRUE(Item(q.location) == u"The Garage");
    EXPECT_TRUE(Item(q.player2) == u"Practice");
    EXPECT_TRUE(Item(q.game) == u"8-Ball");
    EXPECT_TRUE(Item(q.length) == u"3 Games");
    // Practice and Human come first, then 128 computer players.
    EXPECT_EQ(q.player2->GetCount(), 130);
    // Weakest first, by rating then row.
    int lastRating = -1;
    // Starts at 2 to pass over Practice and Human. The item data is the roster row, needed because
    // the list is sorted and its index says nothing about the row.
    for (int i = 2; i < q.player2->GetCount(); ++i) {
      const int row = static_cast<int>(q.player2->GetItemData(i));
      const int rating = rosterTable[row].rating;
      EXPECT_GE(rating, lastRating);
      lastRating = rating;
    }
  }
  {
    Harness h;  // Straight Pool counts points from 60; leaving it counts games from 3 again
    preferences.highestHall = 5;
    QuickPlayScreen q;
    q.Build(h.device.get(), &h.source);
    h.pressKeysWhenDone = false;
    const InputEvent up = Key(kKeyUp), down = Key(kKeyDown), right = Key(kKeyRight);
    // Four Ups take the game from 8-Ball, index 1, to Straight, index 5.
    h.Run(q, {right, up, up, up, up});
    EXPECT_TRUE(Item(q.game) == u"Straight");
    EXPECT_TRUE(Item(q.length) == u"60 Points");
    // Ten items from 60 to 150 in steps of 10.
    EXPECT_EQ(q.length->GetCount(), 10);
    EXPECT_TRUE(std::u16string(q.length->items.Text(9)) == u"150 Points");
    QuickPlayScreen again;
    again.Build(h.device.get(), &h.source);
    const InputEvent left = Key(kKeyLeft);
    // Three Ups first move the length to 90 Points. Two Lefts then return to the game and Down
    // picks Rotation, so the old position must not carry over to the new list.
    h.Run(again, {right, up, up, up, up, right, right, up, up, up, left, left, down});
    EXPECT_TRUE(Item(again.game) == u"Rotation");
    EXPECT_TRUE(Item(again.length) == u"3 Games");
    EXPECT_EQ(again.length->GetCount(), 11);
    EXPECT_TRUE(std::u16string(again.length->items.Text(0)) == u"1 Game");
    EXPECT_TRUE(std::u16string(again.length->items.Text(10)) == u"11 Games");
  }
  {
    Harness h;  // Start plays the match the choosers show, outside career play
    preferences.highestHall = 4;
    // Set beforehand, so that the check after the run shows that starting a quick match clears it.
    inCareer = 1;
    const InputEvent up = Key(kKeyUp), right = Key(kKeyRight);
    // Player 2 goes up 2 to the weakest computer player, the game up 1 to 9-Ball, the hall up 4
    // and the length up 2 from 3 to 5. RunQuickPlay builds its own screen, so the keys are queued
    // through Feed.
    h.Feed({up, up, right, up, right, up, up, up, up, right, up, up, Key(kKeyHome)});
    EXPECT_EQ(RunQuickPlay(h.device.get(), &h.source), 1);
    ASSERT_EQ(h.matches.size(), 1u);
    EXPECT_EQ(h.sessionKinds, std::vector<int>{0});
    EXPECT_EQ(inCareer, 0);
    const MatchSetup& m = h.matches[0];
    EXPECT_EQ(m.opponentKind, OpponentComputer);
    EXPECT_EQ(m.gameChoice, 2);
    EXPECT_EQ(m.hall, 4);
    EXPECT_EQ(m.raceLength, 5);
    EXPECT_EQ(m.playerRow, 128);
    int weakest = 0;
    for (int r = 1; r < kComputerRows; ++r)
      if (rosterTable[r].rating < rosterTable[weakest].rating) weakest = r;
    EXPECT_EQ(m.opponentRow, weakest);
  }
}

TEST(ScreenContent, PicturesAndFontsInBothArchives) {
  struct Picture {
    const char16_t* name;
    int width, height;
  };
  const Picture pictures[] = {{u"MainMenu.tga", 220, 176}, {u"HardTimes.tga", 220, 176}, {u"Bill.tga", 192, 74},
                              {u"Back.tga", 16, 16},       {u"Home.tga", 16, 16}};
  for (const char16_t* folder : {u"", u"UI"}) {
    Harness h;  // a fresh device: nothing cached from the other folder
    for (const Picture& p : pictures) {
      Texture* t = h.device->GetImage(p.name, folder, u"res.ark", 6, 0);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(ImageWidth(t), p.width);
      EXPECT_EQ(ImageHeight(t), p.height);
      // Gives back each image after use, as the fonts are released below.
      h.device->ReleaseImage(t);
    }
    for (const char16_t* font : {u"cornerstone10", u"Cornerstone8", u"Small Fonts7", u"Small Fonts6"}) {
      Font* f = h.device->GetFont(font, folder, u"res.ark");
      ASSERT_NE(f, nullptr);
      // The names starting with a capital S are the small fonts, with a limit of 9 pixels; the
      // cornerstone fonts may be up to 13 high.
      EXPECT_LE(f->Height(), font[0] == u'S' ? 9 : 13) << "labels and choosers are 10 pixels high";
      f->Release();
    }
    EXPECT_TRUE(h.Events("missing").empty());
  }
}

TEST(Help, HomeAndBackCloseEveryPageWithOne) {
  for (UINT key : {kKeyHome, kKeyEscape}) {
    Harness h;
    HelpMainScreen hub;
    hub.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(hub, {Key(key)}), 1);
    HelpRulesScreen rules;
    rules.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(rules, {Key(key)}), 1);
    HelpQuickPlayScreen quick;
    quick.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(quick, {Key(key)}), 1);
    HelpCareerScreen career;
    career.Build(h.device.get(), &h.source);
    EXPECT_EQ(h.Run(career, {Key(key)}), 1);
    // The four screens ran one after another on one harness, so the list also shows that neither
    // key opened anything further on its way out.
    EXPECT_EQ(h.started, (std::vector<DWORD>{kHelpMainScreenId, kHelpRulesScreenId, kHelpQuickPlayScreenId,
                                             kHelpCareerScreenId}));
  }
}

TEST(QuickPlay, LocationNamesTheOpenHallsInOrder) {
  Harness h;
  // Hall numbers count from 0, so 3 opens four halls. It must be set before Build, which fills the
  // list.
  preferences.highestHall = 3;
  QuickPlayScreen q;
  q.Build(h.device.get(), &h.source);
  h.pressKeysWhenDone = false;
  h.Run(q, {});
  std::vector<std::u16string> halls;
  for (int i = 0; i < q.location->GetCount(); ++i) halls.push_back(q.location->items.Text(i));
  EXPECT_EQ(halls, (std::vector<std::u16string>{u"The Garage", u"The Hawg Pen", u"The Pit Stop", u"Deep Pockets"}));
  std::vector<std::u16string> games;
  for (int i = 0; i < q.game->GetCount(); ++i) games.push_back(q.game->items.Text(i));
  EXPECT_EQ(games,
            (std::vector<std::u16string>{u"6-Ball", u"8-Ball", u"9-Ball", u"10-Ball", u"Rotation", u"Straight"}));
  EXPECT_EQ(std::u16string(q.player2->items.Text(1)), u"Human");
  // Item 2 is the first computer player, and its item data leads back to the roster row its text
  // was made from.
  const RosterEntry& first = rosterTable[q.player2->GetItemData(2)];
  WCHAR name[64];
  WidenString(name, 64, first.nickname);
  const std::string rating = std::to_string(first.rating);
  // The entry reads as the nickname, a space and the rating in brackets. The rating consists of
  // plain digits, so copying it character by character is enough to widen it.
  EXPECT_EQ(std::u16string(q.player2->items.Text(2)),
            std::u16string(name) + u" (" + std::u16string(rating.begin(), rating.end()) + u")");
}
