/*
 * Keeps the settings and key bindings in global records and moves them to and from one file as raw
 * bytes. Loading tries the personal folder, then the program's folder, checks the marker, sets
 * every default and lays the stored bytes over them, so a short file still yields complete
 * settings. Without a usable file the defaults are written out at once. The default key list must
 * be fetched before any defaults are set, because some bindings are copied from it. Saving writes
 * its pieces in the order in which loading reads them.
 */
#include "game/preferences.h"

#include <bit>
#include <cstring>

#include "engine/io/file_stream.h"
#include "game/data_folder.h"
#include "game/save_file.h"

// Fields wider than a byte are copied without conversion: the marker 0x55AB lies in the file as
// AB, 55, the order in which LoadPreferences puts it together again.
static_assert(std::endian::native == std::endian::little, "the records are kept as the file holds them");

Preferences preferences = {};
KeyBindings keyBindings = {};
// Carried from load to save so that whatever a file holds in this word survives being rewritten.
std::uint32_t preferencesReserved = 0;
// All zero until LoadPreferences fills it. Calling SetDefaultKeyBindings before that would bind
// the four arrows and KeyZipToEnd to code 0.
GXKeyList defaultKeyList = {};

namespace {

const WCHAR kPreferencesFile[] = u"fmPrefs.dat";
// The same code that KeyMoveBall gets by default.
constexpr SHORT kTalkKey = 0x72;

// The file is opened only once the path has been formed, so an unfilled path buffer is never used.
// False covers both failures, and the caller then simply tries the next folder.
bool OpenForReading(FileStream* file, const WCHAR* folder) {
  WCHAR path[kDataFolderLength];
  return FormSavePath(path, folder, kPreferencesFile) && file->Open(path, kStreamRead, 0);
}

// Bytes a damaged or older file may hold out of range are brought back into it.
void HoldToRanges() {
  // The fields are unsigned, so only the upper end needs a check. By the formula beside the field,
  // 10 gives 10 x 6553 + 5 = 65535, the largest 16-bit value; 11 would go past it.
  if (preferences.soundVolume > kMaxSoundVolume) preferences.soundVolume = kMaxSoundVolume;
  // The two hall bytes are repaired differently: an impossible map choice goes back to the first
  // hall, while the highest hall reached is cut to the last one. A stored 9 becomes 0 here and 5
  // on the next line.
  if (preferences.mapHall >= kHallCount) preferences.mapHall = 0;
  if (preferences.highestHall >= kHallCount) preferences.highestHall = kHallCount - 1;
}

}  // namespace

void SetDefaultKeyBindings() {
  // Entries are written one by one by action, so an action added to KeyAction gets no default
  // until it has a line here.
  std::uint8_t* k = keyBindings.key;
  k[KeyAimMode] = 0x73;      // End
  k[KeyMoveView] = 0x5B;     // Home
  k[KeyRotateView] = 0x01;
  k[KeyMoveBall] = 0x72;     // Talk
  k[KeyPickBall] = 0x00;
  // The key list holds wider integers than the one-byte binding; virtual-key codes fit in a byte,
  // so the cast loses nothing.
  k[KeyZipToEnd] = static_cast<std::uint8_t>(defaultKeyList.vkStart);
  // This action and KeyHelp share one key by default, so code that looks up an action by its key
  // must not assume that codes are unique.
  k[KeyInGameMenu] = 0x30;
  k[KeyHelp] = 0x30;
  k[KeyUp] = static_cast<std::uint8_t>(defaultKeyList.vkUp);
  k[KeyDown] = static_cast<std::uint8_t>(defaultKeyList.vkDown);
  k[KeyLeft] = static_cast<std::uint8_t>(defaultKeyList.vkLeft);
  k[KeyRight] = static_cast<std::uint8_t>(defaultKeyList.vkRight);
  k[KeyZoomIn] = 0x32;
  k[KeyZoomOut] = 0x31;
  k[KeyReplayLabel] = 0x02;
  k[KeyOverhead] = 0x1B;     // Back
  k[KeyStrokeCue] = 0x71;    // soft key 2
  k[KeyStrokeCueLabel] = 0x03;
  k[KeyTipLeft] = 0x37;
  k[KeyTipRight] = 0x34;
  k[KeyTipUp] = 0x35;
  k[KeyTipDown] = 0x36;
  k[KeyAngleUp] = 0x38;
  k[KeyAngleDown] = 0x39;
  k[KeyReplay] = 0x33;
  k[KeyReplayLabel27] = 0x04;
  k[KeyTrackingLines] = 0x78;  // pound
  k[KeyShowControls] = 0x77;   // star
}

