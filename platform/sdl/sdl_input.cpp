/*
 * Turns SDL events into the handset's window messages, one message per call. SdlNextInput takes
 * events off the queue until the translation accepts one, and drops the rest on the way. A focus
 * change needs two messages, so the second is parked and handed out by the next call before SDL is
 * asked again. Mouse input goes through the display's window-to-panel mapping, with the last
 * reported point and the stylus state kept between events.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/clock.h"
#include "platform/display_panel.h"
#include "platform/sdl/sdl_display.h"
#include "platform/window.h"

namespace {

int lastPanelX = 0, lastPanelY = 0;
bool stylusDown = false;
// The second message of a focus change (WM_ACTIVATE comes first).
MSG pendingSecond{};
bool haveSecond = false;

// x goes in the low 16 bits and y in the high ones: (20, 209) packs to 0x00D10014.
LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

// The panel point under the mouse; a point outside the view is held at its edge.
void PanelPointAt(int windowX, int windowY, int* px, int* py) {
  // A failed mapping leaves px and py unwritten, so the last reported point is repeated instead.
  if (SdlWindowToPanel(windowX, windowY, px, py)) return;
  *px = lastPanelX;
  *py = lastPanelY;
}

bool Translate(const SDL_Event& e, MSG* out) {
  *out = MSG{nullptr, WM_NULL, 0, 0, GetTickCount(), {0, 0}};
  switch (e.type) {
    case SDL_QUIT:
      out->message = WM_CLOSE;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        out->message = WM_CLOSE;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        const bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        out->message = WM_ACTIVATE;
        out->wParam = gained ? WA_ACTIVE : WA_INACTIVE;
        // The copy keeps the time stamp, so both messages of the pair carry the same one. One slot
        // is enough, because SdlNextInput empties it before it translates another event.
        pendingSecond = *out;
        pendingSecond.message = gained ? WM_SETFOCUS : WM_KILLFOCUS;
        pendingSecond.wParam = 0;
        haveSecond = true;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        out->message = WM_PAINT;
        return true;
      }
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return false;
      int sym = e.key.keysym.sym;
      // '*' and '#' typed with Shift on keyboards without keys of their own.
      if (e.key.keysym.mod & KMOD_SHIFT) {
        if (sym == SDLK_8) sym = SDLK_ASTERISK;
        if (sym == SDLK_3) sym = SDLK_HASH;
      }
      UINT vk = SdlKeyToVirtualKey(sym);
      if (vk == 0) return false;
      bool down = e.type == SDL_KEYDOWN;
      out->message = down ? WM_KEYDOWN : WM_KEYUP;
      out->wParam = vk;
      out->lParam = down ? 0x00000001 : static_cast<LPARAM>(0xC0000001u);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      int px = 0, py = 0;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A press beside the view is ignored and leaves stylusDown false, so its release is dropped
      // below too.
      if (down && !SdlWindowToPanel(e.button.x, e.button.y, &px, &py)) return false;
      // A release is accepted outside the view as well, at the last point; otherwise a drag that
      // ends there would leave the stylus down.
      if (!down) PanelPointAt(e.button.x, e.button.y, &px, &py);
      if (!down && !stylusDown) return false;
      stylusDown = down;
      lastPanelX = px;
      lastPanelY = py;
      out->message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      out->wParam = down ? MK_LBUTTON : 0;
      out->lParam = PackPoint(px, py);
      return true;
    }
    case SDL_MOUSEMOTION: {
      int px = 0, py = 0;
      PanelPointAt(e.motion.x, e.motion.y, &px, &py);
      lastPanelX = px;
      lastPanelY = py;
      out->message = WM_MOUSEMOVE;
      // Moves are reported with the button up too; wParam tells a drag from a hover.
      out->wParam = stylusDown ? MK_LBUTTON : 0;
      out->lParam = PackPoint(px, py);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

UINT SdlKeyToVirtualKey(int sdlKey) {
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<UINT>('0' + (sdlKey - SDLK_0));
  switch (sdlKey) {
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_F3: return VK_F3;
    case SDLK_F4: return VK_F4;
    case SDLK_HOME: return VK_LWIN;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    // The handset is held on its side to play: its joystick's Right points
    // down the landscape screen the window shows upright, its Up to the
    // screen's right. The arrow keys go the way the screen shows.
    case SDLK_DOWN: return VK_RIGHT;
    // This follows from the view's rotation: going right on the screen lowers the panel row (219 -
    // x), which is up on the panel, and going up lowers the panel column, which is left.
    case SDLK_RIGHT: return VK_UP;
    case SDLK_UP: return VK_LEFT;
    case SDLK_LEFT: return VK_DOWN;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
    case SDLK_F8: return VK_F8;
    case SDLK_HASH:
    case SDLK_F9: return VK_F9;
    default: return 0;
  }
}

bool SdlNextInput(MSG* out, int waitMs) {
  // Comes before the window check, so the second half of a focus change is delivered even if the
  // window was closed in between.
  if (haveSecond) {
    haveSecond = false;
    *out = pendingSecond;
    return true;
  }
  if (!SdlDisplayIsOpen()) {
    // Sleeping here keeps a caller that loops on this function from spinning while there is no
    // window.
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
    return false;
  }
  SDL_Event e;
  // A zero wait only looks at what is pending.
  if (waitMs <= 0 ? !SDL_PollEvent(&e) : !SDL_WaitEventTimeout(&e, waitMs)) return false;
  // The first event is already in e; later ones are only polled for. If none of them translates,
  // the call returns false, possibly well before waitMs has passed, and *out then holds WM_NULL.
  do {
    if (Translate(e, out)) return true;
  } while (SDL_PollEvent(&e));
  return false;
}
