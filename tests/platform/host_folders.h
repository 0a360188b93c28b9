// A fresh pair of host directories behind the program and personal folders,
// removed again when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files.h"

class ScratchFolders {
 public:
  ScratchFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "feltmoor-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    root = mkdtemp(buffer.data());
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "home");
    SetHostFolders((root / "data").string(), (root / "home").string());
  }
  ~ScratchFolders() {
    SetHostFolders("", "");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::filesystem::path Data() const { return root / "data"; }
  std::filesystem::path Home() const { return root / "home"; }

  // Writes a host file below the program folder, making its folders.
  void PutData(const std::string& relative, const std::string& bytes) const { Put(Data() / relative, bytes); }
  void PutData(const std::string& relative, const std::vector<unsigned char>& bytes) const {
    Put(Data() / relative, std::string(bytes.begin(), bytes.end()));
  }

  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Get(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root;
};

// u"..." text from plain ASCII, for building paths in tests.
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
