// Model files in a scratch program folder, loaded through the archive manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/archive_manager.h"
#include "platform/files.h"
#include "tests/platform/host_folders.h"

// Roots the global archiveManager in a scratch program folder while a ModelFolder lives, and
// builds model bytes by hand for Put to store under Rooms/Test. The destructor body restores the
// saved pointer before manager itself is destroyed, so the global does not dangle.
struct ModelFolder {
  ScratchFolders folders;
  ArchiveManager manager;
  ArchiveManager* saved;
  ModelFolder() : saved(archiveManager) {
    manager.SetBaseFolder(ProgramFolder());
    archiveManager = &manager;
  }
  ~ModelFolder() { archiveManager = saved; }
  void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    folders.PutData("Rooms/Test/" + name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }
};

// Raw little-endian file bytes, written by hand (independent of the writer).
struct RawBytes {
  std::vector<std::uint8_t> b;
  void U8(int v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void U16(int v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Fill(int v, int n) { for (int i = 0; i < n; ++i) U8(v); }
  // Comes to 260 bytes: 128 for the name with its NUL, 128 of filler, then the group count twice.
  void Header(int groups) {
    const char name[] = "raw";
    for (char c : name) U8(c);
    Fill(0xCD, 128 - static_cast<int>(sizeof name));
    Fill(0xCC, 128);
    U16(groups);
    U16(groups);
  }
  // Comes to 28 bytes; a is the attribute block's size, followed by the point count, type and
  // index count.
  void GroupHeader(std::uint32_t a, int v, int t, int i) {
    U32(0); Fill(0xCC, 4); U32(0); Fill(0xCC, 4);
    U32(a); U16(v); U16(t); U16(i); Fill(0xCC, 2);
  }
  void Points(int n) {
    for (int k = 0; k < n; ++k) { U32(k << 16); U32(static_cast<std::uint32_t>(-(k << 16))); U32(10 << 16); U32(0); }
  }
};

inline const WCHAR* kTestFolder = u"Rooms\\Test";
inline const WCHAR* kTestArchive = u"Test.ark";
