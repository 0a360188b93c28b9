// Builds .ark archives: the content generator and arktool write every archive
// the game reads through this one writer. Members are laid out in the order
// given, right after the directory, without gaps, so the same members always
// give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct ArchiveMemberSource {
  std::string name;  // 8-bit, 1 to 255 bytes, no NUL
  std::vector<BYTE> data;
};

// The archive bytes, or false with a one-line reason: an empty or too long
// name, a name with a NUL in it, two names equal without regard to letter case
// (the second could never be found), or more than 4 GiB in all.
bool BuildArchive(const std::vector<ArchiveMemberSource>& members, std::vector<BYTE>* archive, std::string* error);

// One member as the directory of an archive image lists it.
struct ArchiveListing {
  std::string name;
  DWORD offset;
  DWORD size;
};

// Reads the directory of a whole archive held in memory, with the checks the
// game applies; false (with a reason) for a damaged archive.
bool ReadArchiveListing(const BYTE* archive, std::size_t archiveSize, std::vector<ArchiveListing>* listing,
                        std::string* error);
