// arktool: builds, lists and unpacks the game's .ark archives.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/archive_writer.h"
#include "platform/strings.h"
#include "tools/support/usage_error.h"

namespace {

const char kUsage[] =
    "usage: arktool create OUT.ark [--name NAME=FILE]... [FILE]...\n"
    "       arktool list [--json] ARK\n"
    "       arktool extract ARK NAME OUT\n"
    "\n"
    "create   writes an archive holding the files in the order given; a plain FILE is\n"
    "         stored under its file name, --name NAME=FILE stores FILE under NAME.\n"
    "         Names are 8-bit, 1 to 255 bytes, and must differ in more than letter case.\n"
    "list     prints one line per member: name, offset and size, tab-separated\n"
    "         (--json: an array of {\"name\", \"offset\", \"size\"} objects).\n"
    "extract  writes the member NAME (letter case ignored, first match, as the game\n"
    "         looks it up) to OUT; OUT \"-\" is standard output.\n";

// The one-line form that UsageError gets with a complaint; --help prints kUsage instead. The two
// texts repeat the same commands, so a new option has to go into both.
const char kUsageLine[] = "arktool create OUT.ark [--name NAME=FILE]... [FILE]... | list [--json] ARK | extract ARK NAME OUT";

// A task that went wrong. The message is the whole report: main prints it after "arktool: " and
// exits with 1, so each throw names the file or member concerned.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A bad command line rather than a failed task.
struct BadArguments : Failure {
  using Failure::Failure;
};

std::vector<BYTE> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot open " + path);
  // The extra parentheses round the first iterator keep this a variable; without them the line
  // would declare a function. Reading through the stream buffer takes each byte as it is,
  // whitespace included, and an empty file gives an empty vector.
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read " + path);
  return bytes;
}

// Written beside the target and renamed over it, so a failed run leaves no
// half-written file.
void WriteHostFile(const std::string& path, const BYTE* data, std::size_t size) {
  // Standard output can't be renamed into place, so "-" skips the temporary file. A member of size
  // 0 writes nothing and still succeeds.
  if (path == "-") {
    if (size > 0 && std::fwrite(data, 1, size, stdout) != size) throw Failure("cannot write to standard output");
    std::fflush(stdout);
    return;
  }
  // Same folder as the target, so the rename doesn't have to cross file systems.
  std::string temporary = path + ".part";
  {
    // The inner block ends the stream's life before the rename, so the file is closed by then.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure("cannot create " + path);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Pushes the buffered bytes out now, so a full disk shows in the check below. Left to the
    // destructor, the error would go unreported.
    out.flush();
    if (!out) {
      // Closed first, because some systems refuse to delete a file that is still open.
      out.close();
      std::remove(temporary.c_str());
      throw Failure("cannot write " + path);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw Failure("cannot create " + path);
  }
}

// Cuts at the last '/' only: "art/ui/Glow.tga" gives "Glow.tga", and a path without a slash comes
// back whole.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);  // bytes read as Latin-1
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Turns a false result into a Failure, so callers get a usable listing or none; path serves the
// message only. Extract uses the offsets as positions in the same byte vector.
std::vector<ArchiveListing> ListArchive(const std::vector<BYTE>& archive, const std::string& path) {
  std::vector<ArchiveListing> listing;
  std::string error;
  if (!ReadArchiveListing(archive.data(), archive.size(), &listing, &error)) {
    throw Failure(path + " is not an archive: " + error);
  }
  return listing;
}

// The first argument is the output and the rest are members. Inputs are read and the archive built
// in memory before anything is written, so a missing input leaves an existing output as it was.
int Create(const std::vector<std::string>& args) {
  if (args.empty()) throw BadArguments("create needs an output archive");
  std::vector<ArchiveMemberSource> members;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string name, file;
    if (args[i] == "--name") {
      if (i + 1 >= args.size()) throw BadArguments("--name needs NAME=FILE");
      std::string pair = args[++i];
      // The first '=' splits the pair: "a=b=c" stores file "b=c" under "a". A member name given
      // this way therefore can't hold an '='.
      std::size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size()) throw BadArguments("--name needs NAME=FILE, got " + pair);
      name = pair.substr(0, eq);
      file = pair.substr(eq + 1);
    } else if (args[i].rfind("--name=", 0) == 0) {
      throw BadArguments("write --name NAME=FILE as two arguments");
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A lone "-" doesn't get here; it is taken as the name of an ordinary file.
      throw BadArguments("unknown option " + args[i]);
    } else {
      file = args[i];
      name = BaseName(file);
    }
    members.push_back({name, ReadHostFile(file)});
  }
  std::vector<BYTE> archive;
  std::string error;
  if (!BuildArchive(members, &archive, &error)) throw Failure(error);
  WriteHostFile(args[0], archive.data(), archive.size());
  return 0;
}

int List(const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--json") {
      json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw BadArguments("unknown option " + a);
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 1) throw BadArguments("list needs exactly one archive");
  std::vector<BYTE> archive = ReadHostFile(rest[0]);
  std::vector<ArchiveListing> listing = ListArchive(archive, rest[0]);
  if (json) {
    std::printf("[");
    for (std::size_t i = 0; i < listing.size(); ++i) {
      // The comma goes before each entry but the first. An empty archive prints "[]", since the
      // closing line break is left out too.
      std::printf("%s\n  {\"name\": %s, \"offset\": %u, \"size\": %u}", i ? "," : "", JsonString(listing[i].name).c_str(),
                  listing[i].offset, listing[i].size);
    }
    std::printf("%s]\n", listing.empty() ? "" : "\n");
  } else {
    for (const ArchiveListing& e : listing) std::printf("%s\t%u\t%u\n", e.name.c_str(), e.offset, e.size);
  }
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 3) throw BadArguments("extract needs ARK NAME OUT");
  std::vector<BYTE> archive = ReadHostFile(args[0]);
  std::vector<ArchiveListing> listing = ListArchive(archive, args[0]);
  for (const ArchiveListing& e : listing) {
    // The sizes are compared first because NarrowCompareNoCase is given a length: without that
    // test, "ball" would also match the start of "ball.tga".
    if (e.name.size() == args[1].size() && NarrowCompareNoCase(e.name.c_str(), args[1].c_str(), e.name.size()) == 0) {
      WriteHostFile(args[2], archive.data() + e.offset, e.size);
      return 0;
    }
  }
  throw Failure("no member named " + args[1] + " in " + args[0]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The code below counts on UsageError not returning, since args[0] needs an element to read.
  if (args.empty()) UsageError("arktool", "no command", kUsageLine);
  // Help wins wherever it stands, so "create x.ark --help" prints the text and creates nothing.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  std::string command = args[0];
  // With the command gone, each handler finds its own first argument at index 0.
  args.erase(args.begin());
  try {
    if (command == "create") return Create(args);
    if (command == "list") return List(args);
    if (command == "extract") return Extract(args);
    throw BadArguments("unknown command " + command);
  } catch (const BadArguments& e) {
    // This handler has to stay ahead of the next one: BadArguments is a std::exception too, and
    // would otherwise end as a plain failure without the usage line.
    UsageError("arktool", e.what(), kUsageLine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arktool: %s\n", e.what());
    return 1;
  }
}
