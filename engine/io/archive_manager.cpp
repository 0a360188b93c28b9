/*
 * Turns a request for a member into a stream. Open builds the archive's path and looks for it
 * among those already open; AddArchive reads and checks a new one, FindEntry searches its
 * directory and OpenMember wraps the match, while a miss at any lookup step leads to
 * OpenLooseFile. The vectors run in parallel, one element per archive at the same index. An
 * ArchiveMemberStream borrows the archive's handle, so it must not be read after the manager is
 * destroyed.
 */
#include "engine/io/archive_manager.h"

#include <cstdlib>
#include <new>

#include "engine/io/archive_member_stream.h"
#include "engine/io/memory_stream.h"
#include "platform/strings.h"
#include "platform/wide_format.h"

ArchiveManager* archiveManager = nullptr;

namespace {

// The game's access word for everything read through the manager.
constexpr DWORD kArchiveAccess = kStreamRead;
constexpr DWORD kArchiveShare = 3;  // read and write sharing

const WCHAR kEmpty[] = u"";

}  // namespace

ArchiveManager::ArchiveManager(bool preloadArchives) : archiveCount(0), baseFolder{}, preload(preloadArchives) {}

// Releases match the allocations in AddArchive: directories come from new[], images from calloc.
// Without preload the images are null, which free accepts.
ArchiveManager::~ArchiveManager() {
  for (DWORD i = 0; i < archiveCount; ++i) {
    archiveStreams[i]->Close();
    delete archiveStreams[i];
    delete[] directories[i];
    std::free(preloadedImages[i]);
  }
}

// A folder too long for the record is not cut short (that would name some
// other folder): the base stays empty, which names no file.
void ArchiveManager::SetBaseFolder(const WCHAR* path) {
  if (!WideCopyBounded(baseFolder, kStreamPathLength, path)) baseFolder[0] = 0;
}

ByteStream* ArchiveManager::OpenLooseFile(const WCHAR* name, const WCHAR* folder, DWORD access, DWORD share) {
  WCHAR path[kStreamPathLength];
  // An empty folder gets its own format, so the path has no doubled separator.
  int n = (folder && folder[0] != 0) ? FormatWide(path, kStreamPathLength, u"%s\\%s\\%s", baseFolder, folder, name)
                                     : FormatWide(path, kStreamPathLength, u"%s\\%s", baseFolder, name);
  if (n < 0) return nullptr;  // longer than a path can be
  FileStream* stream = new FileStream();
  if (!stream->Open(path, access, share)) {
    delete stream;
    return nullptr;
  }
  return stream;
}

bool ArchiveManager::FindEntry(DWORD archiveIndex, const WCHAR* member, DWORD* entryIndex) const {
  char name[kArchiveNameLength];
  // A name too long for a directory entry matches none.
  if (!NarrowString(name, sizeof name, member)) return false;
  const ArchiveEntry* entries = directories[archiveIndex];
  for (DWORD i = 0; i < entryCounts[archiveIndex]; ++i) {
    if (NarrowCompareNoCase(name, entries[i].name, kArchiveNameLength) == 0) {
      *entryIndex = i;
      return true;
    }
  }
  return false;
}

// Neither index is range-checked; they must come from a kept archive and a successful FindEntry.
ByteStream* ArchiveManager::OpenMember(DWORD archiveIndex, DWORD entryIndex) {
  const FileStream* archive = archiveStreams[archiveIndex];
  const ArchiveEntry& entry = directories[archiveIndex][entryIndex];
  if (preload) {
    return new MemoryStream(archive->Handle(), archive->Position(), entry.offset, entry.size,
                            preloadedImages[archiveIndex]);
  }
  return new ArchiveMemberStream(archive->Handle(), archive->Position(), entry.offset, entry.size);
}

// Reads the count, the directory and, for preload, the rest strictly in file order, so no seek is
// needed between them. *archiveIndex is written only on success.
bool ArchiveManager::AddArchive(const WCHAR* archivePath, DWORD* archiveIndex) {
  FileStream* stream = new FileStream();
  if (!stream->Open(archivePath, kArchiveAccess, kArchiveShare)) {
    delete stream;
    return false;
  }
  // A directory that does not fit in the file, or an entry without a
  // terminated name or reaching past the end, makes the whole archive unusable.
  DWORD fileSize = stream->Size();
  DWORD count = 0;
  ArchiveEntry* entries = nullptr;
  BYTE* image = nullptr;
  bool good = stream->Read(&count, kArchiveCountBytes) == kArchiveCountBytes && ArchiveCountFits(count, fileSize);
  if (good) {
    DWORD directoryBytes = kArchiveEntryBytes * count;  // fits: it is below the file size
    entries = new (std::nothrow) ArchiveEntry[count > 0 ? count : 1];
    good = entries != nullptr && stream->Read(entries, directoryBytes) == directoryBytes &&
           ArchiveEntriesValid(entries, count, fileSize);
  }
  if (good && preload) {
    // The image keeps the file's own layout, so an entry's offset indexes it directly. With 2
    // entries the directory ends at 4 + 2 * 264 = 532; reading resumes there, and the bytes before
    // it stay zero.
    DWORD start = static_cast<DWORD>(ArchiveDirectoryBytes(count));
    image = static_cast<BYTE*>(std::calloc(fileSize > 0 ? fileSize : 1, 1));
    good = image != nullptr && stream->Read(image + start, fileSize - start) == fileSize - start;
  }
  // One exit for every failure: entries and image may still be null, which both releases accept.
  if (!good) {
    delete[] entries;
    std::free(image);
    stream->Close();
    delete stream;
    return false;
  }
  // From here the manager owns all three. The pushes stay together so that one index keeps naming
  // the same archive in every vector.
  archiveStreams.push_back(stream);
  directories.push_back(entries);
  entryCounts.push_back(count);
  preloadedImages.push_back(image);
  *archiveIndex = archiveCount++;
  return true;
}

ByteStream* ArchiveManager::Open(const WCHAR* member, const WCHAR* folder, const WCHAR* archive, DWORD access,
                                 DWORD share) {
  if (folder == nullptr) folder = kEmpty;
  WCHAR archivePath[kStreamPathLength];
  if (FormatWide(archivePath, kStreamPathLength, u"%s\\%s\\%s", baseFolder, folder, archive) < 0) {
    return OpenLooseFile(member, folder, access, share);
  }
  DWORD index = 0;
  bool known = false;
  for (DWORD i = 0; i < archiveCount && !known; ++i) {
    // Compared without regard to case, so a path spelled with other capitals reuses the open
    // archive instead of adding it twice.
    if (WideCompareNoCase(archiveStreams[i]->Path(), archivePath) == 0) {
      index = i;
      known = true;
    }
  }
  // access and share matter only for loose files; archive members use the mode their archive was
  // opened with.
  if (!known && !AddArchive(archivePath, &index)) return OpenLooseFile(member, folder, access, share);
  DWORD entry = 0;
  if (FindEntry(index, member, &entry)) return OpenMember(index, entry);
  return OpenLooseFile(member, folder, access, share);
}
