/*
 * Converts between a list of members and the bytes of an archive. BuildArchive validates
 * everything and totals the size before it touches the output, then writes count, entries and data
 * in one pass. ReadArchiveListing goes the other way, checking the directory's extent before it
 * reads entries and each entry before it lists it. Both report the first problem found through
 * error and return false.
 */
#include "engine/io/archive_writer.h"

#include <cstring>

#include "engine/io/archive_format.h"
#include "platform/strings.h"

namespace {

// Low byte first by shifting, whatever the host's byte order: 0x0108 is stored as 08 01 00 00.
void PutWord(BYTE* at, DWORD v) {
  at[0] = static_cast<BYTE>(v);
  at[1] = static_cast<BYTE>(v >> 8);
  at[2] = static_cast<BYTE>(v >> 16);
  at[3] = static_cast<BYTE>(v >> 24);
}

DWORD GetWord(const BYTE* at) {
  return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
         static_cast<DWORD>(at[3]) << 24;
}

}  // namespace

bool BuildArchive(const std::vector<ArchiveMemberSource>& members, std::vector<BYTE>* archive, std::string* error) {
  std::uint64_t total = ArchiveDirectoryBytes(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& name = members[i].name;
    if (name.empty()) {
      *error = "member " + std::to_string(i + 1) + " has an empty name";
      return false;
    }
    if (name.size() >= kArchiveNameLength) {
      *error = "member name longer than 255 bytes: " + name.substr(0, 40) + "...";
      return false;
    }
    if (name.find('\0') != std::string::npos) {
      *error = "member name contains a NUL byte";
      return false;
    }
    // Compares with every earlier member, so the work grows with the square of the count. The
    // cheap length test comes first.
    for (std::size_t j = 0; j < i; ++j) {
      const std::string& other = members[j].name;
      if (other.size() == name.size() && NarrowCompareNoCase(other.c_str(), name.c_str(), name.size()) == 0) {
        *error = "duplicate member name (letter case ignored): " + name;
        return false;
      }
    }
    total += members[i].data.size();
  }
  // Once the 64-bit total passes, the 32-bit offsets and sizes below cannot overflow.
  if (total > 0xFFFFFFFFull) {
    *error = "archive would exceed 4 GiB";
    return false;
  }
  // The zero fill supplies each name's terminator and padding, as only the name's own bytes are
  // copied in.
  archive->assign(static_cast<std::size_t>(total), 0);
  BYTE* out = archive->data();
  PutWord(out, static_cast<DWORD>(members.size()));
  // Data starts right after the directory. Two members of 10 and 20 bytes get offsets 532 and 542,
  // and the archive is 562 bytes long.
  DWORD dataAt = static_cast<DWORD>(ArchiveDirectoryBytes(members.size()));
  for (std::size_t i = 0; i < members.size(); ++i) {
    BYTE* entry = out + kArchiveCountBytes + kArchiveEntryBytes * i;
    std::memcpy(entry, members[i].name.data(), members[i].name.size());
    DWORD size = static_cast<DWORD>(members[i].data.size());
    PutWord(entry + kArchiveNameLength, dataAt);
    PutWord(entry + kArchiveNameLength + 4, size);
    if (size > 0) std::memcpy(out + dataAt, members[i].data.data(), size);
    dataAt += size;
  }
  return true;
}

bool ReadArchiveListing(const BYTE* archive, std::size_t archiveSize, std::vector<ArchiveListing>* listing,
                        std::string* error) {
  listing->clear();
  if (archiveSize > 0xFFFFFFFFull) {
    *error = "file larger than 4 GiB";
    return false;
  }
  DWORD fileSize = static_cast<DWORD>(archiveSize);
  if (fileSize < kArchiveCountBytes) {
    *error = "file shorter than the entry count";
    return false;
  }
  DWORD count = GetWord(archive);
  if (!ArchiveCountFits(count, fileSize)) {
    *error = "directory of " + std::to_string(count) + " entries runs past the end of the file";
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* entry = archive + kArchiveCountBytes + kArchiveEntryBytes * i;
    ArchiveEntry e;
    std::memcpy(e.name, entry, kArchiveNameLength);
    e.offset = GetWord(entry + kArchiveNameLength);
    e.size = GetWord(entry + kArchiveNameLength + 4);
    // Must precede building the string below, which reads up to the terminator.
    if (!ArchiveEntriesValid(&e, 1, fileSize)) {
      *error = "entry " + std::to_string(i) + " has an unterminated name or lies past the end of the file";
      // Drops the entries already listed, so a damaged archive yields no partial listing.
      listing->clear();
      return false;
    }
    listing->push_back(ArchiveListing{std::string(e.name), e.offset, e.size});
  }
  return true;
}
