// The handset's file calls, over the host file system.
//
// Paths are wide, absolute and use backslashes, as on the handset. Two folders
// exist: the program folder (ProgramFolder(), where the game and its archives
// live) and the personal folder (PersonalFolder(), where saves go). Each maps
// to a host directory: FELTMOOR_DATA for the program folder (default: the
// generated content folder beside the executable), FELTMOOR_HOME for the
// personal folder (default $XDG_DATA_HOME/feltmoor, else
// ~/.local/share/feltmoor). Below a root, backslashes become '/', repeated
// separators collapse, and each component is matched to the host directory
// entry without regard to letter case, as the handset's file system does.
// Paths outside the two folders, and "." or ".." components, name no file.
//
// Share modes are honoured between handles of this process: an open that
// conflicts with the access or share mode of a handle already open on the
// same file fails, as it would on the handset.
#pragma once

#include <string>

#include "platform/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Opens or creates a file. security and templateFile are ignored (pass null).
// Returns INVALID_HANDLE_VALUE on failure; a directory is not a file.
HANDLE CreateFileW(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// One read of up to bytesToRead bytes; *bytesRead is what arrived (fewer at
// the end of the file, 0 at or past it). Fails on a handle without read access.
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);

// One write; *bytesWritten is what was stored. Fails, storing nothing, on a
// handle without write access.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void* overlapped);

// Moves the file pointer; distanceHigh (may be null) carries the upper 32
// bits of a 64-bit signed distance, else the distance is a signed 32-bit value.
// Returns the low 32 bits of the new position (the high bits go back through
// distanceHigh). Moving past the end is allowed; moving before the start
// fails with INVALID_SET_FILE_POINTER and leaves the pointer where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);

BOOL CloseHandle(HANDLE object);

// Writes what the file holds through to the storage.
BOOL FlushFileBuffers(HANDLE file);

// Removes a file; fails on a folder or a missing file.
BOOL DeleteFileW(const WCHAR* fileName);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// Renames a file. With MOVEFILE_REPLACE_EXISTING an existing target is replaced
// in one step (a reader sees the old file or the new, never a mix); without it
// an existing target makes the call fail. Both names must lie in the same folder
// tree (program or personal).
BOOL MoveFileExW(const WCHAR* existingName, const WCHAR* newName, DWORD flags);

// The handset's names of the two folders (no trailing backslash).
const WCHAR* ProgramFolder();   // u"\\Program Files\\Feltmoor"
const WCHAR* PersonalFolder();  // u"\\My Documents"

// Chooses the host directories behind the two folders; an empty string goes
// back to the environment and the defaults. Tests and tools call it.
void SetHostFolders(const std::string& programDirectory, const std::string& personalDirectory);

// The host directories in use now.
std::string ProgramHostDirectory();
std::string PersonalHostDirectory();

// Creates the personal folder's host directory (and its parents) when missing.
bool EnsurePersonalFolder();

// The host path a handset path names, resolving letter case against what
// exists; the last component keeps its spelling when no entry matches it (so
// a new file can be created). Empty when the path lies outside both folders,
// has a "." or ".." component, or a folder on the way does not exist.
std::string MapHandsetPath(const WCHAR* path);
