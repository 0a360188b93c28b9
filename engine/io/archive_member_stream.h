// One member of an open .ark archive, read through the archive's own file.
// The handle is the archive's: shared by every member stream of that archive,
// never owned, never closed here. Each read puts the shared file pointer back
// where this member needs it.
#pragma once

#include "engine/io/file_stream.h"

class ArchiveMemberStream : public FileStream {
 public:
  // The archive's handle and file position, and where the member lies in it.
  ArchiveMemberStream(HANDLE archiveHandle, DWORD archivePosition, DWORD memberOffset, DWORD memberSize);

  DWORD Read(void* buffer, DWORD count) override;
  // Goes to the archive file at its current pointer; archives are open for
  // reading only, so nothing is written and 0 comes back.
  DWORD Write(const void* buffer, DWORD count) override;
  // Relative to the member's start (0), its current position (1) or its end
  // (2). Not clamped to the member: reads at or past its end, or before its
  // start, return 0. Returns the new member position. An origin other than
  // 0, 1 or 2 moves nothing.
  DWORD Seek(LONG offset, DWORD origin) override;
  void Close() override;
  DWORD Size() override;

  DWORD Offset() const { return offset; }
  DWORD MemberPosition() const { return memberPosition; }

 protected:
  // Bytes a read of count may take from the current member position: none at
  // or past the member's end.
  DWORD Available(DWORD count) const;
  // The member-relative target of a seek, before it is applied.
  DWORD SeekTarget(LONG distance, DWORD origin) const;

  DWORD offset;          // start of the member, from the start of the archive file
  DWORD size;            // member length
  DWORD memberPosition;  // 0..size in normal use
};
