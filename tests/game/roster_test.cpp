/*
 * Checks the built-in table of opponents and the roster rows filled from player profiles. The
 * table test reads only static data and verifies how hall, rating, level and stakes depend on each
 * other. The fixture tests go through profile files in scratch folders, loading from either folder
 * and saving to the personal one. RosterRow and SetCareerPlayerName take no roster argument, so
 * the result of CreateRoster is stored in opponentRoster before they are called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/career_rules.h"
#include "game/data_folder.h"
#include "game/profiles.h"
#include "game/roster.h"
#include "platform/strings.h"
#include "tests/platform/host_folders.h"

namespace {

class RosterOfProfiles : public ::testing::Test {
 protected:
  void SetUp() override { WideCopy(dataFolder, PersonalFolder()); }
  void TearDown() override {
    DestroyRoster(opponentRoster);
    dataFolder[0] = 0;
  }
  ScratchFolders folders;
};

TEST(RosterTable, ComputerOpponentsKeepTheHallsStructure) {
  // The counts add up to 128, which is rows 0 to 127. The two named players follow at 128 and 129.
  const int rowsPerHall[6] = {22, 21, 24, 32, 28, 1};
  // One boss row for each of halls 0 to 4. Hall 4 has a second boss that is only counted below,
  // and hall 5 has its single row checked on its own.
  const int bossRow[5] = {4, 55, 100, 30, 81};
  int counted[6] = {};
  int equalStakes[6] = {};
  int offGrid2081 = 0;
  std::set<std::string> names;
  for (int row = 0; row < kComputerRows; ++row) {
    const RosterEntry& e = rosterTable[row];
    ASSERT_NE(e.nickname, nullptr);
    ASSERT_NE(e.secondName, nullptr);
    ASSERT_NE(e.biography, nullptr);
    // This must stop the test, not just record a failure, because hall indexes the six-element
    // counters below.
    ASSERT_LT(e.hall, 6) << row;
    EXPECT_EQ(e.hallHigh, 0);
    EXPECT_LE(e.parameter, 34);
    EXPECT_EQ(e.ratingLevel, RatingLevel(e.rating)) << row;
    ++counted[e.hall];
    // Portraits are looked up by nickname: every one differs and can name a file.
    EXPECT_TRUE(names.insert(e.nickname).second) << e.nickname;
    EXPECT_EQ(std::strpbrk(e.nickname, "\\/:*?\"<>|"), nullptr) << e.nickname;
    EXPECT_LT(std::strlen(e.nickname), 32u);
    // Rows from 117 on follow other rules: ratings stay off the 250-point steps, and seven of
    // these eleven rows have -1 for both stakes. The continue keeps those equal pairs from being
    // counted as bosses.
    if (row >= 117) {
      EXPECT_NE((e.rating - 1000) % 250, 0) << row;
      EXPECT_GE(e.rating, 1081);
      EXPECT_LE(e.rating, 2060);
      const bool noStake = row == 118 || row == 119 || row == 121 || row == 122 || row == 123 || row == 125 ||
                           row == 127;
      EXPECT_EQ(e.lowestStake == -1 && e.highestStake == -1, noStake) << row;
      continue;
    }
    const bool boss = e.lowestStake == e.highestStake;
    if (boss) {
      ++equalStakes[e.hall];
      // A boss ranks one level above its hall, so the boss of hall 0 has level 1. Hall 5 stays at
      // level 5.
      EXPECT_EQ(e.ratingLevel, e.hall == 5 ? 5 : e.hall + 1) << row;
    } else if (e.rating == 2081) {
      // The one ordinary row off the steps: level 4 would otherwise mean 1000 + 250 * 4 = 2000.
      ++offGrid2081;
      EXPECT_EQ(e.ratingLevel, 4);
    } else {
      EXPECT_EQ(e.ratingLevel, e.hall) << row;
      EXPECT_EQ(e.rating, 1000 + 250 * e.ratingLevel) << row;
      EXPECT_LE(e.lowestStake, e.highestStake);
      EXPECT_GT(e.lowestStake, 0);
    }
  }
  for (int h = 0; h < 6; ++h) EXPECT_EQ(counted[h], rowsPerHall[h]) << h;
  const int bossesPerHall[6] = {1, 1, 1, 1, 2, 1};
  for (int h = 0; h < 6; ++h) EXPECT_EQ(equalStakes[h], bossesPerHall[h]) << h;
  EXPECT_EQ(offGrid2081, 1);
  for (int h = 0; h < 5; ++h) {
    const RosterEntry& b = rosterTable[bossRow[h]];
    EXPECT_EQ(b.hall, h);
    EXPECT_EQ(b.ratingLevel, h + 1);
    EXPECT_EQ(b.lowestStake, b.highestStake);
  }
  EXPECT_EQ(rosterTable[4].highestStake, 500);  // a new career's 75 cannot pay the first boss
  const RosterEntry& final = rosterTable[11];
  EXPECT_STREQ(final.nickname, "Tobbin");
  EXPECT_EQ(final.hall, 5);
  EXPECT_EQ(final.ratingLevel, 5);
  EXPECT_EQ(final.rating, 2250);
  EXPECT_EQ(final.lowestStake, 100000);
  EXPECT_EQ(final.highestStake, 100000);
  for (int row : {128, 129}) {
    EXPECT_STREQ(rosterTable[row].nickname, row == 128 ? "Player 1" : "Player 2");
    EXPECT_EQ(rosterTable[row].rating, 1200);
    EXPECT_EQ(rosterTable[row].ratingLevel, 0);
    EXPECT_EQ(rosterTable[row].lowestStake, -1);
    EXPECT_EQ(rosterTable[row].highestStake, -1);
    EXPECT_EQ(rosterTable[row].hall, 0);
  }
}

TEST_F(RosterOfProfiles, ProfilesFromTheFileNameRows130To160) {
  // Each record is 80 bytes, with the name at its start and the numbers from offset 70. Every
  // number has its own base, so profile 3 holds 3, 13, 23, 33 and 43 and a mixed-up offset would
  // be noticed.
  std::string file(kProfileCount * 80, '\0');
  for (int i = 0; i < kProfileCount; ++i) {
    std::string name = "Profile " + std::to_string(i);
    std::memcpy(&file[i * 80], name.data(), name.size());
    file[i * 80 + 70] = static_cast<char>(i);
    file[i * 80 + 72] = static_cast<char>(10 + i);
    file[i * 80 + 74] = static_cast<char>(20 + i);
    file[i * 80 + 76] = static_cast<char>(30 + i);
    file[i * 80 + 78] = static_cast<char>(40 + i);
  }
  for (int k = 0; k < 64; ++k) file[5 * 80 + k] = 'Z';  // no terminator
  ScratchFolders::Put(folders.Data() / "fmPlayers.dat", file);
  opponentRoster = CreateRoster();
  ASSERT_NE(opponentRoster, nullptr);
  EXPECT_EQ(opponentRoster->count, 161u);
  // The last profile is left out because its row, 160, takes its name from a separate buffer.
  for (int i = 0; i < kProfileCount - 1; ++i) {
    const RosterEntry* row = RosterRow(kFirstProfileRow + i);
    ASSERT_NE(row, nullptr);
    if (i != 5) {
      EXPECT_EQ(std::string(row->nickname), "Profile " + std::to_string(i));
    }
    EXPECT_EQ(row->rowIndex, i);
    EXPECT_EQ(row->parameter, 0);
    EXPECT_EQ(row->rating, 10 + i);
    EXPECT_EQ(row->ratingLevel, 20 + i);
    EXPECT_EQ(row->reserved[0], 30 + i);
    EXPECT_EQ(row->reserved[1], 40 + i);
  }
  // All 64 bytes of this name were filled, so one character has to give way to the terminator.
  EXPECT_EQ(std::strlen(RosterRow(kFirstProfileRow + 5)->nickname), 63u);
  EXPECT_EQ(RosterRow(kRosterRows), nullptr);
  EXPECT_EQ(RosterRow(-1), nullptr);

  // Row 160 has its own buffer, empty until a career name is copied in.
  const RosterEntry* player = RosterRow(kCareerPlayerRow);
  // This compares addresses, not text. The row points into the roster's buffer, so later calls to
  // SetCareerPlayerName show through player without fetching the row again.
  EXPECT_EQ(player->nickname, opponentRoster->careerPlayerName);
  EXPECT_STREQ(player->nickname, "");
  // Only the name is separate; the rating still comes from profile 30.
  EXPECT_EQ(player->rating, 10 + 30);
  SetCareerPlayerName("Ada");
  EXPECT_STREQ(player->nickname, "Ada");
  SetCareerPlayerName(std::string(40, 'L').c_str());  // a name from a damaged file
  EXPECT_EQ(std::string(player->nickname), std::string(31, 'L'));
  // Binding again must not point row 160 at the name in profile 30.
  BindProfilesToRoster(opponentRoster);
  EXPECT_EQ(player->nickname, opponentRoster->careerPlayerName);

  SaveProfiles();
  // The comparison stops before record 5, whose name was cut on loading and so no longer matches
  // the file.
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "fmPlayers.dat").substr(0, 5 * 80), file.substr(0, 5 * 80));
}

TEST_F(RosterOfProfiles, MissingOrShortProfileFilesGiveDefaults) {
  LoadProfiles();
  for (const PlayerProfile& p : playerProfiles) {
    EXPECT_EQ(p.name[0], 0);
    EXPECT_EQ(p.value64, 50);
    EXPECT_EQ(p.value66, 50);
    EXPECT_EQ(p.rowIndex, 255);
    EXPECT_EQ(p.rating, 1200);
  }
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "fmPlayers.dat"));  // nothing written until saved

  // One whole record and half of the next. Profile 1 therefore has its name, but its rating would
  // be at offset 80 + 72 = 152, beyond the 120 bytes present.
  std::string file(80 + 40, '\0');
  file[0] = 'Q';
  file[80] = 'R';
  ScratchFolders::Put(folders.Home() / "fmPlayers.dat", file);
  LoadProfiles();
  EXPECT_STREQ(playerProfiles[0].name, "Q");
  EXPECT_EQ(playerProfiles[0].rating, 0);  // as stored
  EXPECT_STREQ(playerProfiles[1].name, "R");
  EXPECT_EQ(playerProfiles[1].rating, 1200);  // past the end of the file
  EXPECT_EQ(playerProfiles[2].rowIndex, 255);
  SaveProfiles();
  // A save writes all 31 records of 80 bytes, however short the loaded file was.
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "fmPlayers.dat").size(), 2480u);
}

}  // namespace
