// Helpers shared by the image and font tests: temporary files, running the
// reference tools, reading their PNM and raw output.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace testsupport {

// A folder for this process's fixture files, removed when the process ends.
inline std::filesystem::path TempFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() / ("feltmoor_images_" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.path;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool ToolPresent(const char* path) { return std::filesystem::exists(path); }

// Runs a shell command; true when it exits 0.
inline bool RunCommand(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

inline std::string Quote(const std::filesystem::path& p) {
  std::string q(1, '\'');
  q.append(p.string());
  q.push_back('\'');
  return q;
}

// A binary PGM (P5) or PPM (P6) with maxval 255.
struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> data;
};

inline Pnm ReadPnm(const std::filesystem::path& path) {
  std::vector<std::uint8_t> b = ReadBytes(path);
  Pnm out;
  std::size_t pos = 0;
  auto token = [&]() {
    while (pos < b.size() && (std::isspace(b[pos]) || b[pos] == '#')) {
      if (b[pos] == '#')
        while (pos < b.size() && b[pos] != '\n') ++pos;
      else
        ++pos;
    }
    std::string t;
    while (pos < b.size() && !std::isspace(b[pos])) t += static_cast<char>(b[pos++]);
    return t;
  };
  std::string magic = token();
  if (magic != "P5" && magic != "P6") throw std::runtime_error("not a binary PNM: " + path.string());
  out.channels = magic == "P6" ? 3 : 1;
  out.width = std::stoi(token());
  out.height = std::stoi(token());
  if (std::stoi(token()) != 255) throw std::runtime_error("PNM maxval is not 255");
  ++pos;  // the single whitespace after maxval
  out.data.assign(b.begin() + static_cast<std::ptrdiff_t>(pos), b.end());
  if (out.data.size() != static_cast<std::size_t>(out.width) * out.height * out.channels)
    throw std::runtime_error("PNM size mismatch");
  return out;
}

// Small deterministic generator for fixtures.
struct Lcg {
  std::uint32_t s;
  explicit Lcg(std::uint32_t seed) : s(seed) {}
  std::uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
};

}  // namespace testsupport
