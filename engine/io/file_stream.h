// A plain file behind the stream interface.
#pragma once

#include "engine/io/byte_stream.h"
#include "platform/types.h"

// Access word of FileStream::Open: the read and write bits of the system,
// plus bit 1 asking for the file to be created when missing (never truncated).
constexpr DWORD kStreamRead = 0x80000000u;
constexpr DWORD kStreamWrite = 0x40000000u;
constexpr DWORD kStreamOpenAlways = 0x2u;

constexpr int kStreamPathLength = 256;  // including the terminator

class FileStream : public ByteStream {
 public:
  FileStream();

  // Opens path with the access word above and the system share mode. The
  // handle and the path are kept whatever the outcome; true when open. A path
  // of more than 255 characters is kept cut short and opens nothing.
  bool Open(const WCHAR* path, DWORD access, DWORD share);

  // All of these do nothing and return 0 while the stream is closed.
  DWORD Read(void* buffer, DWORD count) override;
  DWORD Write(const void* buffer, DWORD count) override;
  // Sets the system file pointer and keeps the new absolute position (a
  // refused move keeps 0xFFFFFFFF). An origin other than 0, 1 or 2 moves
  // nothing and returns the current position.
  DWORD Seek(LONG offset, DWORD origin) override;
  void Close() override;
  // Measured with three seeks, leaving the position where it was.
  DWORD Size() override;

  // The system file pointer, not moved.
  DWORD Tell() const;

  bool IsOpen() const;
  const WCHAR* Path() const { return path; }
  HANDLE Handle() const { return handle; }
  DWORD Position() const { return position; }

 protected:
  HANDLE handle;
  DWORD position;  // the stream's idea of where it is
  WCHAR path[kStreamPathLength];
};
