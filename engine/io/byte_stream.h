// The one interface all of the game's file input and output goes through.
//
// Deleting a stream never closes it: the owner calls Close first, then deletes.
#pragma once

#include "platform/types.h"

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // Bytes transferred.
  virtual DWORD Read(void* buffer, DWORD count) = 0;
  virtual DWORD Write(const void* buffer, DWORD count) = 0;
  // origin 0 start, 1 current, 2 end. Returns the new position.
  virtual DWORD Seek(LONG offset, DWORD origin) = 0;
  virtual void Close() = 0;
  // Length in bytes.
  virtual DWORD Size() = 0;
};
