/*
 * Carries out the handset's file calls with POSIX descriptors. A file name first goes through
 * MapHandsetPath, which picks the root folder and matches each component on the host; an empty
 * result makes the call fail. CreateFileW records each descriptor it opens in a table with its
 * access, share mode and file identity, and the calls that take a file handle look it up there
 * before touching the descriptor. One mutex guards that table and another the folder overrides,
 * and the two are not held together.
 */
#include "platform/files.h"
#include "platform/sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/strings.h"

namespace {

// ---- the two folders -------------------------------------------------------

const WCHAR kProgramFolder[] = u"\\Program Files\\Feltmoor";
const WCHAR kPersonalFolder[] = u"\\My Documents";

// Guards the two overrides below. An empty override means the environment variable, then the
// default, decides.
std::mutex foldersMutex;
std::string programOverride;
std::string personalOverride;

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so one byte of the buffer is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = 0;
  std::string path(buffer);
  std::size_t slash = path.rfind('/');
  // An executable directly under the root has its only slash at 0, where substr would give an
  // empty string; "/" is returned instead.
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The generated content lands in build/content; the game and the tools sit a
// folder or two below build/, so look upwards from the executable for it.
std::string DefaultProgramDirectory() {
  std::string dir = ExecutableDirectory();
  // Tries the executable's own directory and up to three parents. From /w/build/tools it tests
  // /w/build/tools/content, /w/build/content and /w/content, then stops because the next step up
  // would be the root.
  for (int level = 0; level < 4; ++level) {
    if (IsDirectory(dir + "/content")) return dir + "/content";
    std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    dir = dir.substr(0, slash);
  }
  return ExecutableDirectory() + "/content";
}

std::string DefaultPersonalDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/feltmoor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/feltmoor";
  // With neither variable set the path is relative, so it depends on the current directory.
  return ".local/share/feltmoor";
}

// ---- path mapping ----------------------------------------------------------

inline bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// Splits a wide path into its components, dropping empty ones (so repeated
// and trailing separators collapse).
std::vector<std::u16string> SplitComponents(const WCHAR* path) {
  std::vector<std::u16string> parts;
  std::u16string current;
  for (const WCHAR* p = path; *p != 0; ++p) {
    if (IsSeparator(*p)) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(*p);
    }
  }
  // The last component has no separator after it, so the loop has not stored it yet.
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// UTF-8 for the host; an unpaired surrogate becomes U+FFFD.
std::string ToHostName(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i skips the second half, which would otherwise be taken for an unpaired one.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two-byte form: U+00E9 becomes C3 A9, the top bits in the lead byte and the low six in the
      // next.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // Equal lengths are required first, because the comparison below is limited to a.size()
  // characters and would accept a longer b with the same beginning.
  if (a.size() != b.size()) return false;
  return NarrowCompareNoCase(a.c_str(), b.c_str(), a.size()) == 0;
}

