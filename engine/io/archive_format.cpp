/*
 * Checks that a directory fits its file and that its entries are usable, before others rely on
 * them.
 */
#include "engine/io/archive_format.h"

#include <cstring>

bool ArchiveCountFits(DWORD count, DWORD fileSize) { return ArchiveDirectoryBytes(count) <= fileSize; }

bool ArchiveEntriesValid(const ArchiveEntry* entries, DWORD count, DWORD fileSize) {
  for (DWORD i = 0; i < count; ++i) {
    const ArchiveEntry& e = entries[i];
    if (std::memchr(e.name, 0, kArchiveNameLength) == nullptr) return false;
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass.
    if (static_cast<std::uint64_t>(e.offset) + e.size > fileSize) return false;
  }
  return true;
}
