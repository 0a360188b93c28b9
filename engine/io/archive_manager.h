// Finds the game's data by (member name, folder, archive name) below one base
// folder. Each archive is opened once, for reading and shared, and its
// directory kept; members come back as streams reading through the archive's
// file. When the archive or the member is missing, the loose file of the
// member's name in that folder is opened instead. A missing or damaged
// archive is not remembered: the next request tries it again.
#pragma once

#include <vector>

#include "engine/io/archive_format.h"
#include "engine/io/byte_stream.h"
#include "engine/io/file_stream.h"
#include "platform/types.h"

class ArchiveManager {
 public:
  // preload: read each archive whole into memory at first open and serve its
  // members from there. The game leaves it clear.
  explicit ArchiveManager(bool preload = false);
  virtual ~ArchiveManager();

  ArchiveManager(const ArchiveManager&) = delete;
  ArchiveManager& operator=(const ArchiveManager&) = delete;

  // A base folder of more than 255 characters is refused: the base becomes
  // empty and nothing below it opens.
  void SetBaseFolder(const WCHAR* path);
  const WCHAR* BaseFolder() const { return baseFolder; }

  // A new stream on the member, else on the loose file, else null. The caller
  // owns it: Close, then delete. folder may be empty.
  ByteStream* Open(const WCHAR* member, const WCHAR* folder, const WCHAR* archive, DWORD access, DWORD share);

  // "base\folder\name" (or "base\name" for an empty folder) as a FileStream
  // opened with the caller's access and share; null when it does not open.
  ByteStream* OpenLooseFile(const WCHAR* name, const WCHAR* folder, DWORD access, DWORD share);

  // The first entry of the archive whose name equals member without regard
  // to letter case.
  bool FindEntry(DWORD archiveIndex, const WCHAR* member, DWORD* entryIndex) const;

  ByteStream* OpenMember(DWORD archiveIndex, DWORD entryIndex);

  DWORD ArchiveCount() const { return archiveCount; }

 private:
  // Opens and checks a new archive; its index, or false when it is missing or
  // damaged (nothing is kept then).
  bool AddArchive(const WCHAR* archivePath, DWORD* archiveIndex);

  DWORD archiveCount;
  std::vector<FileStream*> archiveStreams;
  WCHAR baseFolder[kStreamPathLength];
  std::vector<ArchiveEntry*> directories;
  std::vector<DWORD> entryCounts;
  bool preload;
  std::vector<BYTE*> preloadedImages;
};

// The one manager of the running game, published by the graphics device.
extern ArchiveManager* archiveManager;
