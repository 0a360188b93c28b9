/*
 * Exercises the wide and narrow string helpers on lengths, copies, comparisons and conversions
 * between char and 16-bit units. Small stack buffers are filled and then read back as std strings.
 * A bounded call reports failure by returning false, but what it leaves behind differs: the
 * bounded copy keeps the prefix that fits, while the bounded conversions leave an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/strings.h"

namespace {

// The tables check direction only, so a comparison may return a value of any magnitude.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(WideStrings, LengthCopyAndBoundedCopy) {
  EXPECT_EQ(WideLength(u""), 0u);
  EXPECT_EQ(WideLength(u"Rooms\\Garage"), 12u);

  WCHAR buffer[8];
  EXPECT_EQ(WideCopy(buffer, u"abc"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abc");

  struct Case {
    const char16_t* source;
    std::size_t capacity;
    bool fits;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"abcdefg", 8, true, u"abcdefg"},  // exactly fills, terminator included
      {u"abcdefgh", 8, false, u"abcdefg"},
      {u"", 1, true, u""},
      {u"x", 1, false, u""},
  };
  for (const Case& c : cases) {
    // Refilling removes the previous case's text and terminator, so each result must come from
    // this call.
    for (WCHAR& w : buffer) w = u'#';
    EXPECT_EQ(WideCopyBounded(buffer, c.capacity, c.source), c.fits);
    EXPECT_EQ(std::u16string(buffer), c.result);
  }
  // With no room even for a terminator the copy can only fail.
  EXPECT_FALSE(WideCopyBounded(buffer, 0, u"a"));
}

TEST(WideStrings, OrdinalAndCaseFreeCompare) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int ordinal;
    int noCase;
  };
  const Case cases[] = {
      {u"Rooms\\Garage", u"rooms\\GARAGE", -1, 0},
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"abc", u"ab", 1, 1},
      {u"[", u"a", -1, -1},   // '[' (0x5B) sits between 'Z' and 'a'; folding puts it before 'a'
      {u"[", u"A", 1, -1},
      {u"\xFFE9", u"\x00E9", 1, 1},  // only A-Z fold
      {u"\x00C9", u"\x00E9", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(WideCompare(c.a, c.b)), c.ordinal);
    EXPECT_EQ(Sign(WideCompareNoCase(c.a, c.b)), c.noCase);
  }
}

TEST(NarrowStrings, CaseFreeCompareStopsAtItsLimit) {
  EXPECT_EQ(NarrowCompareNoCase("Garage.mp3", "gARAGE.MP3", 256), 0);
  EXPECT_LT(NarrowCompareNoCase("a", "b", 256), 0);
  EXPECT_EQ(NarrowCompareNoCase("abcX", "ABCY", 3), 0);  // fields without a terminator end at the limit
  // 0xE9 is 233 unsigned but -23 as a signed char, which would sort before 'e' (101).
  EXPECT_GT(NarrowCompareNoCase("\xE9", "e", 256), 0);   // bytes compare unsigned
}

TEST(NarrowAndWiden, LowByteAndSignExtension) {
  // Every byte value round-trips through widening and narrowing; widening
  // sign-extends: 0x80..0xFF become 0xFF80..0xFFFF.
  char narrow[256];
  // Zero would end the string, so byte b sits at index b - 1, and 255 bytes plus the terminator
  // fill the array.
  for (int b = 1; b < 256; ++b) narrow[b - 1] = static_cast<char>(b);
  narrow[255] = 0;
  WCHAR wide[256];
  WidenString(wide, narrow);
  for (int b = 1; b < 256; ++b) {
    unsigned expected = b < 0x80 ? static_cast<unsigned>(b) : 0xFF00u | static_cast<unsigned>(b);
    ASSERT_EQ(static_cast<unsigned>(wide[b - 1]), expected) << "byte " << b;
  }
  EXPECT_EQ(wide[255], 0);
  char back[256];
  NarrowString(back, wide);
  EXPECT_EQ(std::string(back), std::string(narrow));

  // Narrowing keeps only the low byte of each unit.
  const WCHAR mixed[] = {0x0141, 0x20AC, u'a', 0xFFE9, 0};
  char low[5];
  NarrowString(low, mixed);
  // The literal is split because \xAC followed directly by a would be read as one longer hex
  // escape.
  EXPECT_EQ(std::string(low, 4), std::string("\x41\xAC" "a\xE9", 4));
}

TEST(NarrowAndWiden, BoundedFormsRefuseWhatDoesNotFit) {
  char narrow[4];
  EXPECT_TRUE(NarrowString(narrow, sizeof narrow, u"abc"));
  EXPECT_EQ(std::string(narrow), "abc");
  EXPECT_FALSE(NarrowString(narrow, sizeof narrow, u"abcd"));
  EXPECT_EQ(std::string(narrow), "");

  WCHAR wide[4];
  EXPECT_TRUE(WidenString(wide, 4, "ab\xFF"));
  EXPECT_EQ(wide[2], 0xFFFF);
  EXPECT_FALSE(WidenString(wide, 4, "abcd"));
  EXPECT_EQ(wide[0], 0);
}
