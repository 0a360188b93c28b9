/*
 * Holds the player profiles in one global array that is read and written as a single block.
 * Loading first gives every profile its defaults, then copies over them as many bytes as the file
 * supplied, so a missing or short file leaves usable records. The roster takes its profile rows
 * from this array and keeps pointers to the names, which is why each name must end within its
 * field.
 */
#include "game/profiles.h"

#include <cstring>

#include "engine/io/file_stream.h"
#include "game/data_folder.h"
#include "game/save_file.h"

// The array lives as long as the program, which the roster relies on when it stores pointers to
// the names.
PlayerProfile playerProfiles[kProfileCount] = {};

namespace {
const WCHAR kProfilesFile[] = u"fmPlayers.dat";

// Fails alike when the path cannot be formed and when the file does not open, so LoadProfiles can
// go on to the next folder.
bool OpenForReading(FileStream* file, const WCHAR* folder) {
  WCHAR path[kDataFolderLength];
  return FormSavePath(path, folder, kProfilesFile) && file->Open(path, kStreamRead, 0);
}
}  // namespace

void SetDefaultProfile(PlayerProfile* p) {
  // Clears the name as well, so a default profile has an empty, terminated one.
  std::memset(p, 0, sizeof *p);
  p->value64 = 50;
  p->value66 = 50;
  // The same value as kFreeProfileRow in the roster, marking a profile that is not in use.
  p->rowIndex = 255;
  p->rating = 1200;
}

void LoadProfiles() {
  // Runs before the file is looked for, so the early return below leaves a full set of defaults.
  for (PlayerProfile& p : playerProfiles) SetDefaultProfile(&p);
  FileStream file;
  if (!OpenForReading(&file, dataFolder) && !OpenForReading(&file, ProgramBaseFolder())) return;
  // Room for the whole file, 31 x 80 = 2480 bytes; anything beyond that in a longer file is not
  // read.
  std::uint8_t stored[sizeof playerProfiles];
  const DWORD got = file.Read(stored, sizeof stored);
  file.Close();
  // The copy may stop in the middle of a record. With 200 bytes read, profiles 0 and 1 come whole
  // from the file, profile 2 gets the first 40 bytes of its name, and the rest stay at their
  // defaults.
  std::memcpy(playerProfiles, stored, got);
  // The file's names are not trusted to be terminated: a field filled to its last byte would let
  // string reads run on into value64. Such a name loses its 64th byte.
  for (PlayerProfile& p : playerProfiles) p.name[kProfileNameBytes - 1] = 0;
}

void SaveProfiles() {
  WCHAR path[kDataFolderLength];
  if (!FormSavePath(path, dataFolder, kProfilesFile)) return;
  // One piece covers every record, so the profiles cannot be saved singly.
  const SavePiece piece = {playerProfiles, sizeof playerProfiles};
  WriteSaveFile(path, &piece, 1);
}
