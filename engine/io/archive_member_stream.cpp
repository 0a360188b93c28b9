/*
 * Presents a byte range of the archive file as a stream of its own. memberPosition records where
 * this stream stands, independent of the shared file pointer; Read moves that pointer if needed,
 * cuts the request to what is left and advances by the bytes really read.
 */
#include "engine/io/archive_member_stream.h"

#include "platform/files.h"

ArchiveMemberStream::ArchiveMemberStream(HANDLE archiveHandle, DWORD archivePosition, DWORD memberOffset,
                                         DWORD memberSize)
    : offset(memberOffset), size(memberSize), memberPosition(0) {
  handle = archiveHandle;
  position = archivePosition;
}

DWORD ArchiveMemberStream::Available(DWORD count) const {
  if (memberPosition >= size) return 0;
  DWORD left = size - memberPosition;
  return count < left ? count : left;
}

// The result counts from the start of the archive file. For a member at 1000 of size 50, distance
// -10 from the end gives 1000 + 50 - 10 = 1040, which Seek turns into member position 40.
DWORD ArchiveMemberStream::SeekTarget(LONG distance, DWORD origin) const {
  DWORD base = origin == 0 ? offset : origin == 1 ? offset + memberPosition : offset + size;
  return base + static_cast<DWORD>(distance);
}

DWORD ArchiveMemberStream::Read(void* buffer, DWORD count) {
  DWORD target = offset + memberPosition;
  position = Tell();
  if (position != target) {
    SetFilePointer(handle, static_cast<LONG>(target), nullptr, FILE_BEGIN);
  }
  DWORD wanted = Available(count);
  if (wanted == 0) return 0;
  DWORD got = FileStream::Read(buffer, wanted);
  memberPosition += got;
  return got;
}

DWORD ArchiveMemberStream::Write(const void* buffer, DWORD count) { return FileStream::Write(buffer, count); }

DWORD ArchiveMemberStream::Seek(LONG distance, DWORD origin) {
  if (origin > 2) return memberPosition;
  DWORD target = SeekTarget(distance, origin);
  DWORD absolute = SetFilePointer(handle, static_cast<LONG>(target), nullptr, FILE_BEGIN);
  // A target before the member wraps to a huge unsigned position: 990 - 1000 gives 4294967286.
  // Available sees that as past the end, so reads return 0.
  memberPosition = absolute - offset;
  return memberPosition;
}

void ArchiveMemberStream::Close() {}

DWORD ArchiveMemberStream::Size() { return size; }
