/*
 * Runs FileStream against real files in scratch folders, checking the returned counts and
 * positions and then what is left on disk. The cases cover a stream that failed to open, reading
 * and seeking, writing with and without an existing file, and a path too long to store. The last
 * one replaces Seek to show which calls Size makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/file_stream.h"
#include "tests/platform/host_folders.h"

namespace {

std::u16string DataPath(const std::string& name) { return std::u16string(ProgramFolder()) + u"\\" + Wide(name); }

}  // namespace

TEST(FileStream, ClosedStreamDoesNothing) {
  ScratchFolders folders;
  FileStream s;
  EXPECT_FALSE(s.IsOpen());
  std::u16string path = DataPath("missing.dat");
  EXPECT_FALSE(s.Open(path.c_str(), kStreamRead, 0));
  EXPECT_EQ(std::u16string(s.Path()), path);  // kept whatever the outcome
  EXPECT_EQ(s.Handle(), INVALID_HANDLE_VALUE);
  char buffer[4];
  EXPECT_EQ(s.Read(buffer, 4), 0u);
  EXPECT_EQ(s.Write("abcd", 4), 0u);
  EXPECT_EQ(s.Seek(3, 0), 0u);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Tell(), 0u);
  s.Close();  // harmless
  EXPECT_FALSE(std::filesystem::exists(folders.Data() / "missing.dat"));  // bit 1 clear creates nothing
}

TEST(FileStream, ReadsSeeksAndSizesKeepTheirPosition) {
  ScratchFolders folders;
  folders.PutData("Data/Roster.bin", "abcdefghijklmnop");
  FileStream s;
  // The file was put as Data/Roster.bin, so this open also shows that case is ignored in folder
  // and file names.
  ASSERT_TRUE(s.Open(DataPath("data\\ROSTER.bin").c_str(), kStreamRead, 0));

  char buffer[8] = {};
  EXPECT_EQ(s.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(s.Position(), 5u);

  EXPECT_EQ(s.Size(), 16u);
  EXPECT_EQ(s.Tell(), 5u);  // Size leaves the file pointer where it was
  EXPECT_EQ(s.Position(), 5u);

  struct Step {
    LONG offset;
    DWORD origin;
    DWORD result;
  };
  // The steps run on one 16-byte file and build on each other, so their order matters: 2, then 2 +
  // 3 = 5, 16 - 4 = 12, 16 + 4 = 20 (past the end is allowed), and 20 - 20 = 0.
  const Step steps[] = {{2, 0, 2}, {3, 1, 5}, {-4, 2, 12}, {4, 2, 20}, {-20, 1, 0}};
  for (const Step& st : steps) {
    EXPECT_EQ(s.Seek(st.offset, st.origin), st.result) << st.offset << " from " << st.origin;
    EXPECT_EQ(s.Position(), st.result);
    EXPECT_EQ(s.Tell(), st.result);
  }
  s.Seek(5, 0);
  EXPECT_EQ(s.Seek(1, 9), 5u);  // an unknown origin leaves the stream where it is
  EXPECT_EQ(s.Tell(), 5u);

  // Reads stop at the end of the file; past it they return 0.
  s.Seek(-3, 2);
  // The position is 16 - 3 = 13, so a request for 8 bytes gets the 3 that remain.
  EXPECT_EQ(s.Read(buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), "nop");
  EXPECT_EQ(s.Read(buffer, 8), 0u);
  EXPECT_EQ(s.Write("x", 1), 0u);  // opened for reading only
  EXPECT_EQ(s.Position(), 16u);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.Size(), 0u);
}

TEST(FileStream, OpenAlwaysWritesInPlaceAndCreates) {
  ScratchFolders folders;
  folders.PutData("fmPrefs.dat", "OLDOLDOLDOLD");
  FileStream s;
  ASSERT_TRUE(s.Open(DataPath("FMPREFS.DAT").c_str(), kStreamWrite | kStreamOpenAlways, 0));
  // Writing starts at offset 0 and replaces 3 of the 12 old bytes; the other 9 must survive.
  EXPECT_EQ(s.Write("new", 3), 3u);
  EXPECT_EQ(s.Position(), 3u);
  s.Close();
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "fmPrefs.dat"), "newOLDOLDOLD");  // never truncated

  FileStream created;
  ASSERT_TRUE(created.Open(DataPath("fmCareers.dat").c_str(), kStreamWrite | kStreamOpenAlways, 0));
  EXPECT_EQ(created.Write("\x55\xAA", 2), 2u);
  created.Close();
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "fmCareers.dat"), "\x55\xAA");
}

TEST(FileStream, PathsBeyondTheRecordAreRefused) {
  ScratchFolders folders;
  std::string name(300, 'a');
  FileStream s;
  EXPECT_FALSE(s.Open(DataPath(name).c_str(), kStreamWrite | kStreamOpenAlways, 0));
  // The kept path is cut to 255 characters. The open must fail rather than create a file under the
  // shortened name, which the empty folder confirms.
  EXPECT_EQ(std::u16string(s.Path()).size(), 255u);
  EXPECT_TRUE(std::filesystem::is_empty(folders.Data()));
}

// Size measures through whatever Seek the stream has.
TEST(FileStream, SizeGoesThroughTheVirtualSeek) {
  // Records each call and passes it on, so Size still gets real positions to work with.
  struct CountingStream : FileStream {
    std::vector<std::pair<LONG, DWORD>> seeks;
    DWORD Seek(LONG offset, DWORD origin) override {
      seeks.emplace_back(offset, origin);
      return FileStream::Seek(offset, origin);
    }
  };
  ScratchFolders folders;
  folders.PutData("f", "0123456");
  CountingStream s;
  ASSERT_TRUE(s.Open(DataPath("f").c_str(), kStreamRead, 0));
  char c;
  s.Read(&c, 1);
  s.Read(&c, 1);
  EXPECT_EQ(s.Size(), 7u);
  // Size asks for the current position (2, after two one-byte reads), goes to the end for the
  // length, then returns to 2. Starting away from 0 tells a true restore from a plain rewind.
  std::vector<std::pair<LONG, DWORD>> expected = {{0, 1}, {0, 2}, {2, 0}};
  EXPECT_EQ(s.seeks, expected);
  s.Close();
}
