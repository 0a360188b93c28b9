// Writing one of the game's save files so that a failure at any point leaves
// the previous file whole: the new contents go to "<name>.new" beside it, are
// flushed, and the new file then replaces the old in one rename.
#pragma once

#include "platform/types.h"

struct SavePiece {
  const void* bytes;
  DWORD count;
};

// Writes the pieces, in order, as the whole of the file at path. False (and
// the old file untouched) when anything fails. A finished save is a "save"
// line {file, bytes} in the run log.
bool WriteSaveFile(const WCHAR* path, const SavePiece* pieces, int pieceCount);
