// Fuzz target for the archive reader: the input is written as an archive file
// and opened through the archive manager, with and without preloading; the
// first entry's name, a loose file's name and an unknown name are looked up,
// and each stream is read and sought from every origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/io/archive_manager.h"
#include "platform/files.h"

namespace {

struct FuzzFolder {
  std::string dir;
  FuzzFolder() {
    char pattern[] = "/tmp/feltmoor-ark-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = made ? made : "/tmp";
    PutFile(dir + "/loose.bin", reinterpret_cast<const std::uint8_t*>("loose bytes"), 11);
  }
  ~FuzzFolder() {
    unlink((dir + "/fuzz.ark").c_str());
    unlink((dir + "/loose.bin").c_str());
    rmdir(dir.c_str());
  }
  static void PutFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
};

void Exercise(ByteStream* s) {
  if (!s) return;
  std::uint8_t buffer[512];
  DWORD size = s->Size();
  DWORD total = 0;
  while (total <= size && total < (1u << 20)) {
    DWORD n = s->Read(buffer, sizeof buffer);
    if (n == 0) break;
    total += n;
  }
  const LONG distances[] = {0, 1, -1, 7, -300, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  for (DWORD origin = 0; origin < 3; ++origin) {
    for (LONG d : distances) {
      s->Seek(d, origin);
      s->Read(buffer, 37);
    }
  }
  s->Write(buffer, 1);
  s->Close();
  delete s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzFolder folder;
  SetHostFolders(folder.dir, folder.dir);
  FuzzFolder::PutFile(folder.dir + "/fuzz.ark", data, size);

  // The first entry's name as stored, cut at 255 bytes.
  WCHAR firstName[256] = {};
  for (std::size_t i = 0; i < 255 && 4 + i < size && data[4 + i] != 0; ++i) firstName[i] = data[4 + i];

  for (bool preload : {false, true}) {
    ArchiveManager manager(preload);
    manager.SetBaseFolder(ProgramFolder());
    Exercise(manager.Open(firstName, u"", u"FUZZ.ARK", 0x80000000u, 3));
    Exercise(manager.Open(u"LOOSE.BIN", u"", u"fuzz.ark", 0x80000000u, 3));
    Exercise(manager.Open(u"absent", u"", u"fuzz.ark", 0x80000000u, 3));
  }
  SetHostFolders("", "");
  return 0;
}
