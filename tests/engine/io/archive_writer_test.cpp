/*
 * Builds archives in memory and checks them from both sides: the bytes must equal a hand-laid
 * RawArchive, and ReadArchiveListing must read back the same directory. A table of names then
 * settles which members BuildArchive accepts, with an error text set exactly when it refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/archive_writer.h"
#include "tests/engine/io/ark_bytes.h"

namespace {

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

}  // namespace

TEST(ArchiveWriter, LaysOutTheDirectoryThenTheMembersInOrder) {
  std::vector<BYTE> out;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"a.tga", Bytes("AAA")}, {"Garage.mp3", Bytes("")}, {"b", Bytes("BB")}}, &out, &error));
  // The same bytes as an archive built entry by entry.
  const std::uint32_t data = 4 + 3 * 264;
  // Data begins at 4 + 3 * 264 = 796. The empty member takes no bytes, so it shares offset 799
  // with "b".
  std::vector<unsigned char> expected =
      RawArchive(3, {{"a.tga", data, 3}, {"Garage.mp3", data + 3, 0}, {"b", data + 3, 2}}, "AAABB");
  EXPECT_EQ(out, expected);

  std::vector<ArchiveListing> listing;
  ASSERT_TRUE(ReadArchiveListing(out.data(), out.size(), &listing, &error));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[1].name, "Garage.mp3");
  EXPECT_EQ(listing[2].offset, data + 3);
  EXPECT_EQ(listing[2].size, 2u);

  ASSERT_TRUE(BuildArchive({}, &out, &error));
  EXPECT_EQ(out, std::vector<BYTE>(4, 0));
}

TEST(ArchiveWriter, RefusesNamesTheGameCouldNotFind) {
  struct Case {
    std::vector<ArchiveMemberSource> members;
    bool ok;
  };
  // The name field has 256 bytes, so 255 characters are the most that leave room for a terminator.
  // Names differing only in case count as duplicates.
  const Case cases[] = {
      {{{std::string(255, 'x'), {}}}, true},
      {{{std::string(256, 'x'), {}}}, false},
      {{{"", {}}}, false},
      {{{std::string("a\0b", 3), {}}}, false},
      {{{"Res.TGA", {}}, {"res.tga", {}}}, false},
      {{{"res1.tga", {}}, {"res2.tga", {}}}, true},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> out;
    std::string error;
    EXPECT_EQ(BuildArchive(c.members, &out, &error), c.ok) << error;
    EXPECT_EQ(error.empty(), c.ok);
  }
}
