#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/headless/wave_capture.h"
#include "platform/messages.h"


DWORD GetTickCount() {
  if (CurrentPlatformBackend() == PlatformBackend::Headless) return VirtualClockRead();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()));
}

void Sleep(DWORD milliseconds) {
  if (CurrentPlatformBackend() == PlatformBackend::Headless) {
    // Script steps due meanwhile happen at their times (a captured frame
    // shows the screen as it is during the sleep).
    DeliverScriptStepsUntil(VirtualClockNow() + milliseconds);
    HeadlessAudioRun();  // the wave output plays through the time slept
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
