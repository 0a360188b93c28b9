// In-game overlay.
#include "scene/hud.h"

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_sheet.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/computer_turn.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/referee.h"

// Draws the in-game overlay in screen fractions, where 0x10000 stands for the full width or
// height, so the layout does not depend on the resolution. DrawHud is the entry point: it checks
// that a device exists, fills and frames the band, then draws the top bar, the banner and the
// prompt over it. The match, setup and mode globals are read afresh on every call, so no text is
// cached. Icons need LoadHudBallIcons to have run; without a sheet they are skipped and the text
// still appears.
SpriteSheet* hudBallIcons = nullptr;
GraphicsDevice* hudDevice = nullptr;

namespace {

GraphicsDevice* Device() { return hudDevice ? hudDevice : graphicsDevice; }

// One pixel as a screen fraction, rounded down: 65536 / 220 = 297 across and, in PixelY, 65536 /
// 176 = 372 down. The fallback sizes prevent a division by zero, but Device() itself must not be
// null here.
std::int32_t PixelX() { return 0x10000 / (Device()->longSide ? Device()->longSide : 220); }
std::int32_t PixelY() { return 0x10000 / (Device()->shortSide ? Device()->shortSide : 176); }

void Text(Font* font, std::int32_t x, std::int32_t y, const WCHAR* text, DWORD colour, DWORD second, DWORD shadow) {
  // A null text is a normal case: DrawHudPrompts passes on the null caption of an unknown mode and
  // relies on this test.
  if (!font || !text) return;
  Device()->DrawText(font, x, y, text, static_cast<std::int32_t>(WideLength(text)), colour, second, shadow, 0, 1, 0, 0,
                     nullptr, 0, 0);
}

// A roster name widened, bounded.
void Name(int side, WCHAR* out, std::size_t capacity) {
  const char* name = rosterDisplayName ? rosterDisplayName(side == 0 ? matchSetup.playerRow : matchSetup.opponentRow)
                                       : nullptr;
  if (!name) name = "";
  std::size_t i = 0;
  // Stops at 64 characters or one short of the capacity, so the terminator fits; the capacity must
  // be at least 1. The cast through unsigned char keeps bytes from 0x80 up from being
  // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (; name[i] && i + 1 < capacity && i < 64; ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
  out[i] = 0;
}

void DrawIcon(int ball) {
  if (hudBallIcons) hudBallIcons->DrawFrame(ball, 0, match.shooter == 0 ? 0 : 9);
}

}  // namespace

const WCHAR* ControlModeCaption(int mode) {
  // The position in the table is the mode number, so a caption inserted in the middle would shift
  // those after it.
  static const WCHAR* const kCaptions[13] = {u"Quit",      u"Reconfigure", u"Aim Mode", u"Shoot Mode",      u"Move View",
                                             u"Move Ball", u"Aim/Ball in Hand", u"Undo", u"Replay", u"New Game",
                                             u"Play",      u"Auto Line-Up", u"Remote"};
  return mode >= 0 && mode < 13 ? kCaptions[mode] : nullptr;
}

void DrawHudFrame(const Rect* b) {
  const std::int32_t px = PixelX(), py = PixelY();
  // The upper and lower bars take the full width; the side bars are shortened by one pixel at both
  // ends, so the corners are not filled twice.
  const Rect bars[4] = {{b->left, b->top, b->right, b->top + py},
                        {b->left, b->top + py, b->left + px, b->bottom - py},
                        {b->left, b->bottom - py, b->right, b->bottom},
                        {b->right - px, b->top + py, b->right, b->bottom - py}};
  for (const Rect& bar : bars) Device()->FillScreenRect(&bar, 5, 0xFFFF);
}

void DrawHud() {
  if (!Device()) return;
  // The band starts one pixel in and ends 22 pixels down: 0x160000 / 176 = 8192, an eighth of the
  // height.
  const Rect panel{PixelX(), PixelY(), 0x10000, 0x160000 / (Device()->shortSide ? Device()->shortSide : 176)};
  Device()->FillScreenRect(&panel, 5, 0);
  DrawHudFrame(&panel);
  DrawHudTopBar();
  DrawHudBanner();
  DrawHudPrompts();
}

void DrawHudTopBar() {
  DrawHudPlayerNames();
  DrawHudScores();
  DrawHudGroupIcon();
  DrawHudLowestBallIcon();
}

void DrawHudPlayerNames() {
  WCHAR name[72];
  Name(0, name, 72);
  Text(smallFont7, 4096, 546, name, match.shooter == 0 ? 0xDEE0 : 0xA514, 31, 0);
  if (playMode != 0) {
    Name(1, name, 72);
    Text(smallFont7, 4096, 4369, name, match.shooter == 1 ? 0xDEE0 : 0xA514, 31, 0);
  }
}

void DrawHudScores() {
  if (matchSetup.opponentKind == 0) return;
  const bool points = gameType == GameStraightPool || gameType == GameRotation;
  for (int side = 0; side < 2; ++side) {
    if (side == 1 && playMode == 0) break;
    WCHAR text[40];
    // Point games pair games won with the current score; the others pair them with the race
    // length, which is the same for both sides.
    if (points) FormatWide(text, 40, u"%d  -  %d", match.gamesWon[side], match.score[side]);
    else FormatWide(text, 40, u"%d - %d", match.gamesWon[side], match.raceLength);
    Text(smallFont7, 28672, side == 0 ? 546 : 4369, text, match.shooter == side ? 0xDEE0 : 0xA514, 31, 0);
  }
}

