// How the device reaches the resource archives: creating the archive manager,
// and opening and closing a resource stream through it.
#pragma once

#include "platform/types.h"

class ArchiveManager;
class ByteStream;

ArchiveManager* CreateResourceArchives(const WCHAR* baseFolder);
void DeleteResourceArchives(ArchiveManager* manager);
// A read stream for member of folder in archive, or NULL.
ByteStream* OpenResource(ArchiveManager* manager, const WCHAR* member, const WCHAR* folder,
                         const WCHAR* archive);
// Closes and deletes a stream from OpenResource.
void CloseResource(ByteStream* stream);
