/*
 * Checks FormatWide, a printf-style formatter that writes 16-bit text into a caller's buffer of a
 * stated capacity. Integer conversions are compared with std::snprintf over a grid of formats, and
 * the remaining conversions with literal results. The Format helper carries both groups and also
 * checks that the returned count equals the text length. The capacity test calls FormatWide
 * directly, because it expects -1 when the text does not fit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/wide_format.h"

namespace {

// Copies char by char, which suffices for the ASCII formats and digits used here.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

template <typename... Args>
std::u16string Format(const char16_t* format, Args... args) {
  WCHAR buffer[256];
  int n = FormatWide(buffer, 256, format, args...);
  EXPECT_GE(n, 0);
  EXPECT_EQ(static_cast<std::size_t>(n), std::u16string(buffer).size());
  // Returning the array builds the string up to its first zero unit, so results must fit in 255
  // units.
  return buffer;
}

}  // namespace

// The integer conversions agree with the host's narrow formatter, which has
// the same rules for them; every combination of flags, widths and values.
TEST(WideFormat, IntegersMatchTheNarrowFormatter) {
  // The grid makes 320 formats with 11 values each. It covers rules that interact: '-' overrides
  // '0', a precision switches zero padding off, and value 0 with precision .0 prints no digits.
  const char* flagSets[] = {"", "0", "-", "-0"};
  const char* widths[] = {"", "1", "3", "5", "12"};
  const char* precisions[] = {"", ".0", ".2", ".6"};
  const char conversions[] = {'d', 'u', 'x', 'X'};
  const int values[] = {0, 1, -1, 7, -42, 255, 1000, 65535, -65536, 2147483647, -2147483647 - 1};
  for (const char* flags : flagSets) {
    for (const char* width : widths) {
      for (const char* precision : precisions) {
        for (char conversion : conversions) {
          std::string format = std::string("[%") + flags + width + precision + conversion + "]";
          std::u16string wideFormat = Wide(format);
          for (int v : values) {
            char expected[128];
            // snprintf needs an unsigned argument for u, x and X, so -1 is compared as 4294967295
            // or ffffffff.
            if (conversion == 'd') {
              std::snprintf(expected, sizeof expected, format.c_str(), v);
            } else {
              std::snprintf(expected, sizeof expected, format.c_str(), static_cast<unsigned>(v));
            }
            ASSERT_EQ(Format(wideFormat.c_str(), v), Wide(expected)) << format << " with " << v;
          }
        }
      }
    }
  }
}

TEST(WideFormat, StringsCharactersAndTheGamesOwnFormats) {
  struct Case {
    std::u16string got;
    std::u16string want;
  };
  const WCHAR* null = nullptr;
  const Case cases[] = {
      {Format(u"%s\\%s\\%s", u"\\Program Files\\Feltmoor", u"Rooms\\Garage", u"Garage.ark"),
       u"\\Program Files\\Feltmoor\\Rooms\\Garage\\Garage.ark"},
      {Format(u"%s\\%s\\%s", u"\\base", u"", u"res.ark"), u"\\base\\\\res.ark"},
      {Format(u"%s\\%s.usr", u"\\My Documents", u"QPSave.usr"), u"\\My Documents\\QPSave.usr.usr"},
      {Format(u"$%d,%03d,%03d", 1, 5, 42), u"$1,005,042"},
      {Format(u"Wall%d.tga", 3), u"Wall3.tga"},
      {Format(u"%s\t%s", u"a", u"b"), u"a\tb"},
      {Format(u"[%S]", "narrow"), u"[narrow]"},
      {Format(u"[%hs|%ls]", "n", u"w"), u"[n|w]"},
      {Format(u"[%5s|%-5s|%.2s]", u"ab", u"ab", u"abcd"), u"[   ab|ab   |ab]"},
      {Format(u"[%4S]", "\xE9"), std::u16string(u"[   ") + char16_t(0xE9) + u"]"},
      {Format(u"[%c%c%C]", u'x', 0x263A, 'y'), u"[x\u263Ay]"},
      {Format(u"[%3c|%-3c]", u'x', u'y'), u"[  x|y  ]"},
      {Format(u"[%s]", null), u"[(null)]"},
      {Format(u"[%*d|%-*d]", 4, 7, 4, 7), u"[   7|7   ]"},
      {Format(u"100%%"), u"100%"},
      {Format(u"[%q]"), u"[q]"},
      {Format(u"%ld %lu", static_cast<LONG>(-3), static_cast<DWORD>(3)), u"-3 3"},  // long is 32-bit on the handset
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(WideFormat, NeverWritesPastItsCapacity) {
  WCHAR buffer[12];
  for (WCHAR& w : buffer) w = u'#';
  // Room for 7 units and the terminator; the rest of the buffer is untouched.
  EXPECT_EQ(FormatWide(buffer, 8, u"%s-%d", u"abcdef", 12345), -1);
  // The seventh and last free unit holds '-', so no digit of 12345 is written, yet the terminator
  // still is.
  EXPECT_EQ(std::u16string(buffer), u"abcdef-");
  for (int i = 8; i < 12; ++i) EXPECT_EQ(buffer[i], u'#');

  EXPECT_EQ(FormatWide(buffer, 8, u"%s", u"abcdefg"), 7);  // exactly fits
  EXPECT_EQ(FormatWide(buffer, 1, u"x"), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(FormatWide(buffer, 0, u"x"), -1);
  EXPECT_EQ(FormatWide(buffer, 12, u"%"), 0);  // a lone percent sign at the end prints nothing
}
