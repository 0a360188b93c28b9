/*
 * Checks the exact text the run log writes, and that logging does nothing while no log is open.
 * The log and the clock are global, so the first test selects the headless backend, opens a file,
 * sets the time and closes the log before reading it back.
 */
#include "game/run_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RunLog, LinesCarryTheTimeWithoutMovingTheClock) {
  SelectPlatformBackend(PlatformBackend::Headless);
  std::string path = ::testing::TempDir() + "run_log_test_" + std::to_string(getpid()) + ".jsonl";
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  VirtualClockSet(1234);
  {
    JsonValue controls = JsonValue::Array();
    controls.Value(nullptr, JsonValue::Object().Int("id", 2).Str("kind", "button"));
    int rect[4] = {0, 0, 220, 176};
    // The wide name must come out as UTF-8 with the quotes and newline escaped. The last character
    // is a surrogate pair in UTF-16 and has to become one four-byte sequence.
    LogLine("screen").Int("id", 1000).WStr("name", u"Main \"Menu\"\n\u00e9\U0001F3B1")
        .Ints("rect", rect, 4).Value("controls", controls).Bool("visible", true);
  }
  EXPECT_EQ(VirtualClockNow(), 1234u);
  LogLine("quit");
  CloseRunLog();
  EXPECT_EQ(ReadAll(path),
            "{\"t\":1234,\"event\":\"screen\",\"id\":1000,"
            "\"name\":\"Main \\\"Menu\\\"\\n\xC3\xA9\xF0\x9F\x8E\xB1\",\"rect\":[0,0,220,176],"
            "\"controls\":[{\"id\":2,\"kind\":\"button\"}],\"visible\":true}\n"
            "{\"t\":1234,\"event\":\"quit\"}\n");
  std::remove(path.c_str());
}

TEST(RunLog, NothingIsWrittenWhileClosed) {
  CloseRunLog();
  EXPECT_FALSE(RunLogActive());
  LogLine("screen").Int("id", 1);  // must not crash or write anywhere
}

}  // namespace
