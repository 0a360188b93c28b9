/*
 * Runs the career map, a modal dialog where the player picks one of six halls and enters its room.
 * A static table describes the controls, and parallel tables indexed by hall number, 0 to 5, tie
 * each hall to its icon, lock, picture and neighbours. Focusing an icon records the hall in room
 * and updates the picture and name; activating an icon or the enter button opens that room. When
 * the room returns, the locks are refreshed, and the map closes if a career match is held.
 */
#include "game/screens/career_map_screen.h"

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "game/careers.h"
#include "game/preferences.h"
#include "game/screens/career_room_screen.h"
#include "game/screens/control_builder.h"
#include "game/screens/screen_names.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kTitleFont = u"Cornerstone8";
constexpr std::uint32_t kGrey = 0xD3D3D3;

#define MAP_IMAGE(id, picture, l, t, r, b, style, flags)                                                         \
  {                                                                                                             \
    ControlKind::ImageButton, id, u"Test Picture", {l, t, r, b}, 3, style, flags, 0xFFFFFF, kTitleFont, picture, \
        kGrey                                                                                                   \
  }

// Each lock has the same rectangle as the icon it stands in for: 12 covers the place of 10, 13
// that of 6, and so on to 16 and 9. Move both together. Controls that are never looked up share id
// 0, which lets the tables below use 0 for none.
const ControlSpec kCareerMap[] = {
    {ControlKind::Dialog, kCareerMapScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFFFF, kTitleFont,
     u"CareerMap.tga", kGrey},
    MAP_IMAGE(0, nullptr, 744, 17314, 31725, 48593, 0x10800000, 0),
    MAP_IMAGE(2, u"SelectGarage.tga", 1936, 23272, 30533, 47104, 0x10000000, 0),
    MAP_IMAGE(3, u"Back.tga", 744, 59019, 5510, 64977, 0x10000000, 0),
    MAP_IMAGE(4, u"Home.tga", 49598, 59019, 54365, 64977, 0x10000000, 0),
    {ControlKind::Label, 0, u"Back", {5510, 60509, 15043, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr,
     kGrey},
    {ControlKind::Label, 0, u"Enter", {54960, 60509, 64493, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr,
     kGrey},
    MAP_IMAGE(5, u"1_small.tga", 48407, 47104, 53173, 53061, 0x10000000, 0x100000),
    MAP_IMAGE(10, u"2_small.tga", 55556, 37422, 60322, 43380, 0x10000000, 0),
    MAP_IMAGE(6, u"3_small.tga", 54365, 26251, 59131, 32209, 0x10000000, 0),
    MAP_IMAGE(7, u"4_small.tga", 44236, 22528, 49003, 28485, 0x10000000, 0),
    MAP_IMAGE(8, u"5_small.tga", 35300, 31464, 40066, 37422, 0x10000000, 0),
    MAP_IMAGE(9, u"6_small.tga", 34704, 47104, 39470, 53061, 0x10000000, 0),
    {ControlKind::Label, 11, u"The Garage", {1936, 18804, 29342, 22528}, 1, 0x10000001, 0x200020, 0xFFFF00, kSmall,
     nullptr, kGrey},
    MAP_IMAGE(12, u"LockedRoom.tga", 55556, 37422, 60322, 43380, 0x10000000, 0),
    MAP_IMAGE(13, u"LockedRoom.tga", 54365, 26251, 59131, 32209, 0x10000000, 0),
    MAP_IMAGE(14, u"LockedRoom.tga", 44236, 22528, 49003, 28485, 0x10000000, 0),
    MAP_IMAGE(15, u"LockedRoom.tga", 35300, 31464, 40066, 37422, 0x10000000, 0),
    MAP_IMAGE(16, u"LockedRoom.tga", 34704, 47104, 39470, 53061, 0x10000000, 0),
    {ControlKind::Label, 0, u"Career - Map", {744, 930, 36491, 8378}, 1, 0x10800200, 0x280020, 0xFFFF00, kTitleFont,
     nullptr, 0x000000},
};
#undef MAP_IMAGE

// The position in these arrays is the hall number, and the ids are not in order: hall 1 is icon
// 10, while hall 2 is icon 6. Hall 0 has no lock.
constexpr DWORD kIconIds[6] = {5, 10, 6, 7, 8, 9};
constexpr DWORD kLockIds[6] = {0, 12, 13, 14, 15, 16};
const WCHAR* const kFocusPictures[6] = {u"SelectGarage.tga",     u"SelectHawgPen.tga",   u"SelectPitStop.tga",
                                        u"SelectDeepPockets.tga", u"SelectHardTimes.tga", u"SelectBeachHouse.tga"};

// Up, down, left, right of each hall's icon (0: none).
struct IconLinks {
  // These hold control ids, not hall numbers. In the first row, down is 9, the icon of hall 5, and
  // left is 10, the icon of hall 1.
  DWORD up, down, left, right;
};
constexpr IconLinks kLinks[6] = {
    {0, 9, 10, 0},  // the Garage
    {0, 0, 6, 5},   // the Hawg Pen
    {0, 0, 7, 10},  // the Pit Stop
    {6, 8, 0, 8},   // Deep Pockets
    {7, 9, 7, 9},   // Hard Times
    {5, 0, 8, 5},   // the Beach House
};

// Returns -1 for a control that is not a hall icon, which HandleMessage relies on to tell icons
// from the other controls.
int HallOfIcon(DWORD id) {
  for (int h = 0; h < 6; ++h)
    if (kIconIds[h] == id) return h;
  return -1;
}

}  // namespace

int CareerMapScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  // The controls must exist before the lookups below, which keep pointers to them for the later
  // handlers.
  const int built = BuildControls(*this, kCareerMap);
  hallPicture = FindChild(2);
  hallName = FindChild(11);
  for (int h = 0; h < 6; ++h) {
    hallIcons[h] = FindChild(kIconIds[h]);
    locks[h] = kLockIds[h] ? FindChild(kLockIds[h]) : nullptr;
  }
  for (int h = 0; h < 6; ++h) {
    Window* icon = hallIcons[h];
    if (!icon) continue;
    // A zero id becomes a null link, so there is no neighbour that way.
    icon->up = kLinks[h].up ? FindChild(kLinks[h].up) : nullptr;
    icon->down = kLinks[h].down ? FindChild(kLinks[h].down) : nullptr;
    icon->left = kLinks[h].left ? FindChild(kLinks[h].left) : nullptr;
    icon->right = kLinks[h].right ? FindChild(kLinks[h].right) : nullptr;
  }
  return built;
}