void DrawHudGroupIcon() {
  if (playMode == 0 || gameType == GameStraightPool) return;
  // The tally runs before the eight-ball test, so other games except straight pool get it too;
  // moving it below the test would change that.
  TallyPocketedBalls();
  if (gameType != GameEightBall || match.groupOwner == 0) return;
  // groupOwner counts sides from 1, with 0 for no owner yet, while shooter counts from 0. With
  // owner 1, shooter 0 gets icon 2 and shooter 1 gets icon 10.
  int icon = match.shooter + 1 == match.groupOwner ? 2 : 10;
  if (IsGroupCleared()) icon = 8;
  DrawIcon(icon);
}

void DrawHudLowestBallIcon() {
  if (playMode == 0 || gameType < GameNineBall || gameType > GameTenBall) return;
  // Balls in state 16 are passed over: if 1 and 2 are in it and 3 is not, icon 3 is drawn. If all
  // fifteen are, nothing is drawn.
  for (int n = 1; n < 16; ++n)
    if (tableBalls[n].state != 16) {
      DrawIcon(n);
      return;
    }
}

void HudMessage(WCHAR* out, std::size_t capacity) {
  out[0] = 0;
  if (match.verdict == 0) return;
  WCHAR name[72];
  const bool practice = playMode == 0;
  switch (match.reason) {
    case 0: FormatWide(out, capacity, u"Scratch"); break;
    case 1:
      // A single space is not an empty message, so in practice the banner still draws its box,
      // with no visible words in it.
      if (practice) FormatWide(out, capacity, u" ");
      else {
        Name(0, name, 72);
        FormatWide(out, capacity, u"%s Wins", name);
      }
      break;
    case 2:
    case 3:
      Name(0, name, 72);
      FormatWide(out, capacity, u"%s Loses", name);
      break;
    case 4:
      if (practice) FormatWide(out, capacity, u" ");
      else {
        Name(1, name, 72);
        FormatWide(out, capacity, u"%s Loses", name);
      }
      break;
    case 5:
      Name(0, name, 72);
      FormatWide(out, capacity, u"%s Resigns", name);
      break;
    case 6:
      if (practice) FormatWide(out, capacity, u" ");
      else {
        Name(1, name, 72);
        FormatWide(out, capacity, u"%s Resigns", name);
      }
      break;
    case 7: FormatWide(out, capacity, u"Low ball not hit first"); break;
    case 8: FormatWide(out, capacity, u"Rail not hit"); break;
    case 9: FormatWide(out, capacity, u"Illegal Break"); break;
    case 10: FormatWide(out, capacity, u"Own ball not hit first"); break;
    case 11: FormatWide(out, capacity, u"8-ball not hit first"); break;
    case 12: FormatWide(out, capacity, u"Ball not hit"); break;
    default: break;
  }
}

void DrawHudBanner() {
  WCHAR message[128];
  HudMessage(message, 128);
  if (!message[0] || !smallFont7) return;
  std::int32_t w = 0, h = 0;
  Device()->MeasureText(smallFont7, message, &w, &h);
  // Centres the text on 0x8000 and adds a margin of 833 on each side. A width of 20000 gives x0 =
  // 22768 and a box from 21935 to 43601.
  const std::int32_t x0 = 0x8000 - w / 2, y0 = 0x8000 - h / 2;
  const Rect box{x0 - 833, y0 - 833, x0 + w + 833, y0 + h + 833};
  Device()->FillScreenRect(&box, 5, 0);
  DrawHudFrame(&box);
  Text(smallFont7, x0, y0, message, 0xF800, 0, 0);
}

void DrawHudPrompts() {
  if (controlMode == 13) {
    if (candidatesLeft == 0 && batchLeft == 0) return;
    Text(smallFont6, 45056, 273, u"Thinking", 0xFFFF, 0, 0x39E7);
    // Counts are shown only while both are from 1 to 99, which keeps the text to seven characters
    // such as [12/40]; otherwise "Thinking" stands alone.
    if (candidatesLeft >= 1 && candidatesLeft < 100 && batchLeft >= 1 && batchLeft < 100) {
      WCHAR progress[24];
      FormatWide(progress, 24, u"[%d/%d]", candidatesLeft, batchLeft);
      Text(smallFont6, 45056, 3276, progress, 0xFFFF, 0, 0x39E7);
    }
    return;
  }
  Text(smallFont6, 45056, 273, ControlModeCaption(controlMode), 0xFFFF, 0, 0x39E7);
}

void LoadHudBallIcons() {
  // Dropping the old sheet first lets this be called again without leaking it.
  FreeHudBallIcons();
  hudBallIcons = new SpriteSheet;
  // Frames only on a sheet whose picture loaded: the turned frames are cut
  // from the picture's stored size.
  if (!hudBallIcons->LoadImage(Device(), u"Balls.tga", u"", u"res.ark")) return;
  // Frames are added row by row, so frame number = 4 * r + c and matches the ball number DrawIcon
  // passes: ball 9 is row 2, column 1, with its corner at (11, 22).
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const Rect frame{11 * c, 11 * r, 11 * c + 11, 11 * r + 11};
      hudBallIcons->AddFrame(&frame);
    }
}

void FreeHudBallIcons() {
  delete hudBallIcons;
  // The null makes DrawIcon skip its work and a second call harmless.
  hudBallIcons = nullptr;
}

void NotifyHudShown() {}
