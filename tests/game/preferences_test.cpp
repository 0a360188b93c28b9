/*
 * Checks how loading and saving the preferences treat the file on disk, using scratch copies of
 * the personal and program folders. Each test puts a file in place or leaves it out, loads or sets
 * defaults, then compares the globals and the saved bytes with an expected image. DefaultFile
 * builds that image, Saved reads the personal copy and Live lays the two globals out as the file
 * does. Because preferences, keyBindings and dataFolder are global, the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/data_folder.h"
#include "game/preferences.h"
#include "platform/gapi_input.h"
#include "platform/strings.h"
#include "tests/platform/host_folders.h"

namespace {

// The file a fresh run writes, built from the table of defaults byte by byte.
std::string DefaultFile() {
  // Starting from zeros means every offset not put below is also expected to be zero.
  std::string f(kPreferencesFileBytes, '\0');
  auto put = [&](int offset, int value) { f[offset] = static_cast<char>(value); };
  put(0, 0xAB);
  put(1, 0x55);
  const int bytes[][2] = {{2, 128}, {4, 50}, {5, 5}, {6, 2}, {10, 7}, {11, 1}, {12, 5}, {15, 1}, {16, 5},
                          {17, 1}, {19, 1}, {22, 1}, {23, 2}, {24, 3}, {26, 50}, {28, 1}, {29, 1}};
  for (const auto& b : bytes) put(b[0], b[1]);
  // These codes are asked for at run time, so the image follows whatever keys the platform layer
  // reports. Each is masked because a binding takes one byte.
  const GXKeyList keys = GXGetDefaultKeys(GX_NORMALKEYS);
  const int bindings[30] = {0x73, 0x5B, 0x01, 0x72, 0x00, keys.vkStart & 0xFF, 0x30, 0x30,
                            keys.vkUp & 0xFF, keys.vkDown & 0xFF, keys.vkLeft & 0xFF, keys.vkRight & 0xFF,
                            0x32, 0x31, 0x02, 0x1B, 0x71, 0x03, 0x37, 0x34, 0x35, 0x36, 0x38, 0x39,
                            0x00, 0x00, 0x33, 0x04, 0x78, 0x77};
  // Binding i lies at offset 108 + i, so the 30 of them fill offsets 108 to 137.
  for (int i = 0; i < 30; ++i) put(108 + i, bindings[i]);
  return f;
}

class PreferencesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WideCopy(dataFolder, PersonalFolder());
    // Both globals are zeroed because loading leaves binding entries 24 and 25 as they were. A
    // value left by an earlier test would otherwise show up in Live and in the saved file.
    std::memset(&preferences, 0, sizeof preferences);
    std::memset(&keyBindings, 0, sizeof keyBindings);
  }
  void TearDown() override { dataFolder[0] = 0; }
  std::string Saved() const { return ScratchFolders::Get(folders.Home() / "fmPrefs.dat"); }
  std::string Live() const {
    // The four zero bytes stand for the gap before the bindings. As those start at offset 108, a
    // match with DefaultFile needs preferences to take up 104 bytes.
    return std::string(reinterpret_cast<const char*>(&preferences), sizeof preferences) +
           std::string(4, '\0') + std::string(reinterpret_cast<const char*>(&keyBindings), sizeof keyBindings);
  }
  ScratchFolders folders;
};

TEST_F(PreferencesFile, MissingEverywhereGivesDefaultsWrittenToThePersonalFolder) {
  LoadPreferences();
  EXPECT_TRUE(GXInputOpen());
  EXPECT_EQ(defaultKeyList.vkC, 0x72);
  EXPECT_EQ(defaultKeyList.vkUp, GXGetDefaultKeys(GX_NORMALKEYS).vkUp);
  EXPECT_EQ(Saved(), DefaultFile());
  EXPECT_EQ(Live(), DefaultFile());
}

TEST_F(PreferencesFile, ProgramFolderCopyIsReadAndSavesGoToThePersonalFolder) {
  std::string file = DefaultFile();
  file[10] = 3;    // volume
  file[18] = 1;    // standard distance
  file[108] = 0x41;
  // The personal folder is empty here, so the load has to fall back to the program folder. The
  // upper-case name also requires a lookup that ignores case on a host whose file names are case
  // sensitive.
  ScratchFolders::Put(folders.Data() / "FMPREFS.DAT", file);
  LoadPreferences();
  EXPECT_EQ(preferences.soundVolume, 3);
  EXPECT_EQ(preferences.userView, 1);
  EXPECT_EQ(keyBindings.key[KeyAimMode], 0x41);
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "fmPrefs.dat"));  // a good file is not rewritten
  SavePreferences();
  EXPECT_EQ(Saved(), file);
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "FMPREFS.DAT"), file);
}

TEST_F(PreferencesFile, PersonalCopyWinsAndTheMusicByteAlwaysReadsBackOff) {
  std::string personal = DefaultFile();
  personal[9] = 1;
  personal[13] = 2;
  personal[36] = 1;  // GDI
  std::string program = DefaultFile();
  // Byte 13 is 2 in one copy and 4 in the other, so careerIndex tells which file was read.
  program[13] = 4;
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", personal);
  ScratchFolders::Put(folders.Data() / "fmPrefs.dat", program);
  LoadPreferences();
  EXPECT_EQ(preferences.musicOn, 0);
  EXPECT_EQ(preferences.careerIndex, 2);
  EXPECT_EQ(preferences.renderMode, 1u);
  SavePreferences();
  // The stored 1 was loaded as 0, so the save writes 0 there while the other personal bytes come
  // back unchanged.
  personal[9] = 0;
  EXPECT_EQ(Saved(), personal);
}

TEST_F(PreferencesFile, WrongMarkerGivesDefaultsAndAnImmediateSave) {
  std::string file = DefaultFile();
  // Both marker values are present but swapped, so the order counts as well as the values.
  file[0] = 0x55;
  file[1] = 0xAB;
  file[10] = 2;
  for (int i = 0; i < 30; ++i) file[108 + i] = 0x61;
  for (int i = 40; i < 104; ++i) file[i] = 0x7F;  // unlisted bytes do not survive either
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", file);
  LoadPreferences();
  // Entries 24 and 25 are expected to be 0 here because SetUp cleared them, and the 0x61 in the
  // rejected file must not reach them.
  EXPECT_EQ(Live(), DefaultFile());
  EXPECT_EQ(Saved(), DefaultFile());
}

TEST_F(PreferencesFile, FilesCutShortKeepWhatTheyHoldOverTheDefaults) {
  // 108 bytes: the stored preferences, the default bindings.
  std::string file = DefaultFile();
  file[12] = 9;
  file[19] = 0;
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", file.substr(0, 108));
  keyBindings.key[KeyTrackLinesLabel24] = 0x55;  // entries 24 and 25 keep what they held
  LoadPreferences();
  EXPECT_EQ(preferences.strokeFactor, 9);
  EXPECT_EQ(preferences.adversaryView, 0);
  std::string bindings = DefaultFile().substr(108);
  bindings[24] = 0x55;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&keyBindings), 30), bindings);
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "fmPrefs.dat").size(), 108u);  // not rewritten

  // 20 bytes: the bytes present, every later field at its default.
  std::string shortFile = DefaultFile().substr(0, 20);
  shortFile[12] = 8;
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", shortFile);
  // Clears the 9 and 0 loaded above. The short file ends at offset 19, so adversaryView still
  // comes from its last byte, while the 50 at offset 26 can only come from the defaults.
  std::memset(&preferences, 0, sizeof preferences);
  LoadPreferences();
  EXPECT_EQ(preferences.strokeFactor, 8);
  EXPECT_EQ(preferences.adversaryView, 1);
  EXPECT_EQ(preferences.unused26, 50);
  EXPECT_EQ(preferences.quickPlayHeld, 0);

  // Fewer than two bytes cannot hold the marker: defaults, saved at once.
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", std::string(1, '\xAB'));
  // Removes the 0x55 planted earlier. Loading would keep it, and the save would then differ from
  // DefaultFile at offset 132.
  keyBindings.key[KeyTrackLinesLabel24] = 0;
  LoadPreferences();
  EXPECT_EQ(Saved(), DefaultFile());
}

TEST_F(PreferencesFile, OutOfRangeBytesAreHeldToTheirRanges) {
  std::string file = DefaultFile();
  file[10] = static_cast<char>(200);  // would overflow the channel volume
  file[14] = 9;                      // no such hall
  file[20] = 77;
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", file);
  LoadPreferences();
  // Volume and highest hall are brought down to their upper limits, 200 to 10 and 77 to 5, but an
  // unknown map hall goes back to 0, not to the nearest hall.
  EXPECT_EQ(preferences.soundVolume, 10);
  EXPECT_EQ(preferences.mapHall, 0);
  EXPECT_EQ(preferences.highestHall, 5);
}

TEST_F(PreferencesFile, SaveReplacesALongerFileWholeAndFailsSilently) {
  ScratchFolders::Put(folders.Home() / "fmPrefs.dat", std::string(500, 'x'));
  SetDefaultPreferences();
  SavePreferences();
  // Only the first 108 bytes are held to the defaults. The bindings are compared with what
  // keyBindings holds, so this test does not rely on SetDefaultPreferences filling them.
  EXPECT_EQ(Saved(), DefaultFile().substr(0, 108) + Live().substr(108));
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "fmPrefs.dat.new"));

  // A save that cannot be written whole (here: its temporary file cannot be
  // made) leaves the old file as it was.
  const std::string before = Saved();
  // A directory of the same name keeps the temporary file from being opened. The changed volume
  // makes the saved bytes differ if anything were written after all.
  std::filesystem::create_directory(folders.Home() / "fmPrefs.dat.new");
  preferences.soundVolume = 1;
  SavePreferences();
  EXPECT_EQ(Saved(), before);
  std::filesystem::remove(folders.Home() / "fmPrefs.dat.new");

  // A personal folder that cannot be written to: nothing happens.
  WideCopy(dataFolder, u"\\Nowhere");
  SavePreferences();
  EXPECT_EQ(Saved().size(), static_cast<std::size_t>(kPreferencesFileBytes));
}

}  // namespace
