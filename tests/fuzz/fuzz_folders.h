// A scratch personal folder for the save-file fuzz targets: the input is
// written there as the file under test, then read back by the game's loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/data_folder.h"
#include "platform/files.h"
#include "platform/strings.h"

class SaveFuzzFolder {
 public:
  explicit SaveFuzzFolder(const char* name) : name(name) {
    // In memory where the host has it: every rejected file is saved again.
    char shm[] = "/dev/shm/feltmoor-save-fuzz-XXXXXX";
    char tmp[] = "/tmp/feltmoor-save-fuzz-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    dir = made ? made : "/tmp";
    program = dir + "/program";
    mkdir(program.c_str(), 0755);
  }
  ~SaveFuzzFolder() {
    unlink((dir + "/" + name).c_str());
    unlink((dir + "/" + name + ".new").c_str());
    rmdir(program.c_str());
    rmdir(dir.c_str());
  }
  // Puts the input in place and points the game's folders at it.
  void Put(const std::uint8_t* data, std::size_t size) {
    SetHostFolders(program, dir);
    WideCopy(dataFolder, PersonalFolder());
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  void Done() {
    dataFolder[0] = 0;
    SetHostFolders("", "");
  }

 private:
  std::string name;
  std::string dir;
  std::string program;
};
