#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/io/archive_manager.h"
#include "engine/io/archive_member_stream.h"
#include "engine/io/archive_writer.h"
#include "engine/io/memory_stream.h"
#include "tests/engine/io/ark_bytes.h"
#include "tests/platform/host_folders.h"

namespace {

// Streams from the manager are closed, then deleted, as the game does.
struct StreamDeleter {
  void operator()(ByteStream* s) const {
    s->Close();
    delete s;
  }
};
using Stream = std::unique_ptr<ByteStream, StreamDeleter>;

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

std::vector<unsigned char> MakeArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<ArchiveMemberSource> sources;
  for (const auto& [name, data] : members) sources.push_back({name, Bytes(data)});
  std::vector<BYTE> out;
  std::string error;
  EXPECT_TRUE(BuildArchive(sources, &out, &error)) << error;
  return out;
}

std::string ReadAll(ByteStream* s, DWORD chunk = 7) {
  std::string out;
  std::vector<char> buffer(chunk);
  for (;;) {
    DWORD n = s->Read(buffer.data(), chunk);
    if (n == 0) return out;
    out.append(buffer.data(), n);
  }
}

// A deterministic member body of the given length.
std::string Body(char seed, std::size_t length) {
  std::string s(length, 0);
  for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

class ArchiveManagerTest : public ::testing::TestWithParam<bool> {
 protected:
  ArchiveManagerTest() : manager(GetParam()) { manager.SetBaseFolder(ProgramFolder()); }

  Stream Open(const std::u16string& member, const std::u16string& folder, const std::u16string& archive,
              DWORD access = kStreamRead, DWORD share = 3) {
    return Stream(manager.Open(member.c_str(), folder.c_str(), archive.c_str(), access, share));
  }
  bool Preloaded() const { return GetParam(); }
  // Whether a stream is a member of an archive rather than a loose file
  // (only loose files carry the path they were opened with), and of the kind
  // the mode gives: a member read from the file moves the archive's file
  // pointer to where it stopped, one held in memory leaves it alone.
  bool IsMember(ByteStream* s) const {
    if (static_cast<FileStream*>(s)->Path()[0] != 0) return false;
    auto* member = static_cast<ArchiveMemberStream*>(s);
    if (member->Size() == 0) return true;
    DWORD before = member->Tell();
    char c;
    member->Seek(0, 0);
    member->Read(&c, 1);
    DWORD after = member->Tell();
    member->Seek(0, 0);
    return Preloaded() ? after == before : after == member->Offset() + 1;
  }

  ScratchFolders folders;
  ArchiveManager manager;
};

const std::string kMusic = Body('m', 1000);
const std::string kTable = Body('t', 333);

}  // namespace

TEST_P(ArchiveManagerTest, FoldersAndMembersMatchWithoutRegardToCase) {
  folders.PutData("Rooms/Garage/Garage.ark", MakeArchive({{"Table.fmo", kTable}, {"Garage.mp3", kMusic}}));
  struct Case {
    std::u16string member, folder, archive;
    std::string content;
  };
  const Case cases[] = {
      {u"Garage.mp3", u"Rooms\\Garage", u"Garage.ark", kMusic},
      {u"garage.MP3", u"rooms\\GARAGE", u"GARAGE.ark", kMusic},
      {u"TABLE.FMO", u"ROOMS\\garage", u"garage.ARK", kTable},
  };
  for (const Case& c : cases) {
    Stream s = Open(c.member, c.folder, c.archive);
    ASSERT_TRUE(s);
    EXPECT_TRUE(IsMember(s.get()));
    EXPECT_EQ(s->Size(), c.content.size());
    EXPECT_EQ(ReadAll(s.get()), c.content);
  }
  EXPECT_EQ(manager.ArchiveCount(), 1u);  // one open archive for every spelling
}

TEST_P(ArchiveManagerTest, DuplicateNamesFindTheFirstEntry) {
  std::string tail = "firstsecond";
  folders.PutData("res.ark", RawArchive(2, {{"Dup.tga", 4 + 2 * 264, 5}, {"DUP.TGA", 4 + 2 * 264 + 5, 6}}, tail));
  Stream s = Open(u"dup.tga", u"", u"res.ark");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadAll(s.get()), "first");
}

