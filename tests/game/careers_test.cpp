/*
 * Checks that careers survive loading and saving, that older files are converted, and that damaged
 * ones are refused or repaired. The helpers build careers files byte by byte: HeldGame makes a
 * saved game the reader accepts, Record makes one career, and NewFile puts the 8-byte header in
 * front. Each test places such a file in scratch folders, calls LoadCareers or SaveCareers, and
 * compares the career array or the file on disk. The careers, their count and the current career
 * are globals, so the fixture frees them before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/careers.h"
#include "game/data_folder.h"
#include "platform/strings.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/saved_game.h"
#include "tests/platform/host_folders.h"

namespace {

using Bytes = std::string;

// Writes the lowest byte first, so 0xAA55 becomes 55 AA 00 00. The string must already reach past
// at + 3.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to an unsigned byte matters: where char is signed, a byte such as AA would widen to a
  // negative number and fill the higher bits with ones.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// A saved game the reader takes: a rack at rest, level 5, current form,
// roster rows 160 and 42.
Bytes HeldGame() {
  Bytes s(kSavedGameBytes, '\0');
  for (int n = 0; n < kBallCount; ++n) {
    // Ball records are 32 bytes long and start at 184, so the colour of ball 1 is at 184 + 32 + 28
    // = 244.
    s[184 + 32 * n + 28] = static_cast<char>(ballColours[n].colour);
    s[184 + 32 * n + 29] = static_cast<char>(ballColours[n].stripe);
    s[184 + 32 * n + 30] = static_cast<char>(kAtRest);
  }
  Put16(s, 700, 5);
  Put16(s, kSavedGameTailOffset, kSavedGameTag);
  Put16(s, kSavedGameTailOffset + 2, 160);
  Put16(s, kSavedGameTailOffset + 4, 42);
  // Checked here so that a change in the saved-game format fails at this point, not as a puzzling
  // dropped hold in a later test.
  EXPECT_EQ(CheckSavedGame(reinterpret_cast<const std::uint8_t*>(s.data())), 1);
  return s;
}

// A new-form file of the given records.
Bytes NewFile(const std::vector<Bytes>& records) {
  Bytes f(8, '\0');
  Put32(f, 0, 0xAA55);
  // The count follows the records given; tests of bad counts overwrite it afterwards.
  Put32(f, 4, static_cast<std::uint32_t>(records.size()));
  for (const Bytes& r : records) f += r;
  return f;
}

// Values differ from those of a new career, so a record that was really read can be told from a
// default one. The name is copied without its terminator and relies on the zero bytes after it, so
// it must stay under 32 characters.
Bytes Record(const char* name, std::int32_t money) {
  Bytes r(kCareerRecordBytes, '\0');
  Put32(r, 0, static_cast<std::uint32_t>(money));
  Put16(r, 6, 1300);
  r[25] = 2;
  r[26] = 1;
  r[29] = 2;
  std::memcpy(&r[44], name, std::strlen(name));
  return r;
}

class CareerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch folders are a member and so exist before this runs.
    WideCopy(dataFolder, PersonalFolder());
    FreeCareers();
  }
  void TearDown() override {
    FreeCareers();
    dataFolder[0] = 0;
  }
  Bytes Saved() const { return ScratchFolders::Get(folders.Home() / "fmCareers.dat"); }
  void PutSaved(const Bytes& b) const { ScratchFolders::Put(folders.Home() / "fmCareers.dat", b); }
  ScratchFolders folders;
};

TEST_F(CareerFile, NewCareersAndTheSelectionFollowTheArray) {
  CareerRecord* first = AddCareer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->money, 75);
  EXPECT_EQ(first->rating, 1100);
  EXPECT_EQ(first->gameChoice, 3);
  EXPECT_EQ(first->difficulty, 0);
  EXPECT_EQ(first->unused27, 1);
  EXPECT_EQ(first->unused30, 1);
  EXPECT_EQ(first->name[0], 0);
  currentCareer = first;
  std::strcpy(first->name, "Ada");
  // Enough additions to make the array grow. From here on the test goes through careers and
  // currentCareer, since first may point at the old place.
  for (int i = 0; i < 40; ++i) ASSERT_NE(AddCareer(), nullptr);
  EXPECT_EQ(careerCount, 41);
  EXPECT_EQ(currentCareer, &careers[0]);
  EXPECT_STREQ(currentCareer->name, "Ada");

  SaveCareers();
  const Bytes file = Saved();
  ASSERT_EQ(file.size(), 8u + 41 * kCareerRecordBytes);
  EXPECT_EQ(Get32(file, 0), 0xAA55u);
  EXPECT_EQ(Get32(file, 4), 41u);
  // A record is written exactly as it lies in memory, so the layout of CareerRecord is also the
  // file format.
  EXPECT_EQ(file.compare(8, kCareerRecordBytes,
                         Bytes(reinterpret_cast<const char*>(&careers[0]), kCareerRecordBytes)),
            0);
  // A save that fails part way leaves the file that was there.
  std::filesystem::create_directory(folders.Home() / "fmCareers.dat.new");
  // A directory now has the name of the temporary file, so the save cannot write it. The changed
  // money makes sure that a save which did go through would show in the comparison.
  careers[0].money = 1;
  SaveCareers();
  EXPECT_EQ(Saved(), file);
  std::filesystem::remove(folders.Home() / "fmCareers.dat.new");
  FreeCareers();
  LoadCareers();
  ASSERT_EQ(careerCount, 41);
  EXPECT_EQ(currentCareer, careers);
  EXPECT_STREQ(careers[0].name, "Ada");
  EXPECT_EQ(careers[40].money, 75);
}

TEST_F(CareerFile, OlderFormIsConvertedAndSavedInTheNewForm) {
  const Bytes held = HeldGame();
  Bytes file(4, '\0');
  // The older form has no mark in front: the file starts with the count itself, and the records
  // follow at byte 4.
  Put32(file, 0, 2);
  for (int k = 0; k < 2; ++k) {
    Bytes old(kOldCareerRecordBytes, '\0');
    Put32(old, 0, 1000 + k);
    // Each byte gets its own value, shifted by k, so a byte copied to the wrong place or from the
    // wrong record shows up. Those with a checked meaning are overwritten below.
    for (int i = 4; i < 34; ++i) old[i] = static_cast<char>(i + k);
    old[25] = static_cast<char>(k);  // game choice
    old[26] = 1;                     // difficulty
    old[28] = 1;
    old[29] = 1;
    old[31] = 1;                     // a match on hold
    old[32] = 1;
    // The older stake is a signed 16-bit number: 0xFF38 is 65336, and 65336 - 65536 = -200. The
    // conversion must keep the sign.
    Put16(old, 34, k == 0 ? 0xFF38 : 250);  // stake -200, then 250
    old[36] = 7;
    old[37] = 8;
    old[38] = 9;
    old[39] = static_cast<char>(3 + k);
    std::memcpy(&old[40], k == 0 ? "Old One" : "Old Two", 7);
    // The rows 160 and 42 are the same as in HeldGame, so set-up and saved game agree and the hold
    // can be kept.
    const std::uint16_t setup[10] = {1, static_cast<std::uint16_t>(k), 0, 160, 42, 0, 5, 1, 0, 1};
    std::memcpy(&old[72], setup, 20);
    std::memcpy(&old[92], held.data(), kSavedGameBytes);
    file += old;
  }
  ScratchFolders::Put(folders.Data() / "fmCareers.dat", file);  // only in the program's folder
  LoadCareers();
  ASSERT_EQ(careerCount, 2);
  for (int k = 0; k < 2; ++k) {
    const CareerRecord& r = careers[k];
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    EXPECT_EQ(r.money, 1000 + k);
    for (int i = 4; i < 34; ++i) {
      if (i == 25 || i == 26 || i == 28 || i == 29 || i == 31 || i == 32) continue;
      EXPECT_EQ(b[i], i + k) << i;
    }
    EXPECT_EQ(r.gameChoice, k);
    EXPECT_EQ(b[34] | b[35], 0);
    EXPECT_EQ(r.stake, k == 0 ? -200 : 250);
    // Past the stake, fields lie 4 bytes further on than in the older record: 36 moves to 40, the
    // name from 40 to 44, the set-up from 72 to 76 and the saved game from 92 to 96.
    EXPECT_EQ(b[40], 7);
    EXPECT_EQ(b[42], 9);
    EXPECT_EQ(r.opponentPosition, 3 + k);
    EXPECT_STREQ(r.name, k == 0 ? "Old One" : "Old Two");
    EXPECT_EQ(r.setup.opponentRow, 42);
    EXPECT_EQ(r.setup.gameChoice, k);
    EXPECT_EQ(r.onHold, 1);  // the held match reads, so it stays
    EXPECT_EQ(std::memcmp(r.heldGame, held.data(), kSavedGameBytes), 0);
    for (int i = 872; i < kCareerRecordBytes; ++i) ASSERT_EQ(b[i], 0) << i;
  }
  SaveCareers();
  const Bytes saved = Saved();
  EXPECT_EQ(saved.size(), 2776u);
  EXPECT_EQ(saved.substr(0, 8), Bytes("\x55\xAA\0\0\x02\0\0\0", 8));
  // The save goes to the home folder and leaves the older file in the program's folder untouched.
  EXPECT_EQ(ScratchFolders::Get(folders.Data() / "fmCareers.dat"), file);
}

TEST_F(CareerFile, CountsTheFileCannotHoldGiveNoCareersAndTheFileIsKept) {
  const Bytes two = NewFile({Record("A", 10), Record("B", 20)});
  Bytes huge = two;
  Put32(huge, 4, 0xFFFFFFFFu);
  Bytes wraps = two;
  Put32(wraps, 4, 0x00BD6D61u);  // x 1384 wraps 32 bits to a small number
  Bytes oldHuge(4 + kOldCareerRecordBytes, '\0');
  Put32(oldHuge, 0, 0x80000000u);
  // Besides the impossible counts there are files cut inside the second record, inside the header
  // and down to nothing. The last one is in the older form and promises two records but holds one.
  const Bytes cases[] = {
      huge, wraps, two.substr(0, 8 + kCareerRecordBytes + 100), two.substr(0, 6), two.substr(0, 3), Bytes(),
      oldHuge, Bytes("\x02\0\0\0", 4) + Bytes(kOldCareerRecordBytes, 'x'),
  };
  for (const Bytes& c : cases) {
    PutSaved(c);
    // A career already in memory shows that a refused file still clears the array and does not
    // leave old careers behind.
    AddCareer();
    LoadCareers();
    EXPECT_EQ(careerCount, 0) << c.size();
    EXPECT_EQ(careers, nullptr);
    EXPECT_EQ(currentCareer, nullptr);
    EXPECT_EQ(Saved(), c);
  }
  std::filesystem::remove(folders.Home() / "fmCareers.dat");
  LoadCareers();
  EXPECT_EQ(careerCount, 0);
  EXPECT_FALSE(std::filesystem::exists(folders.Home() / "fmCareers.dat"));

  // A proper header with a count of zero is a valid file, and it too leaves no current career.
  PutSaved(NewFile({}));
  LoadCareers();
  EXPECT_EQ(careerCount, 0);
  EXPECT_EQ(currentCareer, nullptr);
}

TEST_F(CareerFile, DamagedRecordsAreBroughtIntoRangeAndUnusableHoldsDropped) {
  const Bytes held = HeldGame();
  Bytes fine = Record("Keeps", 5);
  fine[31] = 1;
  fine[32] = 2;
  // The last word is the hall, 2, and agrees with byte 32 of the record.
  const std::uint16_t setup[10] = {1, 2, 3, 160, 42, 0, 5, 0, 1, 2};
  std::memcpy(&fine[76], setup, 20);
  std::memcpy(&fine[96], held.data(), kSavedGameBytes);

  Bytes damaged = Record("", 6);
  for (int i = 44; i < 76; ++i) damaged[i] = 'N';  // no terminator
  damaged[25] = 9;
  damaged[26] = 7;
  damaged[28] = static_cast<char>(200);
  damaged[29] = 12;
  damaged[32] = 6;

  // This copy and the three after it each change one value of the good record, so a dropped hold
  // points to that value alone.
  Bytes badStream = fine;
  badStream[96 + 696] = 9;  // no such game type
  Bytes badRow = fine;
  Put16(badRow, 76 + 8, 161);
  Bytes badHall = fine;
  // Halls run from 0 to 5, so 6 is the first one out of range.
  Put16(badHall, 76 + 18, 6);
  Bytes badStreamRow = fine;
  Put16(badStreamRow, 96 + kSavedGameTailOffset + 4, 500);

  PutSaved(NewFile({fine, damaged, badStream, badRow, badHall, badStreamRow}));
  LoadCareers();
  ASSERT_EQ(careerCount, 6);
  EXPECT_EQ(careers[0].onHold, 1);
  EXPECT_EQ(careers[0].matchHall, 2);
  const CareerRecord& d = careers[1];
  EXPECT_EQ(std::strlen(d.name), 31u);
  // Repairs differ by field: a bad game or difficulty goes back to the default, the rating level
  // is worked out again, and the 12 open halls are cut to the highest count, 5.
  EXPECT_EQ(d.gameChoice, 3);
  EXPECT_EQ(d.difficulty, 0);
  EXPECT_EQ(d.ratingLevel, 1);  // from the rating 1300
  EXPECT_EQ(d.hallsUnlocked, 5);
  EXPECT_EQ(d.matchHall, 0);
  // Only the hold is lost in these four; the records keep their place and their money.
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(careers[i].onHold, 0) << i;
    EXPECT_EQ(careers[i].money, 5) << "the career itself stays";
  }
}

}  // namespace
