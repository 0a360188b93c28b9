// uninstall: the desktop-side remover the installer writes into the install
// folder as Uninstall.exe. It removes the product's uninstall entry and then
// hands the deletion of its own folder, itself included, to a batch file that
// waits until this program has exited. It shows no window and no message, and
// always exits with 0.
//
// It acts only on a real install: its folder is not a drive root, is named
// after the product, and the product's uninstall entry names this very
// program. Anywhere else it leaves every file and registry key alone.
#include <windows.h>

#include "desktop/common/desktop_text.h"
#include "desktop/common/product.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr DWORD kKeyNameBytes = 260;

// Deletes subkey `name` of `key` with everything below it, deepest keys first.
// Returns true when it was deleted.
bool DeleteKeyTree(HKEY key, const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  HKEY sub;
  if (RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS) return false;
  for (;;) {
    char child[kKeyNameBytes + 1];
    DWORD length = sizeof child;
    const LONG found = RegEnumKeyExA(sub, 0, child, &length, nullptr, nullptr, nullptr, nullptr);
    if (found == ERROR_NO_MORE_ITEMS) break;
    if (found != ERROR_SUCCESS || !DeleteKeyTree(sub, child)) {
      RegCloseKey(sub);
      return false;
    }
  }
  RegCloseKey(sub);
  return RegDeleteKeyA(key, name) == ERROR_SUCCESS;
}

void DeleteUninstallEntry(const char* name) {
  HKEY uninstall;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_CREATE_SUB_KEY | KEY_QUERY_VALUE, &uninstall) !=
      ERROR_SUCCESS) {
    return;
  }
  DeleteKeyTree(uninstall, name);
  RegCloseKey(uninstall);
}

// The product's registered UninstallString; false when there is none.
bool ReadUninstallCommand(char* command, DWORD capacity) {
  HKEY uninstall, entry;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_QUERY_VALUE, &uninstall) != ERROR_SUCCESS) {
    return false;
  }
  const LONG opened = RegOpenKeyExA(uninstall, DESKTOP_PRODUCT, 0, KEY_QUERY_VALUE, &entry);
  RegCloseKey(uninstall);
  if (opened != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD size = capacity - 1;
  const LONG read = RegQueryValueExA(entry, "UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(command),
                                     &size);
  RegCloseKey(entry);
  if (read != ERROR_SUCCESS || type != REG_SZ) return false;
  command[size < capacity ? size : capacity - 1] = '\0';
  return true;
}

// Creates a batch file under a name of its own in the user's temp folder.
HANDLE CreateBatchFile(char (&path)[desktop::kMaxPath], char (&folder)[desktop::kMaxPath]) {
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return INVALID_HANDLE_VALUE;
  const DWORD stamp = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    wsprintfA(name, DESKTOP_PRODUCT "Uninstall-%08lx.bat", static_cast<unsigned long>(stamp + attempt));
    desktop::TextBuilder text(path, sizeof path);
    text.Add(folder).Add(name);
    if (!text.Fits()) return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// Writes and starts the clean-up batch for the program at `program` in
// `folder`. The uninstall entry goes once the batch is ready to run: after it
// has started suspended and before it is resumed.
void LaunchCleanupBatch(const char* program, const char* folder) {
  char batch[desktop::kMaxPath], temp[desktop::kMaxPath];
  HANDLE file = CreateBatchFile(batch, temp);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[4 * desktop::kMaxPath + 512];
  const std::size_t length = desktop::FormatCleanupBatch(text, sizeof text, program, folder, batch);
  // cmd reads a batch file in the OEM code page.
  const bool converted = length > 0 && CharToOemBuffA(text, text, static_cast<DWORD>(length));
  DWORD written = 0;
  const BOOL wrote = converted && WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != length) {
    DeleteFileA(batch);
    return;
  }

  char system[desktop::kMaxPath], shell[desktop::kMaxPath], command[3 * desktop::kMaxPath];
  const UINT systemLength = GetSystemDirectoryA(system, sizeof system);
  desktop::TextBuilder cmd(command, sizeof command);
  if (systemLength != 0 && systemLength < sizeof system) {
    cmd.Add('"').Add(system).Add("\\cmd.exe\" /c \"\"").Add(batch).Add("\"\"");
  }
  if (systemLength == 0 || systemLength >= sizeof system || !cmd.Fits() ||
      !desktop::JoinPath(shell, sizeof shell, system, "cmd.exe")) {
    DeleteFileA(batch);
    return;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(shell, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, nullptr,
                      temp, &startup, &process)) {
    DeleteFileA(batch);
    return;
  }
  DeleteUninstallEntry(DESKTOP_PRODUCT);
  SetThreadPriority(process.hThread, THREAD_PRIORITY_IDLE);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  CloseHandle(process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
}

// The long form of `path` in place (a program started through a short 8.3 path
// still matches the entry); unchanged when there is none.
void LongForm(char (&path)[desktop::kMaxPath]) {
  char longPath[desktop::kMaxPath];
  const DWORD length = GetLongPathNameA(path, longPath, sizeof longPath);
  if (length != 0 && length < sizeof longPath) lstrcpynA(path, longPath, sizeof path);
}

}  // namespace

int UninstallerEntry() {
  char program[desktop::kMaxPath];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) return 0;
  LongForm(program);
  // The program the product's uninstall entry starts, as a quoted command.
  char command[2 * desktop::kMaxPath + 80];
  char registered[desktop::kMaxPath];
  char quoted[desktop::kMaxPath + 2];
  const char* entry = nullptr;
  if (ReadUninstallCommand(command, sizeof command) &&
      desktop::CommandProgram(command, registered, sizeof registered)) {
    LongForm(registered);
    desktop::TextBuilder text(quoted, sizeof quoted);
    text.Add('"').Add(registered).Add('"');
    if (text.Fits()) entry = quoted;
  }
  if (desktop::DecideUninstall(program, DESKTOP_PRODUCT, entry) != desktop::UninstallDecision::kProceed) return 0;
  desktop::ProgramLocation location;
  if (!desktop::SplitProgramPath(program, &location)) return 0;
  LaunchCleanupBatch(program, location.folder);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return UninstallerEntry(); }