TEST_P(ArchiveManagerTest, MembersOfOneArchiveReadAlternately) {
  folders.PutData("UI/res.ark", MakeArchive({{"a", Body('a', 500)}, {"b", Body('b', 420)}}));
  Stream a = Open(u"a", u"UI", u"res.ark");
  Stream b = Open(u"b", u"UI", u"res.ark");
  ASSERT_TRUE(a && b);
  std::string gotA, gotB;
  char buffer[13];
  for (int i = 0; i < 60; ++i) {
    DWORD n = a->Read(buffer, 13);
    gotA.append(buffer, n);
    n = b->Read(buffer, 11);
    gotB.append(buffer, n);
  }
  EXPECT_EQ(gotA, Body('a', 500));
  EXPECT_EQ(gotB, Body('b', 420));
}

TEST_P(ArchiveManagerTest, MemberReadsStopAtTheMembersEndAndSeeksAreNotClamped) {
  folders.PutData("res.ark", MakeArchive({{"before", "BBBB"}, {"m", "0123456789"}, {"after", "AAAA"}}));
  Stream s = Open(u"m", u"", u"res.ark");
  ASSERT_TRUE(s);
  auto* member = static_cast<ArchiveMemberStream*>(s.get());
  char buffer[16] = {};

  EXPECT_EQ(s->Seek(7, 0), 7u);
  EXPECT_EQ(s->Read(buffer, 8), 3u);  // only what is left
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(s->Read(buffer, 8), 0u);

  struct Step {
    LONG offset;
    DWORD origin;
    DWORD position;
    std::string read;  // what a read of 4 then gives
  };
  const Step steps[] = {
      {0, 2, 10, ""},           // the member's end
      {-4, 2, 6, "6789"},
      {-6, 1, 4, "4567"},       // from the member's end, where the read above stopped
      {3, 0, 3, "3456"},
      {2, 2, 12, ""},           // past the end: allowed, reads nothing (the next member is not read)
      {-2, 0, 0xFFFFFFFEu, ""}, // before the start, inside the file: nothing from the member before
      {0, 1, 0xFFFFFFFEu, ""},
      {0, 0, 0, "0123"},
  };
  for (const Step& st : steps) {
    EXPECT_EQ(s->Seek(st.offset, st.origin), st.position) << st.offset << " from " << st.origin;
    EXPECT_EQ(member->MemberPosition(), st.position);
    DWORD n = s->Read(buffer, 4);
    EXPECT_EQ(std::string(buffer, n), st.read) << st.offset << " from " << st.origin;
  }
  EXPECT_EQ(s->Size(), 10u);
}

TEST_P(ArchiveManagerTest, SeekBeforeTheArchiveStartGivesTheRefusedResult) {
  std::vector<unsigned char> ark = MakeArchive({{"m", "0123456789"}});
  folders.PutData("res.ark", ark);
  Stream s = Open(u"m", u"", u"res.ark");
  ASSERT_TRUE(s);
  DWORD start = static_cast<ArchiveMemberStream*>(s.get())->Offset();
  // A target before the file's first byte is refused by the system; the
  // member position becomes that refusal minus the member's start.
  EXPECT_EQ(s->Seek(-static_cast<LONG>(start) - 1, 0), 0xFFFFFFFFu - start);
  char c;
  EXPECT_EQ(s->Read(&c, 1), 0u);
  EXPECT_EQ(s->Seek(1, 0), 1u);
  EXPECT_EQ(s->Read(&c, 1), 1u);
  EXPECT_EQ(c, '1');
}

TEST_P(ArchiveManagerTest, MembersAreNeverWrittenWhateverTheCallerAsked) {
  std::vector<unsigned char> ark = MakeArchive({{"m", "0123456789"}});
  folders.PutData("res.ark", ark);
  Stream s = Open(u"m", u"", u"res.ark", kStreamRead | kStreamWrite | kStreamOpenAlways, 0);
  ASSERT_TRUE(s);
  char c;
  s->Read(&c, 1);
  EXPECT_EQ(s->Write("XYZ", 3), 0u);
  EXPECT_EQ(static_cast<ArchiveMemberStream*>(s.get())->MemberPosition(), 1u);
  EXPECT_EQ(s->Read(&c, 1), 1u);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "res.ark"), std::string(ark.begin(), ark.end()));
}

