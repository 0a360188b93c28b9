// Reads the numbered resources of a Windows program file (PE32 or PE32+).
//   peres FILE TYPE ID            the bytes of resource TYPE/ID (first language) to stdout
//   peres --blank FILE TYPE ID OUT  a copy of FILE whose resource TYPE/ID starts with a NUL
//   peres --renumber FILE TYPE ID NEW OUT  a copy of FILE whose resource TYPE/ID is TYPE/NEW
//                                   (NEW must keep the type's ids in ascending order)
// Exits 1 with one line on stderr when the file is not a readable program or
// the resource is absent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Reader {
  const Bytes& b;
  bool ok = true;
  std::uint32_t U16(std::size_t at) {
    if (at > b.size() || b.size() - at < 2) return ok = false, 0;
    return b[at] | b[at + 1] << 8;
  }
  std::uint32_t U32(std::size_t at) {
    if (at > b.size() || b.size() - at < 4) return ok = false, 0;
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  }
};

struct Found {
  std::size_t offset = 0;  // file offset of the resource's bytes
  std::size_t size = 0;
  std::size_t idEntry = 0;  // file offset of the id's directory entry
};

// File offset of a relative virtual address, or SIZE_MAX.
std::size_t FileOffset(Reader& r, std::size_t sections, unsigned count, std::uint32_t rva) {
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t s = sections + 40 * i;
    const std::uint32_t va = r.U32(s + 12), raw = r.U32(s + 16), ptr = r.U32(s + 20);
    std::uint32_t vsize = r.U32(s + 8);
    if (vsize < raw) vsize = raw;
    if (r.ok && rva >= va && rva - va < vsize) {
      if (rva - va >= raw) return SIZE_MAX;
      return static_cast<std::size_t>(ptr) + (rva - va);
    }
  }
  return SIZE_MAX;
}

// The entry for `id` in the resource directory at `dir`, or 0 (with `first`,
// the first entry whatever its id); `at` receives the entry's file offset.
std::uint32_t FindEntry(Reader& r, std::size_t base, std::uint32_t dir, std::uint32_t id, bool first,
                        std::size_t* at = nullptr) {
  const std::size_t d = base + dir;
  const std::uint32_t named = r.U16(d + 12), ids = r.U16(d + 14);
  for (std::uint32_t i = 0; i < named + ids && r.ok; ++i) {
    const std::size_t e = d + 16 + 8 * i;
    const std::uint32_t name = r.U32(e);
    if (first || (!(name & 0x80000000u) && name == id)) {
      if (at != nullptr) *at = e;
      return r.U32(e + 4);
    }
  }
  return 0;
}

bool Locate(const Bytes& b, std::uint32_t type, std::uint32_t id, Found* found) {
  Reader r{b};
  const std::uint32_t pe = r.U32(0x3C);
  if (!r.ok || r.U16(0) != 0x5A4D || r.U32(pe) != 0x00004550u) return false;
  const std::size_t coff = pe + 4;
  const unsigned sectionCount = r.U16(coff + 2);
  const std::size_t optional = coff + 20, optionalSize = r.U16(coff + 16);
  const std::uint32_t magic = r.U16(optional);
  const std::size_t dirs = optional + (magic == 0x20b ? 112 : 96);
  if (!r.ok || (magic != 0x10b && magic != 0x20b) || dirs + 24 > optional + optionalSize) return false;
  const std::uint32_t resourceRva = r.U32(dirs + 2 * 8);
  const std::size_t sections = optional + optionalSize;
  const std::size_t base = FileOffset(r, sections, sectionCount, resourceRva);
  if (!r.ok || resourceRva == 0 || base == SIZE_MAX) return false;

  std::uint32_t entry = FindEntry(r, base, 0, type, false);
  if (!(entry & 0x80000000u)) return false;
  std::size_t idEntry = 0;
  entry = FindEntry(r, base, entry & 0x7FFFFFFFu, id, false, &idEntry);
  if (!(entry & 0x80000000u)) return false;
  entry = FindEntry(r, base, entry & 0x7FFFFFFFu, 0, true);
  if (!r.ok || entry == 0 || (entry & 0x80000000u)) return false;
  const std::uint32_t dataRva = r.U32(base + entry), size = r.U32(base + entry + 4);
  const std::size_t at = FileOffset(r, sections, sectionCount, dataRva);
  if (!r.ok || at == SIZE_MAX || at > b.size() || b.size() - at < size) return false;
  found->offset = at;
  found->size = size;
  found->idEntry = idEntry;
  return true;
}

bool ParseId(const char* text, std::uint32_t* id) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || v > 0xFFFF) return false;
  *id = static_cast<std::uint32_t>(v);
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "peres: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool blank = argc == 6 && std::string(argv[1]) == "--blank";
  const bool renumber = argc == 7 && std::string(argv[1]) == "--renumber";
  if (!blank && !renumber && argc != 4) {
    std::fprintf(stderr, "usage: peres FILE TYPE ID | peres --blank FILE TYPE ID OUT | "
                         "peres --renumber FILE TYPE ID NEW OUT\n");
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const int first = blank || renumber ? 2 : 1;
  std::uint32_t type = 0, id = 0;
  if (!ParseId(argv[first + 1], &type) || !ParseId(argv[first + 2], &id)) return Fail("bad resource number");
  std::ifstream in(argv[first], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[first]);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Found found;
  if (!Locate(bytes, type, id, &found)) {
    return Fail(std::string("no resource ") + argv[first + 1] + "/" + argv[first + 2] + " in " + argv[first]);
  }
  if (blank || renumber) {
    std::uint32_t newId = 0;
    if (blank) {
      if (found.size == 0) return Fail("the resource is already empty");
      bytes[found.offset] = 0;
    } else {
      if (!ParseId(argv[5], &newId)) return Fail("bad resource number");
      for (int k = 0; k < 4; ++k) bytes[found.idEntry + k] = static_cast<std::uint8_t>(newId >> (8 * k));
    }
    const char* target = argv[argc - 1];
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : Fail(std::string("cannot write ") + target);
  }
  return std::fwrite(bytes.data() + found.offset, 1, found.size, stdout) == found.size ? 0 : 1;
}
