// The registry stand-in: DWORD values under the current user, the JSON file a
// run starts from and writes back, and the file's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry.h"

namespace {

std::filesystem::path TempFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anything loads it.
void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Puts the value together from little-endian bytes, so 30 75 00 00 in hex gives 0x7530, or 30000.
// The top byte is widened to DWORD before its shift, because 0xFF << 24 does not fit a signed int.
// Success or failure is reported only through result.
DWORD Query(HKEY key, const WCHAR* name, LONG* result) {
  BYTE bytes[4] = {};
  DWORD type = 0, size = 4;
  *result = RegQueryValueExW(key, name, nullptr, &type, bytes, &size);
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

}  // namespace

TEST(Registry, ValuesRoundTripThroughTheFileWithoutRegardToCase) {
  const auto file = TempFile("feltmoor_registry_round_trip.json");
  // Four backslashes in the source are two in the JSON text and one in the key name.
  Write(file, "{\"HKEY_CURRENT_USER\\\\ControlPanel\\\\Backlight\": {\"BatteryTimeout\": 30000, \"ACTimeout\": 4294967295},\n"
              " \"HKEY_CURRENT_USER\\\\Empty\": {}}");
  std::string error;
  ASSERT_TRUE(RegistryLoadFile(file.string(), &error)) << error;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"controlpanel\\BACKLIGHT", 0, 0, &key), ERROR_SUCCESS);
  LONG result = 0;
  EXPECT_EQ(Query(key, u"batterytimeout", &result), 30000u);
  EXPECT_EQ(result, ERROR_SUCCESS);
  EXPECT_EQ(Query(key, u"ACTimeout", &result), 0xFFFFFFFFu);
  Query(key, u"Missing", &result);
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
  const BYTE seven[4] = {7, 0, 0, 0};
  EXPECT_EQ(RegSetValueExW(key, u"New", 0, REG_DWORD, seven, 4), ERROR_SUCCESS);
  // Two bytes cannot hold a DWORD, so the size is refused.
  EXPECT_EQ(RegSetValueExW(key, u"Short", 0, REG_DWORD, seven, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(key, u"ACTimeout"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"ACTimeout"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  HKEY none = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Nowhere", 0, 0, &none), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(RegistrySaveFile(file.string()));
  // Loading again makes the checks below see what was written to disk, not what was still in
  // memory. RegistryPeek takes its path without the HKEY_CURRENT_USER prefix.
  ASSERT_TRUE(RegistryLoadFile(file.string(), &error)) << Read(file);
  DWORD v = 0;
  EXPECT_TRUE(RegistryPeek("ControlPanel\\Backlight", "BatteryTimeout", &v));
  EXPECT_EQ(v, 30000u);
  EXPECT_TRUE(RegistryPeek("ControlPanel\\Backlight", "New", &v));
  EXPECT_EQ(v, 7u);
  EXPECT_FALSE(RegistryPeek("ControlPanel\\Backlight", "ACTimeout", &v));
  // No .new file may remain beside the saved one.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));

  // A missing file is a new, empty registry.
  std::filesystem::remove(file);
  ASSERT_TRUE(RegistryLoadFile(file.string(), &error));
  EXPECT_FALSE(RegistryPeek("ControlPanel\\Backlight", "BatteryTimeout", &v));
}

TEST(Registry, MalformedFilesAreRefusedAndLeaveTheRegistryAsItWas) {
  RegistryClear();
  // A marker value that each refused load must leave in place.
  RegistryPoke("Kept", "Value", 5);
  const auto file = TempFile("feltmoor_registry_bad.json");
  for (const char* text : {"", "[]", "{\"k\": 5}", "{\"k\": {\"v\": -1}}", "{\"k\": {\"v\": 4294967296}}",
                           "{\"k\": {\"v\": 1.5}}", "{\"k\": {\"v\": \"text\"}}", "{\"k\": {\"v\": 1}", "{} extra",
                           "{\"k\\u0041\": {}}"}) {
    Write(file, text);
    std::string error;
    EXPECT_FALSE(RegistryLoadFile(file.string(), &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    DWORD v = 0;
    EXPECT_TRUE(RegistryPeek("Kept", "Value", &v)) << text;
  }
}
