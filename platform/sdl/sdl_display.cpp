/*
 * Shows the portrait panel image turned on its side in an SDL window, and maps mouse positions
 * back through the same turn. The window pointer doubles as the open flag, so a failed open
 * releases whatever it had created. Presenting rotates the pixels into a buffer, uploads that to
 * the texture and draws it. Whether SDL video has started is tracked apart from the window: it
 * outlasts closing and is shared with the screen saver switch.
 */
#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/display_panel.h"

namespace {

constexpr int kViewWidth = kPanelHeight;   // the logical screen's long side
constexpr int kViewHeight = kPanelWidth;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool videoStarted = false;
WORD view[kViewWidth * kViewHeight];

int WindowScale() {
  const char* s = std::getenv("FELTMOOR_SCALE");
  int scale = s ? std::atoi(s) : 3;
  // A value out of range gives 3, not the nearest bound: "9" opens at 3, and text that is no
  // number reads as 0 and gives 3 as well.
  return (scale >= 1 && scale <= 8) ? scale : 3;
}

}  // namespace

bool SdlDisplayIsOpen() { return window != nullptr; }

bool SdlDisplayOpen() {
  if (window) return true;
  if (!videoStarted) {
    // Without a display SDL would fall back to a driver that draws nowhere,
    // and a window nobody sees would run on. Only a driver asked for by name
    // (SDL_VIDEODRIVER) is used then.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(display && *display) && !(wayland && *wayland) && !(driver && *driver)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
  }
  int scale = WindowScale();
  window = SDL_CreateWindow("Feltmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kViewWidth * scale,
                            kViewHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window) return false;
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    // The window exists by now. Closing resets its pointer; otherwise the next open would report
    // success without a renderer.
    SdlDisplayClose();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer, kViewWidth, kViewHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  // SDL reads this hint when a texture is created, so it has to come before the next call.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kViewWidth,
                              kViewHeight);
  if (!texture) {
    SdlDisplayClose();
    return false;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

void SdlDisplayPresent(const WORD* panel) {
  if (!texture || !panel) return;
  // Upright view: view pixel (x, y) is panel column y, row 219 - x.
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      // View pixel (0, 0) reads panel[219 * 176 + 0], the first pixel of the panel's bottom row.
      view[y * kViewWidth + x] = panel[(kPanelHeight - 1 - x) * kPanelWidth + y];
    }
  }
  SDL_UpdateTexture(texture, nullptr, view, kViewWidth * 2);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

bool SdlDisplayPump() {
  SDL_Event event;
  bool open = window != nullptr;
  // Drains the same SDL queue that SdlNextInput reads, so an event taken here does not reach it.
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) open = false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) open = false;
  }
  return open;
}

void SdlDisplayClose() {
  // The texture goes first: destroying the renderer frees its textures, which would leave this
  // pointer stale.
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
}

bool SdlWindowToPanel(int windowX, int windowY, int* panelX, int* panelY) {
  if (!renderer) return false;
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer, windowX, windowY, &lx, &ly);
  int vx = static_cast<int>(lx), vy = static_cast<int>(ly);
  // The sign is tested on the floats because the cast cuts -0.5 to 0, which would pass as inside.
  // At scale 3 without borders, window point (30, 60) is view (10, 20) and panel (20, 209).
  if (lx < 0 || ly < 0 || vx >= kViewWidth || vy >= kViewHeight) return false;
  *panelX = vy;
  *panelY = kPanelHeight - 1 - vx;
  return true;
}

void SdlDisplayRaise() {
  if (window) SDL_RaiseWindow(window);
}

void SdlKeepScreenOn(bool on) {
  if (!videoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    videoStarted = true;
  }
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}
