/*
 * Holds the process-wide backend choice in one atomic integer. The first query fills it from the
 * environment, and later queries return the stored value until a select call overwrites it.
 */
#include "platform/backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int DetectBackend() {
  const char* choice = std::getenv("FELTMOOR_BACKEND");
  if (choice && std::strcmp(choice, "headless") == 0) return static_cast<int>(PlatformBackend::Headless);
  if (choice && std::strcmp(choice, "sdl") == 0) return static_cast<int>(PlatformBackend::Sdl);
  if (choice && *choice) {
    std::fprintf(stderr, "feltmoor: unknown FELTMOOR_BACKEND '%s' (sdl or headless)\n", choice);
    std::exit(2);
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasDisplay = (display && *display) || (wayland && *wayland);
  return static_cast<int>(hasDisplay ? PlatformBackend::Sdl : PlatformBackend::Headless);
}

// -1 marks that nothing is chosen yet; the enum values start at 0.
std::atomic<int> selected{-1};

}  // namespace

PlatformBackend CurrentPlatformBackend() {
  int b = selected.load(std::memory_order_acquire);
  if (b < 0) {
    int detected = DetectBackend();
    // Stores only while the value is still -1, so if two threads detect at once the first store
    // wins and the reload gives both the same answer.
    selected.compare_exchange_strong(b, detected);
    b = selected.load(std::memory_order_acquire);
  }
  return static_cast<PlatformBackend>(b);
}

void SelectPlatformBackend(PlatformBackend backend) {
  selected.store(static_cast<int>(backend), std::memory_order_release);
}
