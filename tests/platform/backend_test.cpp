// The backend choice from FELTMOOR_BACKEND: the two names, and anything else
// refused with one line and status 2. The choice is made once per process, so
// each case runs in a child of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"

namespace {

[[noreturn]] void ExitWithChoice(const char* value) {
  setenv("FELTMOOR_BACKEND", value, 1);
  std::exit(CurrentPlatformBackend() == PlatformBackend::Sdl ? 10 : 11);
}

TEST(PlatformBackend, NamesChooseTheBackend) {
  EXPECT_EXIT(ExitWithChoice("sdl"), testing::ExitedWithCode(10), "^$");
  EXPECT_EXIT(ExitWithChoice("headless"), testing::ExitedWithCode(11), "^$");
}

TEST(PlatformBackend, AnyOtherValueIsRefused) {
  for (const char* value : {"bogus", "SDL", "headless ", "gdi"}) {
    const std::string line = std::string("^feltmoor: unknown FELTMOOR_BACKEND '") + value + "' \\(sdl or headless\\)\n$";
    EXPECT_EXIT(ExitWithChoice(value), testing::ExitedWithCode(2), line) << value;
  }
}

}  // namespace
