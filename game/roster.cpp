/*
 * Joins the fixed table of opponents with the loaded player profiles and hands out its rows.
 * CreateRoster points a small heap record at the static table, loads the profiles, binds them to
 * the last rows and gives the career player a name buffer of its own. It does not set
 * opponentRoster: the caller must do that before RosterRow or SetCareerPlayerName can work. The
 * table outlives the record, so DestroyRoster has to take the buffer out of the table before
 * freeing it.
 */
#include "game/roster.h"

#include <cstdlib>
#include <cstring>

#include "game/profiles.h"

// While this is null, RosterRow returns null and SetCareerPlayerName does nothing.
Roster* opponentRoster = nullptr;

namespace {
// Rows store pointers, so the text they share needs static lifetime.
const char kNoText[] = "";
}  // namespace

void BindProfilesToRoster(Roster* roster) {
  // Accepts a null roster or one without a table, and then changes nothing.
  if (!roster || !roster->rows) return;
  for (int i = 0; i < kProfileCount; ++i) {
    const PlayerProfile& p = playerProfiles[i];
    // Profile 0 goes to row 130 and profile 30 to row 160, the career player's row.
    RosterEntry& row = roster->rows[kFirstProfileRow + i];
    // The row borrows the profile's own characters, so a name changed in playerProfiles shows in
    // the row at once. The numbers below are copied, and need another bind to follow a change.
    row.nickname = p.name;
    row.secondName = p.name;
    row.biography = kNoText;
    row.lowestStake = -1;
    row.highestStake = -1;
    row.hall = 0;
    row.hallHigh = 0;
    row.rowIndex = p.rowIndex;
    row.parameter = 0;
    // The names cross over here: the row's rating comes from value72 and its level from the
    // profile's rating. A default profile therefore gives a row with rating 0 and level 1200.
    row.rating = p.value72;
    row.ratingLevel = p.rating;
    row.reserved[0] = p.value76;
    row.reserved[1] = p.value78;
  }
  // The loop has just pointed the career row at profile 30, so a later rebind must put the career
  // buffer back. During CreateRoster the buffer does not exist yet and this step is skipped.
  if (roster->careerPlayerName) roster->rows[kCareerPlayerRow].nickname = roster->careerPlayerName;
}

Roster* CreateRoster() {
  // Zeroed memory matters: BindProfilesToRoster tests careerPlayerName before it has been
  // allocated.
  auto* roster = static_cast<Roster*>(std::calloc(1, sizeof(Roster)));
  if (!roster) return nullptr;
  // The table is static and borrowed, so it is never freed. It also means that two rosters would
  // share, and overwrite, the same rows.
  roster->rows = rosterTable;
  // Must come before the bind, which copies the profiles' numbers into the rows.
  LoadProfiles();
  roster->count = kRosterRows;
  BindProfilesToRoster(roster);
  roster->careerPlayerName = static_cast<char*>(std::calloc(kCareerPlayerNameBytes, 1));
  // Giving up here leaves nothing dangling, as row 160 still points at the static name of profile
  // 30.
  if (!roster->careerPlayerName) {
    std::free(roster);
    return nullptr;
  }
  // Takes over row 160 from the profile, so that SetCareerPlayerName can change the displayed name
  // just by writing into the buffer.
  roster->rows[kCareerPlayerRow].nickname = roster->careerPlayerName;
  return roster;
}

void DestroyRoster(Roster* roster) {
  if (!roster) return;
  // Row 160 stays in the static table after the roster is gone, so its pointer goes back to
  // profile 30's name before the buffer is freed. The comparison leaves the row alone if it
  // already points elsewhere, for instance at a newer roster's buffer.
  if (roster->rows && roster->careerPlayerName && roster->rows[kCareerPlayerRow].nickname == roster->careerPlayerName)
    roster->rows[kCareerPlayerRow].nickname = playerProfiles[kProfileCount - 1].name;
  // Makes RosterRow and SetCareerPlayerName refuse work afterwards instead of reading freed
  // memory; another roster that is current stays in place.
  if (opponentRoster == roster) opponentRoster = nullptr;
  std::free(roster->careerPlayerName);
  std::free(roster);
}

const RosterEntry* RosterRow(int row) {
  // Valid rows are 0 to count - 1, so 160 is the last. Negative rows are turned away before the
  // cast to unsigned.
  if (!opponentRoster || !opponentRoster->rows || row < 0 || static_cast<std::uint32_t>(row) >= opponentRoster->count)
    return nullptr;
  // The pointer leads into the table itself, not to a copy, so its holder sees later rebinds and
  // name changes.
  return &opponentRoster->rows[row];
}

void SetCareerPlayerName(const char* name) {
  // Without a current roster the name is dropped, not remembered, so the roster must be created
  // and made current first.
  if (!opponentRoster || !opponentRoster->careerPlayerName) return;
  char* buffer = opponentRoster->careerPlayerName;
  std::size_t n = 0;
  // Stops at n = 31 so that a zero always fits: a 40-byte name keeps its first 31 bytes. A null
  // name copies nothing and so empties the buffer.
  while (name && n + 1 < kCareerPlayerNameBytes && name[n] != 0) {
    buffer[n] = name[n];
    ++n;
  }
  // Clears everything after the copied bytes, which both ends the string and removes the tail of a
  // longer earlier name.
  std::memset(buffer + n, 0, kCareerPlayerNameBytes - n);
}