TEST_P(ArchiveManagerTest, ArchivesAreOpenedForReadingWithReadAndWriteSharing) {
  folders.PutData("res.ark", MakeArchive({{"m", "0123456789"}}));
  // The caller asks for exclusive access; the archive is opened shared anyway.
  Stream s = Open(u"m", u"", u"res.ark", kStreamRead, 0);
  ASSERT_TRUE(s);
  const std::u16string path = std::u16string(ProgramFolder()) + u"\\\\res.ark";
  FileStream writer;
  EXPECT_TRUE(writer.Open(path.c_str(), kStreamWrite, 3));  // would fail against share 0
  writer.Close();
  FileStream exclusive;
  EXPECT_FALSE(exclusive.Open(path.c_str(), kStreamRead, 0));  // the archive is open for reading
}

TEST_P(ArchiveManagerTest, MissingArchiveFallsBackToTheLooseFileAndIsRetried) {
  EXPECT_FALSE(Open(u"Garage.mp3", u"Rooms\\Garage", u"Garage.ark"));

  folders.PutData("Rooms/Garage/garage.MP3", "loose music");
  Stream loose = Open(u"Garage.mp3", u"Rooms\\Garage", u"Garage.ark");
  ASSERT_TRUE(loose);
  EXPECT_FALSE(IsMember(loose.get()));
  EXPECT_EQ(ReadAll(loose.get()), "loose music");
  EXPECT_EQ(manager.ArchiveCount(), 0u);

  // The archive appears later: the next call opens it, and the member wins
  // over the loose file of the same name.
  folders.PutData("Rooms/Garage/Garage.ark", MakeArchive({{"Garage.mp3", kMusic}}));
  Stream member = Open(u"GARAGE.mp3", u"Rooms\\Garage", u"Garage.ark");
  ASSERT_TRUE(member);
  EXPECT_TRUE(IsMember(member.get()));
  EXPECT_EQ(ReadAll(member.get()), kMusic);
  EXPECT_EQ(manager.ArchiveCount(), 1u);
}

TEST_P(ArchiveManagerTest, MissingMemberFallsBackToTheLooseFileWithTheCallersAccess) {
  folders.PutData("UI/res.ark", MakeArchive({{"Cornerstone10.fnt", "font"}}));
  folders.PutData("UI/Extra.tga", "loose picture");
  folders.PutData("Top.tga", "top level");

  Stream s = Open(u"extra.TGA", u"UI", u"res.ark");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadAll(s.get()), "loose picture");
  // An empty folder looks beside the base folder's archive.
  folders.PutData("res.ark", MakeArchive({}));
  Stream top = Open(u"top.tga", u"", u"res.ark");
  ASSERT_TRUE(top);
  EXPECT_EQ(ReadAll(top.get()), "top level");
  EXPECT_FALSE(Open(u"none.tga", u"UI", u"res.ark"));
  EXPECT_EQ(manager.ArchiveCount(), 2u);

  // The loose file gets exactly what the caller asked for: here, open-always writing.
  Stream created = Open(u"new.dat", u"UI", u"res.ark", kStreamWrite | kStreamOpenAlways, 0);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->Write("saved", 5), 5u);
  created.reset();
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "UI" / "new.dat"), "saved");
}

TEST_P(ArchiveManagerTest, EmptyArchiveOpensAndEveryLookupFallsBack) {
  folders.PutData("Rooms/Pit/Pit.ark", MakeArchive({}));
  folders.PutData("Rooms/Pit/Wall1.tga", "wall");
  EXPECT_FALSE(Open(u"Table.fmo", u"Rooms\\Pit", u"Pit.ark"));
  Stream s = Open(u"wall1.tga", u"Rooms\\Pit", u"Pit.ark");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadAll(s.get()), "wall");
  EXPECT_EQ(manager.ArchiveCount(), 1u);
}

