/*
 * Writes the pieces to a temporary file beside the target and renames it into place, with one ok
 * flag that skips the remaining steps after a failure. A successful save is then logged under its
 * bare file name.
 */
#include "game/save_file.h"

#include "game/data_folder.h"
#include "game/run_log.h"
#include "platform/files.h"
#include "platform/wide_format.h"

bool WriteSaveFile(const WCHAR* path, const SavePiece* pieces, int pieceCount) {
  WCHAR temporary[kDataFolderLength];
  if (FormatWide(temporary, kDataFolderLength, u"%s.new", path) < 0) return false;
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (int i = 0; i < pieceCount && ok; ++i) {
    DWORD written = 0;
    // A short write counts as failure even when WriteFile reports success.
    ok = WriteFile(file, pieces[i].bytes, pieces[i].count, &written, nullptr) && written == pieces[i].count;
  }
  ok = ok && FlushFileBuffers(file);
  // The handle was opened without sharing, so it must be closed before the rename or delete.
  CloseHandle(file);
  ok = ok && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING);
  if (!ok) {
    DeleteFileW(temporary);
    return false;
  }
  if (RunLogActive()) {
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p; ++p)
      if (*p == u'\\') name = p + 1;
    DWORD bytes = 0;
    for (int i = 0; i < pieceCount; ++i) bytes += pieces[i].count;
    LogLine("save").WStr("file", name).Int("bytes", bytes);
  }
  return true;
}
