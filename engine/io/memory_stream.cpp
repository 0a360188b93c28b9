/*
 * Reads an archive member by copying from an image of the archive in memory. Read and Seek share
 * memberPosition, counted from the member's start, while offset is the member's place in the
 * image. Writes transfer nothing.
 */
#include "engine/io/memory_stream.h"

#include <cstring>

#include "platform/files.h"

MemoryStream::MemoryStream(HANDLE archiveHandle, DWORD archivePosition, DWORD memberOffset, DWORD memberSize,
                           const BYTE* archiveImage)
    : ArchiveMemberStream(archiveHandle, archivePosition, memberOffset, memberSize), image(archiveImage) {}

DWORD MemoryStream::Read(void* buffer, DWORD count) {
  DWORD n = Available(count);
  if (n == 0) return 0;
  std::memcpy(buffer, image + offset + memberPosition, n);
  memberPosition += n;
  return n;
}

DWORD MemoryStream::Write(const void*, DWORD) { return 0; }

DWORD MemoryStream::Seek(LONG distance, DWORD origin) {
  if (origin > 2) return memberPosition;
  DWORD target = SeekTarget(distance, origin);
  // With offset 100, a target of -1 leaves memberPosition at 0xFFFFFF9B.
  DWORD absolute = static_cast<LONG>(target) < 0 ? INVALID_SET_FILE_POINTER : target;
  memberPosition = absolute - offset;
  return memberPosition;
}

void MemoryStream::Close() {}

DWORD MemoryStream::Size() { return size; }
