/*
 * Exercises the Win32-style file calls against real host files, checking both the returned values
 * and what ends up on disk. Handset paths under the program or personal folder go through
 * MapHandsetPath to a host path, and handles opened on them are then read, written, moved and
 * closed. Each test builds its own ScratchFolders first, because that object points the two
 * handset roots at a new temporary directory and removes it at the end. The folder test clears
 * that setting so that the environment decides instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/platform/host_folders.h"

namespace {

const std::u16string kData = u"\\Program Files\\Feltmoor";
const std::u16string kHome = u"\\My Documents";

// Returns INVALID_HANDLE_VALUE when the open is refused; otherwise the caller must close the
// handle, since an open one can block later opens through its share mode.
HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Collects bytes from the current file pointer onward, so callers rewind first. The end of the
// file is a successful read of 0 bytes, which is why the count is tested as well as the result.
std::string ReadAll(HANDLE h) {
  std::string out;
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  return out;
}

}  // namespace

TEST(HandsetPaths, MapBackslashesCaseAndRepeatedSeparators) {
  ScratchFolders folders;
  folders.PutData("Rooms/Garage/Garage.ark", "ark");
  folders.PutData("UI/res.ark", "ui");
  std::filesystem::create_directories(folders.Home());
  const std::string data = folders.Data().string();
  const std::string home = folders.Home().string();

  struct Case {
    std::u16string path;
    std::string host;  // empty: names no file
  };
  const Case cases[] = {
      {kData + u"\\Rooms\\Garage\\Garage.ark", data + "/Rooms/Garage/Garage.ark"},
      {u"\\program files\\FELTMOOR\\rooms\\GARAGE\\garage.ARK", data + "/Rooms/Garage/Garage.ark"},
      {kData + u"\\\\ui\\\\\\RES.ark", data + "/UI/res.ark"},
      {kData + u"/UI/res.ark", data + "/UI/res.ark"},
      {kData + u"\\UI\\new.dat", data + "/UI/new.dat"},  // a new last component keeps its spelling
      {kHome + u"\\fmPrefs.dat", home + "/fmPrefs.dat"},
      {u"\\MY DOCUMENTS\\x", home + "/x"},
      {kData + u"\\Nowhere\\new.dat", ""},  // folders on the way must exist
      {kData + u"\\UI\\..\\..\\secret", ""},
      {kData + u"\\.\\UI\\res.ark", ""},
      {u"\\Windows\\x", ""},
      {u"relative\\x", ""},
      {kData, ""},
  };
  for (const Case& c : cases) {
    // Copying the char16_t units into a narrow string for the failure message works because the
    // paths in the table are plain ASCII.
    EXPECT_EQ(MapHandsetPath(c.path.c_str()), c.host) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(HandsetPaths, ExactSpellingWinsThenTheFirstInByteOrder) {
  ScratchFolders folders;
  folders.PutData("b/Name.txt", "upper");
  folders.PutData("b/name.txt", "lower");
  folders.PutData("b/NAME.TXT", "shout");
  const std::string dir = folders.Data().string() + "/b/";
  EXPECT_EQ(MapHandsetPath((kData + u"\\b\\name.txt").c_str()), dir + "name.txt");
  // No entry is spelled nAmE.txt, so all three match only without regard to case. Capitals sort
  // before small letters in byte order ('A' is 0x41, 'a' is 0x61), which puts NAME.TXT ahead of
  // Name.txt and name.txt.
  EXPECT_EQ(MapHandsetPath((kData + u"\\b\\nAmE.txt").c_str()), dir + "NAME.TXT");
}

TEST(HandsetFiles, DispositionsOpenCreateAndNeverTruncateUnlessAsked) {
  ScratchFolders folders;
  folders.PutData("save.dat", "0123456789");
  const std::u16string save = kData + u"\\SAVE.DAT";
  const std::u16string fresh = kData + u"\\fresh.dat";

  EXPECT_EQ(Open(fresh, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);

  // Open-always over a longer file writes in place and keeps its tail.
  HANDLE h = Open(save, GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &put, nullptr));
  EXPECT_EQ(put, 3u);
  // Starts at 99 so that the 0 checked below shows the refused read cleared the count itself.
  DWORD got = 99;
  char byte;
  EXPECT_FALSE(ReadFile(h, &byte, 1, &got, nullptr));  // no read access
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(h));
  // The first close ended the handle, so closing it again must report failure.
  EXPECT_FALSE(CloseHandle(h));
  // Only the first three of the ten bytes were replaced.
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "save.dat"), "abc3456789");

  // Open-always creates a missing file.
  h = Open(fresh, GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(std::filesystem::exists(folders.Data() / "fresh.dat"));

  // CREATE_NEW refuses a name that exists, and fresh.dat was made by the open just above.
  EXPECT_EQ(Open(fresh, GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  h = Open(save, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(std::filesystem::file_size(folders.Data() / "save.dat"), 0u);

  // A folder is not a file.
  std::filesystem::create_directories(folders.Data() / "Movies");
  // Share mode 3 is FILE_SHARE_READ | FILE_SHARE_WRITE. The name finds Movies despite its case, so
  // the refusal comes from its being a folder.
  EXPECT_EQ(Open(kData + u"\\movies", GENERIC_READ, 3, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

TEST(HandsetFiles, ReadWriteAndFilePointerFromEachOrigin) {
  ScratchFolders folders;
  folders.PutData("f.bin", "0123456789");
  HANDLE h = Open(kData + u"\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  struct Step {
    LONG distance;
    DWORD method;
    DWORD result;
    DWORD pointerAfter;
  };
  // The rows run on one handle and each starts where the last left the pointer: 0 to 4, +2 to 6,
  // -3 to 3, then 10 - 1 = 9 and 10 + 5 = 15 from the end of the ten-byte file. From 15, a move of
  // -16 would land on -1 and is refused. Method 7 is none of the three origins. Reordering rows
  // changes the expected values.
  const Step steps[] = {
      {4, FILE_BEGIN, 4, 4},       {2, FILE_CURRENT, 6, 6},  {-3, FILE_CURRENT, 3, 3}, {-1, FILE_END, 9, 9},
      {5, FILE_END, 15, 15},  // past the end is allowed
      {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, 15},  // before the start is refused and moves nothing
      {-16, FILE_CURRENT, INVALID_SET_FILE_POINTER, 15}, {0, 7, INVALID_SET_FILE_POINTER, 15},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(SetFilePointer(h, s.distance, nullptr, s.method), s.result) << s.distance << " from " << s.method;
    // Moving by 0 from the current position reads the pointer without changing it, so refused
    // moves can be checked too.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), s.pointerAfter);
  }

  // A 64-bit distance through the high word.
  LONG high = 0;
  // The high word supplies the upper 32 bits of the distance and receives those of the new
  // position, here 0 both ways.
  EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 0);

  char buffer[16] = {};
  DWORD got = 0;
  SetFilePointer(h, 7, nullptr, FILE_BEGIN);
  EXPECT_TRUE(ReadFile(h, buffer, 16, &got, nullptr));  // short at the end
  EXPECT_EQ(std::string(buffer, got), "789");
  // The pointer now stands at the end, where a read succeeds with 0 bytes instead of failing.
  EXPECT_TRUE(ReadFile(h, buffer, 16, &got, nullptr));
  EXPECT_EQ(got, 0u);

  // Writing past the end fills the gap with zeros.
  SetFilePointer(h, 12, nullptr, FILE_BEGIN);
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, "Z", 1, &put, nullptr));
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  // Ten old bytes, zeros at offsets 10 and 11, and Z at 12 make 13. The length is passed
  // explicitly because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(ReadAll(h), std::string("0123456789\0\0Z", 13));
  CloseHandle(h);

  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &got, nullptr));
  EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
}

TEST(HandsetFiles, ShareModesBetweenHandles) {
  ScratchFolders folders;
  folders.PutData("a.ark", "archive");
  const std::u16string path = kData + u"\\a.ark";
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  // Sharing is checked both ways: the first handle's share mode must allow the second's access,
  // and the second's share mode must allow the first's access. In the fifth row the first handle
  // shares reading only, so a writer is refused; in the seventh the newcomer shares reading only
  // while a writer is already open.
  const Case cases[] = {
      {GENERIC_READ, 3, GENERIC_READ, 3, true},
      {GENERIC_READ, 3, GENERIC_WRITE, 3, true},
      {GENERIC_READ, 0, GENERIC_READ, 3, false},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, 3, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, 3, false},
      {GENERIC_READ, 3, GENERIC_READ, 0, false},  // the second must share what the first uses
      {GENERIC_WRITE, 3, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_WRITE, 3, GENERIC_READ, 3, true},
  };
  for (const Case& c : cases) {
    HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
        << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    // Both handles are closed before the next row, or a leftover one would take part in its share
    // check.
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    CloseHandle(first);
  }
  // Once closed, the file is free again.
  HANDLE exclusive = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
  CloseHandle(exclusive);
}

TEST(HandsetFolders, EnvironmentAndPersonalFolderCreation) {
  ScratchFolders folders;
  // Empty strings drop the folders that ScratchFolders set, so the lookups below fall back to the
  // environment.
  SetHostFolders("", "");
  setenv("FELTMOOR_DATA", folders.Data().c_str(), 1);
  setenv("FELTMOOR_HOME", (folders.Home() / "deep" / "er").c_str(), 1);
  EXPECT_EQ(ProgramHostDirectory(), folders.Data().string());
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "deep" / "er"));
  // Asking for a directory creates nothing; this call makes the personal one, including the
  // missing level above it.
  EXPECT_TRUE(EnsurePersonalFolder());
  EXPECT_TRUE(std::filesystem::is_directory(folders.Home() / "deep" / "er"));
  // With FELTMOOR_HOME gone the personal folder comes from XDG_DATA_HOME, and once that is unset
  // too, from .local/share under HOME.
  unsetenv("FELTMOOR_HOME");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(PersonalHostDirectory(), "/xdg/feltmoor");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(PersonalHostDirectory(), "/home/player/.local/share/feltmoor");
  unsetenv("FELTMOOR_DATA");
}

TEST(HandsetFiles, RenameReplacesInOneStepAndDeleteRemoves) {
  ScratchFolders folders;
  ScratchFolders::Put(folders.Home() / "old.dat", "old contents, longer");
  ScratchFolders::Put(folders.Home() / "new.tmp", "new");
  const std::u16string oldPath = kHome + u"\\OLD.DAT";
  const std::u16string newPath = kHome + u"\\new.tmp";

  // Without the replace flag an existing target stays as it was.
  EXPECT_FALSE(MoveFileExW(newPath.c_str(), oldPath.c_str(), 0));
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "old.dat"), "old contents, longer");
  // With it, the target holds exactly the new bytes (no tail of the old file).
  EXPECT_TRUE(MoveFileExW(newPath.c_str(), oldPath.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "old.dat"), "new");
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "new.tmp"));
  // A missing source, or a target outside the two folders, fails.
  EXPECT_FALSE(MoveFileExW(newPath.c_str(), oldPath.c_str(), MOVEFILE_REPLACE_EXISTING));
  // The refused move leaves old.dat in place, and the steps below still need it.
  EXPECT_FALSE(MoveFileExW(oldPath.c_str(), u"\\Windows\\x.dat", MOVEFILE_REPLACE_EXISTING));

  HANDLE h = Open(oldPath, GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  EXPECT_FALSE(FlushFileBuffers(h));

  EXPECT_TRUE(DeleteFileW(oldPath.c_str()));
  // The file went with the first delete, and a missing file is a failure, not a success.
  EXPECT_FALSE(DeleteFileW(oldPath.c_str()));
  EXPECT_FALSE(DeleteFileW(kHome.c_str()));  // a folder is not a file
}
