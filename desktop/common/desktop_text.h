// Text the desktop installer and uninstaller build: the application manager's
// INI file, the uninstall command, the manager's command line, the clean-up
// batch, path splitting and the uninstaller's guard. Plain functions over
// caller-owned buffers, the same code in the Win32 programs and the native tests.
#pragma once

#include <cstddef>

namespace desktop {

// The longest path the programs handle, terminator included.
constexpr std::size_t kMaxPath = 260;

// Appends into a fixed buffer and remembers when something did not fit; the
// buffer is always terminated. Nothing is written past `capacity`.
class TextBuilder {
 public:
  TextBuilder(char* buffer, std::size_t capacity);
  TextBuilder& Add(const char* text);
  TextBuilder& Add(const char* text, std::size_t length);
  TextBuilder& Add(char c);
  // Appends `text` with every '%' doubled (a batch file reads "%%" as one '%').
  TextBuilder& AddBatchLiteral(const char* text);
  bool Fits() const { return !overflow_; }
  std::size_t Length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool overflow_ = false;
};

// The application manager's INI file (CR LF lines, a blank line between the
// sections). Returns its length, or 0 when it does not fit in `capacity`
// (terminator included).
std::size_t FormatIni(char* out, std::size_t capacity, const char* product, const char* handsetProgram,
                      const char* cabName);

// Index of the last backslash in `path`, or -1.
long LastBackslash(const char* path);

// folder + "\" + name into `out`; false (and an empty `out`) when the result
// would not fit in `capacity`, terminator included.
bool JoinPath(char* out, std::size_t capacity, const char* folder, const char* name);

// The install folder beside the application manager: its path up to and
// including the last backslash, then the product name. False when the path has
// no backslash or the folder would not fit.
bool InstallFolderFromManagerPath(char* out, std::size_t capacity, const char* managerPath, const char* product);

// "<folder>\Uninstall.exe" <product>: the program quoted, so that a path with
// spaces cannot start another program first.
bool FormatUninstallCommand(char* out, std::size_t capacity, const char* folder, const char* product);

// The quoted INI path, "<folder>\<ini>", at most kMaxPath characters with its
// quotes. False when longer.
bool FormatQuotedIniPath(char* out, std::size_t capacity, const char* folder, const char* iniName);

// "<manager>" "<folder>\<ini>": the application manager's command line.
bool FormatManagerCommand(char* out, std::size_t capacity, const char* managerPath, const char* quotedIniPath);

// A program's own path split into its folder (no trailing backslash) and the
// last component of that folder.
struct ProgramLocation {
  char folder[kMaxPath];
  const char* folderName;  // points into folder
  bool driveRoot;          // the folder is a drive or share root, or there is none
};
// False when `programPath` has no backslash or is too long.
bool SplitProgramPath(const char* programPath, ProgramLocation* location);

// The program a command line starts: the text inside leading quotes, or for an
// unquoted command the text up to the first ".exe" that ends a word. False when
// it does not fit.
bool CommandProgram(const char* command, char* out, std::size_t capacity);

// ASCII comparison without regard to case.
bool EqualNoCase(const char* a, const char* b);

enum class UninstallDecision {
  kProceed,
  kNoFolder,        // the program path has no folder
  kDriveRoot,       // run from a drive root
  kNotProductFolder,
  kNotRegistered,   // no uninstall entry, or it names another program
};

// Whether the uninstaller at `programPath` may remove its folder and the
// product's uninstall entry. `registeredCommand` is the entry's UninstallString,
// or null when there is none.
UninstallDecision DecideUninstall(const char* programPath, const char* product, const char* registeredCommand);

// How many times the clean-up batch tries to delete the program before it gives up.
constexpr const char* kBatchDeleteTries = "60";

// The clean-up batch: waits (a bounded number of tries, about a second apart)
// until the program file can be deleted, removes every file in its folder and
// below, the folder, and itself. Paths go in with '%' doubled. Returns the
// length, or 0 when it does not fit.
std::size_t FormatCleanupBatch(char* out, std::size_t capacity, const char* programPath, const char* folder,
                               const char* batchPath);

}  // namespace desktop