// Shows either the icon or the lock of halls 1 to 5. With hallsUnlocked at 2, halls 1 and 2 show
// their icons and 3 to 5 their locks. Without a career the count is 0, leaving just hall 0, which
// is never touched here, with its icon.
void CareerMapScreen::RefreshLocks() {
  unlockedCount = currentCareer ? currentCareer->hallsUnlocked : 0;
  for (int hall = 5; hall >= 1; --hall) {
    const bool open = unlockedCount >= static_cast<std::uint32_t>(hall);
    if (locks[hall]) locks[hall]->Show(open ? 0 : 5);
    if (hallIcons[hall]) hallIcons[hall]->Show(open ? 5 : 0);
  }
}

void CareerMapScreen::OnInitDialog() {
  room = 0;
  SetExitControls(4, 3);
  RefreshLocks();
  // One glow picture serves all six icons, each holding its own reference.
  Texture* glow = device ? device->GetImage(u"Glow.tga", u"", u"res.ark", 6, 1) : nullptr;
  if (!glow) return;
  bool first = true;
  for (Window* icon : hallIcons) {
    if (!icon) continue;
    // The first icon takes over the reference that came with GetImage, so only the later ones add
    // their own: six icons mean five AddRef calls.
    if (!first) glow->AddRef();
    first = false;
    icon->SetFocusImage(glow);
  }
  // Still true only if there was no icon to take the first reference, which is then given back
  // here.
  if (first) glow->Release();
}

void CareerMapScreen::OnFocus(int hall) {
  // Remembered so that the enter button, which carries no hall of its own, opens the hall last
  // focused.
  room = static_cast<std::uint32_t>(hall);
  if (hallPicture) hallPicture->LoadImage(kFocusPictures[hall], u"", u"res.ark", 6, 1);
  if (hallName) hallName->SetText(kHallTitles[hall]);
  Invalidate(0);
}

void CareerMapScreen::OnEnter() {
  // Stored before the room runs, so the preference already names this hall while the player is
  // inside.
  preferences.mapHall = static_cast<std::uint8_t>(room);
  RunCareerRoom(device, eventSource, static_cast<int>(room));
  // The count is read again because it may have changed while the room was running.
  RefreshLocks();
  Invalidate(0);
  if (careerMatchHeld) EndDialog(1);
}

int CareerMapScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    // The low 16 bits carry the control id and the high 16 the notification code, with 0 meaning
    // activation. A wParam of 10 is therefore icon 10 activated, which opens hall 1.
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 3) {
      Cancel();
      return 1;
    }
    if (code == 0 && control == 4) {
      OnEnter();
      return 1;
    }
    const int hall = HallOfIcon(control);
    if (hall >= 0 && code == kNotifyFocus) {
      OnFocus(hall);
      return 1;
    }
    if (hall >= 0 && code == 0) {
      // Sets the hall from the icon itself, so the right room opens even if no focus message came
      // first.
      room = static_cast<std::uint32_t>(hall);
      OnEnter();
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunCareerMap(GraphicsDevice* device, InputEventSource* source) {
  // The screen lives on the stack, so it and its control pointers last exactly as long as the
  // modal run.
  CareerMapScreen screen;
  screen.Build(device, source);
  return screen.RunModal();
}
