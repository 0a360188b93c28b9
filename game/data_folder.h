// The folders the game's own files live in: the personal folder (`dataFolder`,
// filled by the shell at start-up) where every save is written, and the
// program's folder, read as a fallback for files a new installation ships.
#pragma once

#include "platform/types.h"

constexpr int kDataFolderLength = 260;

extern WCHAR dataFolder[kDataFolderLength];

// The graphics device's base folder once the device exists, else the
// program's folder.
const WCHAR* ProgramBaseFolder();

// Forms "<folder>\<name>" into path (kDataFolderLength units); false when it
// does not fit.
bool FormSavePath(WCHAR* path, const WCHAR* folder, const WCHAR* name);
