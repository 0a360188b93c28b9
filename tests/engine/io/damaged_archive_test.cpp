#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/io/archive_manager.h"
#include "engine/io/archive_member_stream.h"
#include "engine/io/archive_writer.h"
#include "tests/engine/io/ark_bytes.h"
#include "tests/platform/host_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct StreamDeleter {
  void operator()(ByteStream* s) const {
    s->Close();
    delete s;
  }
};
using Stream = std::unique_ptr<ByteStream, StreamDeleter>;

struct Damaged {
  const char* what;
  std::vector<unsigned char> bytes;
};

// Archives whose directory cannot be trusted. Each would make a reader that
// believes it run outside the file or its own buffers.
std::vector<Damaged> DamagedArchives() {
  const std::uint32_t one = 4 + 264;
  std::vector<Damaged> list = {
      {"empty file", {}},
      {"count cut short", {1, 0}},
      {"count larger than the file holds", RawArchive(2, {{"m", one, 4}}, "data")},
      {"count whose directory size wraps 32 bits", RawArchive(16268816u, {{"m", one, 4}}, "data")},
      {"count of all ones", RawArchive(0xFFFFFFFFu, {{"m", one, 4}}, "data")},
      {"directory cut short", RawArchive(1, {{"m", one, 0}}, "")},
      {"name without a terminator", RawArchive(1, {{std::string(256, 'm'), one, 4}}, "data")},
      {"member past the end", RawArchive(1, {{"m", one, 5}}, "data")},
      {"offset past the end", RawArchive(1, {{"m", one + 100, 0}}, "data")},
      {"offset and size wrapping 32 bits", RawArchive(1, {{"m", 0xFFFFFFF0u, 0x20}}, "data")},
      {"second entry bad", RawArchive(2, {{"m", 2 * 264 + 4, 4}, {"n", 0, 0xFFFFFFFFu}}, "data")},
  };
  list[5].bytes.resize(200);
  return list;
}

}  // namespace

// A damaged archive counts as a missing one: the loose file of the member's
// name, else nothing; it is not kept, and a repaired archive is found later.
TEST(DamagedArchives, AreTreatedAsMissing) {
  for (bool preload : {false, true}) {
    for (const Damaged& d : DamagedArchives()) {
      SCOPED_TRACE(std::string(d.what) + (preload ? " (preloaded)" : ""));
      ScratchFolders folders;
      folders.PutData("Rooms/Garage/Garage.ark", d.bytes);
      ArchiveManager manager(preload);
      manager.SetBaseFolder(ProgramFolder());

      EXPECT_EQ(manager.Open(u"m", u"Rooms\\Garage", u"Garage.ark", kStreamRead, 3), nullptr);
      folders.PutData("Rooms/Garage/M", "loose");
      Stream loose(manager.Open(u"m", u"Rooms\\Garage", u"Garage.ark", kStreamRead, 3));
      ASSERT_TRUE(loose);
      EXPECT_NE(static_cast<FileStream*>(loose.get())->Path()[0], 0);  // a loose file carries its path
      char buffer[8];
      EXPECT_EQ(std::string(buffer, loose->Read(buffer, 8)), "loose");
      EXPECT_EQ(manager.ArchiveCount(), 0u);

      std::vector<BYTE> good;
      std::string error;
      ASSERT_TRUE(BuildArchive({{"m", {'a', 'r', 'k'}}}, &good, &error));
      folders.PutData("Rooms/Garage/Garage.ark", good);
      Stream member(manager.Open(u"m", u"Rooms\\Garage", u"Garage.ark", kStreamRead, 3));
      ASSERT_TRUE(member);
      EXPECT_EQ(std::string(buffer, member->Read(buffer, 8)), "ark");
      EXPECT_EQ(manager.ArchiveCount(), 1u);
    }
  }
}

// The same damage, seen by the listing that the tools use.
TEST(DamagedArchives, ListingRefusesThem) {
  for (const Damaged& d : DamagedArchives()) {
    std::vector<ArchiveListing> listing;
    std::string error;
    EXPECT_FALSE(ReadArchiveListing(d.bytes.data(), d.bytes.size(), &listing, &error)) << d.what;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(listing.empty());
  }
}

// Entries may point anywhere inside the file, overlap, or be empty: such
// archives are sound and are read as their directory says.
TEST(DamagedArchives, OddButSoundDirectoriesStillWork) {
  ScratchFolders folders;
  std::vector<unsigned char> ark =
      RawArchive(3, {{"dir", 0, 4 + 3 * 264}, {"tail", 4 + 3 * 264 + 2, 2}, {"none", 4 + 3 * 264 + 4, 0}}, "abcd");
  folders.PutData("res.ark", ark);
  ArchiveManager manager;
  manager.SetBaseFolder(ProgramFolder());
  Stream dir(manager.Open(u"DIR", u"", u"res.ark", kStreamRead, 3));
  Stream tail(manager.Open(u"tail", u"", u"res.ark", kStreamRead, 3));
  Stream none(manager.Open(u"none", u"", u"res.ark", kStreamRead, 3));
  ASSERT_TRUE(dir && tail && none);
  std::vector<unsigned char> head(ark.size());
  EXPECT_EQ(dir->Read(head.data(), static_cast<DWORD>(head.size())), 4u + 3 * 264);
  head.resize(4 + 3 * 264);
  EXPECT_EQ(head, std::vector<unsigned char>(ark.begin(), ark.begin() + 4 + 3 * 264));
  char buffer[4];
  EXPECT_EQ(std::string(buffer, tail->Read(buffer, 4)), "cd");
  EXPECT_EQ(none->Read(buffer, 4), 0u);
}

// The fuzz entry point on the damaged archives and on many random mutations
// of a sound one; run under the sanitizers this catches any read outside a
// buffer.
TEST(DamagedArchives, FuzzEntryPointSurvivesGarbage) {
  for (const Damaged& d : DamagedArchives()) LLVMFuzzerTestOneInput(d.bytes.data(), d.bytes.size());

  std::vector<BYTE> sound;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"Garage.mp3", std::vector<BYTE>(300, 0x55)}, {"LOOSE.BIN", {1, 2, 3}}, {"x", {}}},
                           &sound, &error));
  std::mt19937 rng(2026);
  for (int i = 0; i < 1500; ++i) {
    std::vector<BYTE> m = sound;
    int kind = static_cast<int>(rng() % 4);
    if (kind == 0) {
      m.resize(rng() % (m.size() + 1));  // truncate anywhere
    } else if (kind == 1) {
      for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k) m[rng() % m.size()] = static_cast<BYTE>(rng());
    } else if (kind == 2) {
      // Overwrite a count, offset or size word with an extreme value.
      const std::size_t words[] = {0, 4 + 256, 4 + 260, 4 + 264 + 256, 4 + 264 + 260, 4 + 528 + 256, 4 + 528 + 260};
      const std::uint32_t values[] = {0, 1, 3, 4, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 16268816u,
                                      static_cast<std::uint32_t>(m.size()), static_cast<std::uint32_t>(rng())};
      std::size_t at = words[rng() % 7];
      PutLittle32(m, at, values[rng() % 10]);
    } else {
      std::fill(m.begin() + 4, m.begin() + 4 + 256, static_cast<BYTE>('A'));  // first name loses its terminator
    }
    LLVMFuzzerTestOneInput(m.data(), m.size());
  }
}
