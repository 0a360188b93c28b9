#include "engine/graphics/resource_link.h"

// The archive layer is not part of this build yet: no resources can be found.
ArchiveManager* CreateResourceArchives(const WCHAR*) { return nullptr; }
void DeleteResourceArchives(ArchiveManager*) {}
ByteStream* OpenResource(ArchiveManager*, const WCHAR*, const WCHAR*, const WCHAR*) { return nullptr; }
void CloseResource(ByteStream*) {}
