/*
 * Wraps an archive manager's life and its streams in plain functions; what is created or opened
 * here goes back through the matching function.
 */
#include "engine/graphics/resource_link.h"

#include "engine/io/archive_manager.h"
#include "platform/files.h"

ArchiveManager* CreateResourceArchives(const WCHAR* baseFolder) {
  auto* manager = new ArchiveManager;
  manager->SetBaseFolder(baseFolder);
  return manager;
}

void DeleteResourceArchives(ArchiveManager* manager) { delete manager; }

ByteStream* OpenResource(ArchiveManager* manager, const WCHAR* member, const WCHAR* folder, const WCHAR* archive) {
  if (!manager || !member) return nullptr;
  // Resources are opened for reading, sharing reads and writes.
  return manager->Open(member, folder ? folder : u"", archive ? archive : u"", GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE);
}

// Accepts the null that OpenResource returns when the manager or member is missing.
void CloseResource(ByteStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}