bool SameIgnoringCase(const std::u16string& a, const WCHAR* b) { return WideCompareNoCase(a.c_str(), b) == 0; }

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as an entry.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir that name means: the exact spelling when present, else the
// first (in byte order, so the choice never depends on the directory's order)
// entry equal to it without regard to case. Empty when there is none.
std::string ResolveEntry(const std::string& dir, const std::string& name) {
  if (Exists(dir + "/" + name)) return name;
  DIR* d = opendir(dir.c_str());
  // A directory that cannot be opened gives the same empty result as one without a match.
  if (!d) return std::string();
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string entry(e->d_name);
    if (SameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

// ---- open handles ----------------------------------------------------------

struct OpenFile {
  // Access and share mode as the opener asked for them, kept to be checked against later opens.
  DWORD access;
  DWORD share;
  // Device and inode together identify the file itself, so two names for one file, such as hard
  // links, are still seen as the same.
  dev_t device;
  ino_t inode;
};

// Guards openFiles. It is also held across open and close, so that a descriptor number and its
// table entry change together.
std::mutex handlesMutex;
std::map<int, OpenFile> openFiles;

// Adding one keeps descriptor 0 from turning into the null handle: descriptor 0 becomes handle 1,
// descriptor 5 becomes 6.
HANDLE HandleFromFd(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1); }

// The descriptor behind a handle of ours, or -1.
int FdFromHandle(HANDLE h, OpenFile* info) {
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return -1;
  std::intptr_t v = reinterpret_cast<std::intptr_t>(h) - 1;
  // Rejects values that do not fit a descriptor before the cast to int could cut them down to one
  // that does.
  if (v < 0 || v > INT_MAX) return -1;
  int fd = static_cast<int>(v);
  std::lock_guard<std::mutex> lock(handlesMutex);
  auto it = openFiles.find(fd);
  if (it == openFiles.end()) return -1;
  if (info) *info = it->second;
  return fd;
}

// Checks both directions: the new access against what the existing handle shares, then the
// existing access against what the new one shares. If a file is open with GENERIC_READ and
// FILE_SHARE_READ, a second reader must pass FILE_SHARE_READ too, and a writer is refused whatever
// it shares.
bool SharingConflicts(const OpenFile& existing, DWORD access, DWORD share) {
  if ((access & GENERIC_READ) && !(existing.share & FILE_SHARE_READ)) return true;
  if ((access & GENERIC_WRITE) && !(existing.share & FILE_SHARE_WRITE)) return true;
  if ((existing.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
  if ((existing.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
  return false;
}

}  // namespace

const WCHAR* ProgramFolder() { return kProgramFolder; }
const WCHAR* PersonalFolder() { return kPersonalFolder; }

// Affects names mapped from now on; handles already open keep their files.
void SetHostFolders(const std::string& programDirectory, const std::string& personalDirectory) {
  std::lock_guard<std::mutex> lock(foldersMutex);
  programOverride = programDirectory;
  personalOverride = personalDirectory;
}

std::string ProgramHostDirectory() {
  {
    std::lock_guard<std::mutex> lock(foldersMutex);
    // The override is copied out under the lock, which is released before the environment and the
    // file system are consulted.
    if (!programOverride.empty()) return programOverride;
  }
  const char* env = std::getenv("FELTMOOR_DATA");
  if (env && *env) return env;
  return DefaultProgramDirectory();
}

std::string PersonalHostDirectory() {
  {
    std::lock_guard<std::mutex> lock(foldersMutex);
    if (!personalOverride.empty()) return personalOverride;
  }
  const char* env = std::getenv("FELTMOOR_HOME");
  if (env && *env) return env;
  return DefaultPersonalDirectory();
}

bool EnsurePersonalFolder() {
  std::string dir = PersonalHostDirectory();
  // Creates each prefix in turn: for /a/b first /a, then /a/b. Starting at 1 skips the empty
  // prefix before a leading slash.
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      std::string prefix = dir.substr(0, i);
      // EEXIST is accepted because the folder may appear between the check and mkdir. If a plain
      // file holds the name instead, the final IsDirectory reports failure.
      if (!IsDirectory(prefix) && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return IsDirectory(dir);
}

std::string MapHandsetPath(const WCHAR* path) {
  if (path == nullptr || !IsSeparator(path[0])) return std::string();
  std::vector<std::u16string> parts = SplitComponents(path);
  struct Root {
    const WCHAR* name;
    bool program;
  };
  const Root roots[] = {{kProgramFolder, true}, {kPersonalFolder, false}};
  for (const Root& root : roots) {
    std::vector<std::u16string> rootParts = SplitComponents(root.name);
    // At least one component must follow the root, so the root folder's own name maps to nothing.
    if (parts.size() <= rootParts.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < rootParts.size() && match; ++i) {
      match = SameIgnoringCase(parts[i], rootParts[i].c_str());
    }
    if (!match) continue;
    std::string host = root.program ? ProgramHostDirectory() : PersonalHostDirectory();
    for (std::size_t i = rootParts.size(); i < parts.size(); ++i) {
      std::string name = ToHostName(parts[i]);
      // Refused before reaching the host, where ".." would mean the parent directory.
      if (name == "." || name == "..") return std::string();
      std::string entry = ResolveEntry(host, name);
      bool last = i + 1 == parts.size();
      if (entry.empty()) {
        if (!last) return std::string();
        entry = name;
      }
      // The entry as spelled on the host becomes the directory searched for the next component.
      // With Saves on disk, SAVES\a.dat goes on to look for a.dat in Saves.
      host += "/" + entry;
    }
    return host;
  }
  return std::string();
}

HANDLE CreateFileW(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode, void* /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  std::string host = MapHandsetPath(fileName);
  if (host.empty()) return INVALID_HANDLE_VALUE;

  bool read = (desiredAccess & GENERIC_READ) != 0;
  bool write = (desiredAccess & GENERIC_WRITE) != 0;
  int flags = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  // Truncation waits until the sharing check has passed. Opening with O_TRUNC would empty a file
  // that another handle protects even though the call then fails.
  bool truncate = false;
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT; truncate = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      // The host cannot shorten a file through a read-only descriptor.
      if (!write) return INVALID_HANDLE_VALUE;
      truncate = true;
      break;
    default: return INVALID_HANDLE_VALUE;
  }
  flags |= O_CLOEXEC;

  // Held from open until the table entry is made, so of two threads opening the same file the
  // later one sees the share mode of the first.
  std::lock_guard<std::mutex> lock(handlesMutex);
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  // The host lets a directory be opened for reading, so the type is checked on the descriptor
  // itself.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  for (const auto& [otherFd, other] : openFiles) {
    if (other.device == st.st_dev && other.inode == st.st_ino && SharingConflicts(other, desiredAccess, shareMode)) {
      close(fd);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  openFiles[fd] = OpenFile{desiredAccess, shareMode, st.st_dev, st.st_ino};
  return HandleFromFd(fd);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* /*overlapped*/) {
  if (bytesRead) *bytesRead = 0;
  OpenFile info;
  int fd = FdFromHandle(file, &info);
  if (fd < 0 || !(info.access & GENERIC_READ)) return FALSE;
  DWORD total = 0;
  auto* bytes = static_cast<char*>(buffer);
  // read may deliver less than asked, so the loop goes on until the buffer is full or the file
  // ends. With 10 bytes left and 16 wanted, the call succeeds with a count of 10.
  while (total < bytesToRead) {
    ssize_t n = read(fd, bytes + total, bytesToRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes that arrived before the error are still counted, although the call fails.
      if (bytesRead) *bytesRead = total;
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void* /*overlapped*/) {
  if (bytesWritten) *bytesWritten = 0;
  OpenFile info;
  int fd = FdFromHandle(file, &info);
  if (fd < 0 || !(info.access & GENERIC_WRITE)) return FALSE;
  DWORD total = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (total < bytesToWrite) {
    ssize_t n = write(fd, bytes + total, bytesToWrite - total);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also counts as failure, since retrying without progress could loop forever.
    if (n <= 0) {
      if (bytesWritten) *bytesWritten = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  int fd = FdFromHandle(file, nullptr);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  // With a high part, the low part is widened as unsigned so that its sign bit does not spill into
  // the upper half: high -1 and low -4 combine to -4, and high 1 with low 0 is 4294967296.
  std::int64_t move = distanceHigh
                          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                                      static_cast<std::uint32_t>(distance))
                          : static_cast<std::int64_t>(distance);
  std::int64_t base;
  switch (moveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(fd, 0, SEEK_CUR); break;
    case FILE_END: {
      struct stat st;
      // The size comes from fstat rather than a seek to the end, so the pointer has not moved if
      // the target is then refused.
      base = fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
      break;
    }
    default: return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) return INVALID_SET_FILE_POINTER;
  // Both terms are far from the 64-bit limits (a 32-bit pair and a file size).
  std::int64_t target = base + move;
  // In a 10-byte file, -4 from the end gives position 6, while -11 gives -1 and fails.
  if (target < 0 || lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return INVALID_SET_FILE_POINTER;
  // Position 0x100000005 returns 5 and puts 1 here; without distanceHigh the caller sees only the
  // 5.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  return static_cast<DWORD>(static_cast<std::uint64_t>(target));
}

BOOL CloseHandle(HANDLE object) {
  if (object == INVALID_HANDLE_VALUE || object == nullptr) return FALSE;
  // Events and files share the HANDLE type, so the event code is asked first and the value is
  // tried as a file only if it declines.
  if (CloseEventHandle(object)) return TRUE;
  std::intptr_t v = reinterpret_cast<std::intptr_t>(object) - 1;
  if (v < 0 || v > INT_MAX) return FALSE;
  int fd = static_cast<int>(v);
  std::lock_guard<std::mutex> lock(handlesMutex);
  // A descriptor without an entry is not ours to close. Erasing and closing under one lock keeps a
  // new open from getting the same number while the old entry still stands.
  if (openFiles.erase(fd) == 0) return FALSE;
  close(fd);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd = FdFromHandle(file, nullptr);
  if (fd < 0) return FALSE;
  return fsync(fd) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileW(const WCHAR* fileName) {
  std::string host = MapHandsetPath(fileName);
  if (host.empty()) return FALSE;
  struct stat st;
  // lstat looks at the name itself, so a symbolic link is refused rather than followed.
  if (lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  return unlink(host.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExW(const WCHAR* existingName, const WCHAR* newName, DWORD flags) {
  std::string from = MapHandsetPath(existingName);
  std::string to = MapHandsetPath(newName);
  if (from.empty() || to.empty()) return FALSE;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  struct stat target;
  if (lstat(to.c_str(), &target) == 0) {
    // Even with the replace flag, only a regular file may be replaced, not a folder or a link.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || !S_ISREG(target.st_mode)) return FALSE;
  }
  // rename works within one file system, so a move between folders on different mounts fails
  // instead of copying.
  return std::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FALSE;
}
