// The .ark archive: a little-endian entry count N, then N directory entries
// of 264 bytes (a NUL-terminated, NUL-padded 8-bit name of 256 bytes, the
// member's offset from the start of the file, its size), then the member data
// in any order, reached only through the entries. No magic, no version.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/types.h"

constexpr DWORD kArchiveNameLength = 256;   // including the terminator
constexpr DWORD kArchiveEntryBytes = 264;
constexpr DWORD kArchiveCountBytes = 4;

// One directory entry exactly as stored.
struct ArchiveEntry {
  char name[kArchiveNameLength];
  DWORD offset;
  DWORD size;
};
static_assert(sizeof(ArchiveEntry) == kArchiveEntryBytes, "directory entries are read as stored");
static_assert(std::endian::native == std::endian::little, "entries are read as stored, little-endian");

// Bytes taken by the count and a directory of count entries (64-bit: a
// count from a file may be anything).
constexpr std::uint64_t ArchiveDirectoryBytes(std::uint64_t count) {
  return kArchiveCountBytes + kArchiveEntryBytes * count;
}

// Whether a directory of count entries can fit in a file of fileSize bytes.
bool ArchiveCountFits(DWORD count, DWORD fileSize);

// Whether every entry has a terminated name and lies inside the file.
bool ArchiveEntriesValid(const ArchiveEntry* entries, DWORD count, DWORD fileSize);
