#include "engine/graphics/resource_link.h"

#include "engine/io/archive_manager.h"
#include "engine/io/file_stream.h"

ArchiveManager* CreateResourceArchives(const WCHAR* baseFolder) {
  ArchiveManager* manager = new ArchiveManager;
  manager->SetBaseFolder(baseFolder);
  return manager;
}

void DeleteResourceArchives(ArchiveManager* manager) { delete manager; }

// Resources are opened for reading; they must exist.
ByteStream* OpenResource(ArchiveManager* manager, const WCHAR* member, const WCHAR* folder,
                         const WCHAR* archive) {
  if (manager == nullptr || member == nullptr) return nullptr;
  static const WCHAR kEmpty[] = u"";
  return manager->Open(member, folder ? folder : kEmpty, archive ? archive : kEmpty, kStreamRead, 1);
}

void CloseResource(ByteStream* stream) {
  if (stream == nullptr) return;
  stream->Close();
  delete stream;
}