TEST_P(ArchiveManagerTest, OverlongNamesFindNothingAndWriteNothing) {
  folders.PutData("res.ark", MakeArchive({{std::string(255, 'n'), "longest"}}));
  Stream longest = Open(std::u16string(255, u'N'), u"", u"res.ark");
  ASSERT_TRUE(longest);
  EXPECT_EQ(ReadAll(longest.get()), "longest");
  EXPECT_FALSE(Open(std::u16string(256, u'n'), u"", u"res.ark"));
  EXPECT_FALSE(Open(std::u16string(600, u'n'), u"", u"res.ark"));
  EXPECT_FALSE(Open(u"x", std::u16string(300, u'f'), u"res.ark"));
  // An archive path too long to form counts as a missing archive.
  EXPECT_FALSE(Open(u"x", u"", std::u16string(300, u'a')));
  folders.PutData("x", "loose x");
  Stream loose = Open(u"x", u"", std::u16string(300, u'a'));
  ASSERT_TRUE(loose);
  EXPECT_EQ(ReadAll(loose.get()), "loose x");

  // A base folder too long for its record names nothing rather than a folder cut short.
  manager.SetBaseFolder((std::u16string(ProgramFolder()) + u"\\" + std::u16string(240, u'd')).c_str());
  EXPECT_EQ(manager.BaseFolder()[0], 0);
  EXPECT_FALSE(Open(u"x", u"", u"res.ark"));
}

TEST_P(ArchiveManagerTest, ManyArchivesStayOpenAndSeparate) {
  const char* halls[] = {"Garage", "HawgPen", "PitStop", "DeepPockets", "HardTimes", "BeachHouse"};
  for (const char* hall : halls) {
    std::string h = hall;
    folders.PutData("Rooms/" + h + "/" + h + ".ark", MakeArchive({{"Room.tga", "room of " + h}}));
  }
  for (int round = 0; round < 2; ++round) {
    for (const char* hall : halls) {
      std::u16string h = Wide(hall);
      Stream s = Open(u"room.tga", u"Rooms\\" + h, h + u".ark");
      ASSERT_TRUE(s);
      EXPECT_EQ(ReadAll(s.get()), std::string("room of ") + hall);
    }
  }
  EXPECT_EQ(manager.ArchiveCount(), 6u);
}

INSTANTIATE_TEST_SUITE_P(FileAndPreloaded, ArchiveManagerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preloaded" : "FromFile"; });

// The in-memory member and the file-backed member answer a random series of
// operations identically.
TEST(ArchiveMemberStreams, FileAndMemoryMembersAgree) {
  ScratchFolders folders;
  folders.PutData("res.ark", MakeArchive({{"pre", Body('p', 40)}, {"m", Body('m', 300)}, {"post", Body('q', 40)}}));
  ArchiveManager fromFile(false);
  ArchiveManager preloaded(true);
  fromFile.SetBaseFolder(ProgramFolder());
  preloaded.SetBaseFolder(ProgramFolder());
  Stream a(fromFile.Open(u"m", u"", u"res.ark", kStreamRead, 3));
  Stream b(preloaded.Open(u"m", u"", u"res.ark", kStreamRead, 3));
  ASSERT_TRUE(a && b);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> op(0, 3), distance(-700, 700), count(0, 120);
  for (int i = 0; i < 3000; ++i) {
    int o = op(rng);
    if (o <= 1) {
      DWORD n = static_cast<DWORD>(count(rng));
      std::vector<char> ba(n + 1, 1), bb(n + 1, 2);
      DWORD ra = a->Read(ba.data(), n), rb = b->Read(bb.data(), n);
      ASSERT_EQ(ra, rb) << "step " << i;
      ASSERT_EQ(std::string(ba.data(), ra), std::string(bb.data(), rb)) << "step " << i;
    } else {
      LONG d = distance(rng);
      DWORD origin = static_cast<DWORD>(rng() % 3);
      ASSERT_EQ(a->Seek(d, origin), b->Seek(d, origin)) << "step " << i;
    }
  }
  EXPECT_EQ(a->Write("x", 1), 0u);
  EXPECT_EQ(b->Write("x", 1), 0u);
}
