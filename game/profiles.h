// The 31 player profiles kept in "fmPlayers.dat" (31 records of 80 bytes, no
// header). No screen edits them; they name roster rows 130-160.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kProfileCount = 31;
constexpr int kProfileNameBytes = 64;

// In memory exactly as in the file.
struct PlayerProfile {
  char name[kProfileNameBytes];  // zero-terminated
  std::uint16_t value64;         // 50
  std::uint16_t value66;         // 50
  std::uint16_t value68;         // 0
  std::uint8_t rowIndex;         // 255
  std::uint8_t value71;          // 0
  std::uint16_t value72;         // 0
  std::uint16_t rating;          // 1200
  std::uint16_t value76;         // 0
  std::uint16_t value78;         // 0
};
static_assert(sizeof(PlayerProfile) == 80 && offsetof(PlayerProfile, rowIndex) == 70 &&
              offsetof(PlayerProfile, rating) == 74);

extern PlayerProfile playerProfiles[kProfileCount];

// Reads the personal folder's file, else the program folder's. Every profile
// starts from the defaults and takes what the file holds of it (a file cut
// short leaves the rest at the defaults); every name ends within its field.
void LoadProfiles();
// Writes the whole file into the personal folder; a failure is silent.
void SaveProfiles();
void SetDefaultProfile(PlayerProfile* profile);
