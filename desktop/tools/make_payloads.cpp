// Writes the installer's payloads into a folder: the application manager's INI
// file, the placeholder CAB archive (the handset package is built elsewhere;
// these bytes only stand in for it), the help document, and the welcome and
// licence texts (CR LF lines, NUL-terminated, as the wizard's pages show
// them). Same bytes on every run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/common/desktop_text.h"
#include "desktop/common/product.h"

namespace {

constexpr std::size_t kCabBytes = 48 * 1024;

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The text of a source file with its lines ended by CR LF.
bool ReadLines(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text->clear();
  for (char c : raw) {
    if (c == '\r') continue;
    if (c == '\n') text->push_back('\r');
    text->push_back(c);
  }
  return true;
}

bool CopyText(const std::string& from, const std::string& to, bool terminate) {
  std::string text;
  if (!ReadLines(from, &text)) return false;
  if (terminate) text.push_back('\0');
  return WriteFile(to, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "--out" || std::string(argv[3]) != "--texts") {
    std::fprintf(stderr, "usage: make_payloads --out DIR --texts SOURCE_DIR\n");
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const std::string out = argv[2];
  const std::string texts = argv[4];

  char ini[512];
  const std::size_t iniSize = desktop::FormatIni(ini, sizeof ini, DESKTOP_PRODUCT, DESKTOP_HANDSET_PROGRAM,
                                                 DESKTOP_CAB_NAME);
  // A fixed xorshift sequence: placeholder bytes that do not compress.
  std::vector<std::uint8_t> cab(kCabBytes);
  std::uint32_t x = 0x46656C74u;
  for (std::uint8_t& b : cab) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  if (iniSize == 0 || !WriteFile(out + "/" DESKTOP_INI_NAME, ini, iniSize) ||
      !WriteFile(out + "/" DESKTOP_CAB_NAME, cab.data(), cab.size()) ||
      !CopyText(texts + "/" DESKTOP_HELP_NAME, out + "/" DESKTOP_HELP_NAME, false) ||
      !CopyText(texts + "/welcome.txt", out + "/welcome.txt", true) ||
      !CopyText(texts + "/licence.txt", out + "/licence.txt", true)) {
    std::fprintf(stderr, "make_payloads: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
