// The handset's registry: keys under the current user holding DWORD values,
// kept in memory for the run. A run can start from a JSON file of keys and
// values and write the registry back to it at the end:
//
//   {"HKEY_CURRENT_USER\\ControlPanel\\Backlight": {"ACTimeout": 60000}}
//
// Key paths and value names are matched without regard to letter case.
#pragma once

#include <string>

#include "platform/types.h"

using HKEY = HANDLE;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_INVALID_PARAMETER = 87;

constexpr DWORD REG_DWORD = 4;
constexpr DWORD KEY_ALL_ACCESS = 0x000F003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegCreateKeyExW(HKEY root, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY root, const WCHAR* subKey, DWORD options, DWORD access, HKEY* result);
// DWORD values only: *size must be at least 4 (it is set to 4).
LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, const WCHAR* name);
LONG RegCloseKey(HKEY key);

// The stand-in's own calls. Loading replaces the registry with the file's
// keys; a missing file gives an empty registry. False (with a one-line
// reason) when the file is not such an object of objects of whole numbers
// from 0 to 4294967295.
bool RegistryLoadFile(const std::string& path, std::string* error);
// Writes every key and value (whole file to "<path>.new", then renamed).
bool RegistrySaveFile(const std::string& path);
// The value of "HKEY_CURRENT_USER\<key>" name; false when there is none.
bool RegistryPeek(const char* key, const char* name, DWORD* value);
void RegistryPoke(const char* key, const char* name, DWORD value);
void RegistryClear();
