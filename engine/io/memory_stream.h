// One member of an archive held whole in memory (only when the archive
// manager preloads archives). The image belongs to the manager.
#pragma once

#include "engine/io/archive_member_stream.h"

class MemoryStream : public ArchiveMemberStream {
 public:
  MemoryStream(HANDLE archiveHandle, DWORD archivePosition, DWORD memberOffset, DWORD memberSize,
               const BYTE* archiveImage);

  DWORD Read(void* buffer, DWORD count) override;
  DWORD Write(const void* buffer, DWORD count) override;
  // As the file-backed member computes it, touching no file: a target before
  // the start of the archive gives the same result a refused file seek does.
  DWORD Seek(LONG offset, DWORD origin) override;
  void Close() override;
  DWORD Size() override;

 private:
  const BYTE* image;
};
