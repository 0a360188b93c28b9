/*
 * Wraps one system file handle as a byte stream. INVALID_HANDLE_VALUE is the closed state, and
 * each operation tests for it through IsOpen before touching the system, so a failed Open needs no
 * special care in later calls. Read, Write and Seek carry position along with the system's file
 * pointer, while Tell asks the system itself.
 */
#include "engine/io/file_stream.h"

#include "platform/files.h"
#include "platform/strings.h"

FileStream::FileStream() : handle(INVALID_HANDLE_VALUE), position(0), path{} {}

bool FileStream::Open(const WCHAR* newPath, DWORD access, DWORD share) {
  bool fits = WideCopyBounded(path, kStreamPathLength, newPath);
  DWORD disposition = (access & kStreamOpenAlways) ? OPEN_ALWAYS : OPEN_EXISTING;
  // The create bit is this class's own, so it is masked out before the access word reaches the
  // system.
  handle = fits ? CreateFileW(path, access & ~kStreamOpenAlways, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr)
                : INVALID_HANDLE_VALUE;
  return IsOpen();
}

bool FileStream::IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

DWORD FileStream::Read(void* buffer, DWORD count) {
  if (!IsOpen()) return 0;
  DWORD got = 0;
  ReadFile(handle, buffer, count, &got, nullptr);
  position += got;
  return got;
}

DWORD FileStream::Write(const void* buffer, DWORD count) {
  if (!IsOpen()) return 0;
  DWORD put = 0;
  WriteFile(handle, buffer, count, &put, nullptr);
  position += put;
  return put;
}

DWORD FileStream::Seek(LONG offset, DWORD origin) {
  if (!IsOpen()) return 0;
  // An origin the system does not know leaves the stream where it is.
  if (origin > FILE_END) return position;
  position = SetFilePointer(handle, offset, nullptr, origin);
  return position;
}

void FileStream::Close() {
  if (IsOpen()) CloseHandle(handle);
  // Resetting the handle keeps a second Close from closing it again.
  handle = INVALID_HANDLE_VALUE;
}

DWORD FileStream::Size() {
  if (!IsOpen()) return 0;
  DWORD noted = Seek(0, 1);
  DWORD end = Seek(0, 2);
  Seek(static_cast<LONG>(noted), 0);
  return end;
}

DWORD FileStream::Tell() const {
  if (!IsOpen()) return 0;
  return SetFilePointer(handle, 0, nullptr, FILE_CURRENT);
}
