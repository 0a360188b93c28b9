/*
 * Prefers the graphics device's folder as long as that is not empty, and joins a folder and a file
 * name into one bounded path.
 */
#include "game/data_folder.h"

#include "engine/graphics/graphics_device.h"
#include "platform/files.h"
#include "platform/wide_format.h"

WCHAR dataFolder[kDataFolderLength] = {};

const WCHAR* ProgramBaseFolder() {
  if (graphicsDevice && graphicsDevice->baseFolder[0]) return graphicsDevice->baseFolder;
  return ProgramFolder();
}

bool FormSavePath(WCHAR* path, const WCHAR* folder, const WCHAR* name) {
  return FormatWide(path, kDataFolderLength, u"%s\\%s", folder, name) >= 0;
}