void SetDefaultPreferences() {
  Preferences& p = preferences;
  // Clearing the whole record first gives the bytes without a line below a fixed value, so two
  // fresh files hold the same preference bytes.
  std::memset(&p, 0, sizeof p);
  p.marker = kPreferencesMarker;
  const std::uint8_t first[7] = {128, 0, 50, 5, 2, 0, 0};
  // Fills unused2 exactly: seven values for file offsets 2 to 8, just after the marker.
  std::memcpy(p.unused2, first, sizeof first);
  p.musicOn = 0;
  p.soundVolume = 7;
  p.unused11 = 1;
  p.strokeFactor = 5;
  p.careerIndex = 0;
  p.mapHall = 0;
  p.roomGraphics = 1;
  p.inputSpeed = 5;
  p.showControls = 1;
  p.userView = 0;
  p.adversaryView = 1;
  p.highestHall = 0;
  p.quickPlayHeld = 0;
  p.unused22[0] = 1;
  p.unused22[1] = 2;
  p.unused22[2] = 3;
  p.unused26 = 50;
  p.unused28[0] = 1;
  p.unused28[1] = 1;
  p.unused28[2] = 0;
  p.unused32 = 0;
  p.renderMode = 0;
  // The bindings are reset along with the settings, so a caller that wants to keep stored keys
  // must read them after this call, as LoadPreferences does.
  SetDefaultKeyBindings();
}

void SavePreferences() {
  WCHAR path[kDataFolderLength];
  // If no path can be formed, the settings stay in memory and nothing is written.
  if (!FormSavePath(path, dataFolder, kPreferencesFile)) return;
  // The order is the file layout: 104 bytes of settings, 4 reserved, 30 keys, 138 in all.
  // LoadPreferences reads them one after another, so a piece moved or resized here must change
  // there too.
  const SavePiece pieces[] = {
      {&preferences, sizeof preferences},
      {&preferencesReserved, sizeof preferencesReserved},
      {&keyBindings, sizeof keyBindings},
  };
  // The count must match the array above; a smaller one would cut the keys off the file.
  WriteSaveFile(path, pieces, 3);
}

void LoadPreferences() {
  GXOpenInput();
  // Done ahead of every path below, since each of them may call SetDefaultKeyBindings, which
  // copies the arrow and start codes from this list.
  defaultKeyList = GXGetDefaultKeys(GX_NORMALKEYS);
  defaultKeyList.vkC = kTalkKey;

  FileStream file;
  // The second folder is tried only when the first gives no file. A file found there is only read:
  // every save goes to dataFolder, which is tried first at the next start.
  if (!OpenForReading(&file, dataFolder) && !OpenForReading(&file, ProgramBaseFolder())) {
    SetDefaultPreferences();
    // Writing the defaults now means that the next start finds a file in the personal folder.
    SavePreferences();
    preferences.musicOn = 0;
    return;
  }

  // The bytes land in a buffer of their own, so the marker can be checked before the live settings
  // are touched.
  std::uint8_t stored[kPreferencesBytes];
  const DWORD got = file.Read(stored, sizeof stored);
  std::uint32_t reserved = 0;
  // The word is read only after a full settings block, and kept only if all four bytes arrive.
  // This read also moves the file on to the keys, so it has to stay ahead of the key read below.
  if (got == sizeof stored && file.Read(&reserved, sizeof reserved) == sizeof reserved) preferencesReserved = reserved;

  // The length test comes first because with fewer than two bytes read the buffer's first elements
  // have no defined value. The marker is built low byte first, as it is stored.
  if (got >= 2 && (stored[0] | stored[1] << 8) == kPreferencesMarker) {
    // A file cut short keeps its bytes over the defaults.
    SetDefaultPreferences();
    // Only the bytes actually read replace defaults. A file of 20 bytes supplies offsets 0 to 19,
    // and highestHall at 20 and everything after it keep the values just set.
    std::memcpy(&preferences, stored, got);
    // Keys are taken all or not at all for the entries that have defaults: a 120-byte file holds
    // only 12 keys after the first 108 bytes, so those 12 are overwritten with defaults again. The
    // short settings block is tested first, as no keys can follow it.
    if (got < sizeof stored || file.Read(&keyBindings, sizeof keyBindings) < sizeof keyBindings)
      SetDefaultKeyBindings();
    file.Close();
    // Must follow the copy, because the stored bytes have just replaced defaults that were in
    // range.
    HoldToRanges();
    // Music starts off in every run, whatever the file says.
    preferences.musicOn = 0;
    return;
  }

  // Reached when the file is shorter than the marker or carries another one; none of its settings
  // or keys are used.
  SetDefaultPreferences();
  // Closed before saving, because the save may be about to replace this very file.
  file.Close();
  SavePreferences();
}
