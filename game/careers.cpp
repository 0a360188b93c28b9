/*
 * Keeps the careers in one heap array laid out exactly like the file, so loading and saving move
 * whole records instead of single fields. A load empties the array, reads the new form directly or
 * converts the older one, then brings each record into range before the first becomes the selected
 * one. The array, its count and the selection are shared globals: currentCareer points into the
 * array, so code that moves, shifts or frees records has to set it again. Adding or removing a
 * career changes memory alone until SaveCareers runs.
 */
#include "game/careers.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/io/file_stream.h"
#include "game/career_rules.h"
#include "game/data_folder.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "game/save_file.h"

static_assert(std::endian::native == std::endian::little, "the records are kept as the file holds them");

CareerRecord* careers = nullptr;
std::int32_t careerCount = 0;
CareerRecord* currentCareer = nullptr;
std::uint8_t inCareer = 0;
std::uint8_t careerMatchHeld = 0;

namespace {

const WCHAR kCareersFile[] = u"fmCareers.dat";
// Older files hold a record per 868 bytes; no file of either form is larger
// than the count field allows.
constexpr std::uint64_t kMaxCareers = 0x7FFFFFFF / kCareerRecordBytes;

bool OpenForReading(FileStream* file, const WCHAR* folder) {
  WCHAR path[kDataFolderLength];
  return FormSavePath(path, folder, kCareersFile) && file->Open(path, kStreamRead, 0);
}

// Zeroing first leaves the difficulty at Easy, hallsUnlocked at 0 and no match on hold. Level 0
// agrees with the rating, as 1100 is below the first threshold of 1250.
void SetNewCareer(CareerRecord* r) {
  std::memset(r, 0, sizeof *r);
  r->money = 75;
  r->rating = 1100;
  r->gameChoice = 3;
  r->unused27 = 1;
  r->ratingLevel = 0;
  r->unused30 = 1;
}

std::uint16_t Word(const std::uint8_t* bytes, int offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// A held match can be resumed when its set-up names rows, a hall and an
// opponent kind that exist and its saved game reads.
bool HeldMatchResumable(const CareerRecord& r) {
  const MatchSetup& s = r.setup;
  if (s.opponentKind > OpponentRamping || s.playerRow >= kRosterRows || s.opponentRow >= kRosterRows ||
      s.hall >= kHallCount || r.matchHall >= kHallCount)
    return false;
  if (!CheckSavedGame(r.heldGame)) return false;
  // The two row numbers in the tail are checked only when the tag is present; a saved game without
  // it passes on the earlier tests alone.
  if (Word(r.heldGame, kSavedGameTailOffset) == kSavedGameTag &&
      (Word(r.heldGame, kSavedGameTailOffset + 2) >= kRosterRows ||
       Word(r.heldGame, kSavedGameTailOffset + 4) >= kRosterRows))
    return false;
  return true;
}

// Brings what a damaged file may hold back into range.
void Sanitize(CareerRecord* r) {
  r->name[kCareerNameBytes - 1] = 0;
  if (r->gameChoice >= kGameChoiceCount) r->gameChoice = 3;
  if (r->difficulty >= kDifficultyCount) r->difficulty = DifficultyEasy;
  if (r->hallsUnlocked >= kHallCount) r->hallsUnlocked = kHallCount - 1;
  // A level from 0 to 5 is kept even where the rating would give another; only one above 5 is
  // worked out again.
  if (r->ratingLevel > 5) r->ratingLevel = static_cast<std::uint8_t>(RatingLevel(r->rating));
  // This must come before matchHall is reset below: a held match with an impossible hall is
  // dropped here, whereas after the reset it would pass as a match in hall 0.
  if (r->onHold && !HeldMatchResumable(*r)) r->onHold = 0;
  if (r->matchHall >= kHallCount) r->matchHall = 0;
}

void NoCareers() {
  std::free(careers);
  careers = nullptr;
  careerCount = 0;
  currentCareer = nullptr;
}

// The records of a file whose first word was read; false when the count does
// not fit the file or the memory.
bool ReadRecords(FileStream* file, std::uint32_t first, DWORD fileSize) {
  if (first == kCareersMarker) {
    std::uint32_t count = 0;
    if (file->Read(&count, sizeof count) != sizeof count) return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kCareerRecordBytes;
    // The count is tested before anything is allocated, and the 64-bit product keeps a huge count
    // from wrapping to a small size. Both words have been read by now, so fileSize is at least 8
    // and the subtraction cannot wrap. Extra bytes after the records are accepted.
    if (count > kMaxCareers || bytes > fileSize - 8u) return false;
    if (count == 0) return true;
    careers = static_cast<CareerRecord*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (!careers) return false;
    // After a short read the array stays allocated while careerCount is still 0; LoadCareers then
    // frees it through NoCareers.
    if (file->Read(careers, static_cast<DWORD>(bytes)) != bytes) return false;
    careerCount = static_cast<std::int32_t>(count);
    return true;
  }
  const std::uint32_t count = first;
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kOldCareerRecordBytes;
  if (count > kMaxCareers || bytes > fileSize - 4u) return false;
  if (count == 0) return true;
  auto* old = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (!old) return false;
  careers = static_cast<CareerRecord*>(std::malloc(static_cast<std::size_t>(count) * sizeof(CareerRecord)));
  bool ok = careers && file->Read(old, static_cast<DWORD>(bytes)) == bytes;
  if (ok) {
    for (std::uint32_t i = 0; i < count; ++i) ConvertOldCareer(old + i * kOldCareerRecordBytes, &careers[i]);
    careerCount = static_cast<std::int32_t>(count);
  }
  std::free(old);
  return ok;
}

}  // namespace

// The old stake is a signed 16-bit word at 34 and the new one takes 32 bits at 36, so later fields
// move up by 4 bytes: the name goes from 40 to 44. The sign is carried over, 0xFFF6 (-10) becoming
// 0xFFFFFFF6. What the old form lacks stays zero.
void ConvertOldCareer(const std::uint8_t* old, CareerRecord* record) {
  auto* r = reinterpret_cast<std::uint8_t*>(record);
  std::memset(r, 0, kCareerRecordBytes);
  std::memcpy(r + 0, old + 0, 34);  // money, the five words, bytes 14-33
  const auto stake = static_cast<std::int16_t>(Word(old, 34));
  const auto wide = static_cast<std::uint32_t>(static_cast<std::int32_t>(stake));
  std::memcpy(r + 36, &wide, 4);
  std::memcpy(r + 40, old + 36, 3);
  r[43] = old[39];
  std::memcpy(r + 44, old + 40, 32);    // name
  std::memcpy(r + 76, old + 72, 20);    // set-up
  std::memcpy(r + 96, old + 92, 776);   // held game
}

void FreeCareers() { NoCareers(); }

bool RemoveCareer(std::int32_t index) {
  if (!careers || index < 0 || index >= careerCount) return false;
  // Removing index 0 of 3 moves two records; removing the last one moves zero bytes. The block
  // keeps its size until AddCareer reallocates it.
  std::memmove(&careers[index], &careers[index + 1],
               static_cast<std::size_t>(careerCount - index - 1) * sizeof(CareerRecord));
  --careerCount;
  currentCareer = careerCount > 0 ? &careers[0] : nullptr;
  return true;
}

void LoadCareers() {
  NoCareers();
  FileStream file;
  // The program folder is tried only when the personal file does not open. A personal file that
  // opens but is damaged gives no careers.
  if (!OpenForReading(&file, dataFolder) && !OpenForReading(&file, ProgramBaseFolder())) return;
  const DWORD size = file.Size();
  std::uint32_t first = 0;
  const bool ok = size >= 4 && file.Read(&first, sizeof first) == sizeof first && ReadRecords(&file, first, size);
  file.Close();
  if (!ok) {
    NoCareers();
    return;
  }
  for (std::int32_t i = 0; i < careerCount; ++i) Sanitize(&careers[i]);
  currentCareer = careers;
}

void SaveCareers() {
  WCHAR path[kDataFolderLength];
  if (!FormSavePath(path, dataFolder, kCareersFile)) return;
  const std::uint32_t head[2] = {kCareersMarker, static_cast<std::uint32_t>(careerCount)};
  const SavePiece pieces[] = {
      {head, sizeof head},
      {careers, static_cast<DWORD>(careerCount) * static_cast<DWORD>(sizeof(CareerRecord))},
  };
  WriteSaveFile(path, pieces, careers ? 2 : 1);
}

CareerRecord* AddCareer() {
  // The selection is kept as an index because realloc may move the block and leave the old pointer
  // dangling. With nothing selected it is -1 and currentCareer stays null, even after the first
  // career is added.
  const std::ptrdiff_t selected = currentCareer && careers ? currentCareer - careers : -1;
  const std::size_t count = static_cast<std::size_t>(careerCount) + 1;
  auto* grown = static_cast<CareerRecord*>(std::realloc(careers, count * sizeof(CareerRecord)));
  if (!grown) return nullptr;
  careers = grown;
  CareerRecord* added = &careers[careerCount];
  SetNewCareer(added);
  ++careerCount;
  if (selected >= 0) currentCareer = &careers[selected];
  return added;
}
