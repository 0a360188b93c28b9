// Drives the desktop programs for the tests: starts a program, finds its
// wizard and message boxes by their windows, reads their texts, clicks their
// controls by id, and checks the exit code; also reads the registry exactly.
//
//   wizdrv run CMDLINE STEP...      start CMDLINE, then run the steps in order
//   wizdrv regval KEY NAME          HKLM\KEY's value NAME as "TYPE HEX" (exit 1 when absent)
//   wizdrv regtree KEY              every key and value below HKLM\KEY, one a line
//   wizdrv holdrun PATH CMDLINE     run CMDLINE (exit 0 expected) while PATH is held open;
//                                   a clean-up batch must then wait in the temp folder
//
// Steps (each waits up to a few seconds for its condition):
//   wizard TITLE          the wizard frame appears with caption TITLE
//   page welcome|licence  the frame shows that page
//   click ID              click button ID on the current page
//   enabled ID 0|1        button ID on the current page is disabled / enabled
//   checked ID 0|1        button ID on the current page is clear / checked
//   post MSG WPARAM       post MSG (hex or decimal) with WPARAM to the frame
//   msgbox TEXT CAPTION   a message box with this text and caption appears; press OK
//   snap FILE             the wizard frame as it is on screen, into a 24-bit BMP
//   sleep MS
//   exit CODE | exit>N    the program ends with CODE / with a code above N
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr int kMessageTextId = 0xFFFF;

DWORD g_pid;
HANDLE g_process;
HWND g_frame;

[[noreturn]] void Fail(const std::string& what) {
  std::printf("wizdrv: %s\n", what.c_str());
  std::fflush(stdout);
  if (g_process != nullptr) TerminateProcess(g_process, 99);
  std::exit(1);
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[4096] = "";
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  return text;
}

struct Search {
  bool messageBox;
  HWND found;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM lParam) {
  Search* search = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != g_pid || !IsWindowVisible(window) || ClassOf(window) != "#32770") return TRUE;
  const bool isBox = GetDlgItem(window, kMessageTextId) != nullptr;
  if (isBox != search->messageBox) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WaitTopLevel(bool messageBox) {
  const DWORD start = GetTickCount();
  for (;;) {
    Search search{messageBox, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (WaitForSingleObject(g_process, 0) == WAIT_OBJECT_0) return nullptr;
    if (GetTickCount() - start > kWaitMs) return nullptr;
    Sleep(50);
  }
}

HWND CurrentPage() {
  for (HWND child = GetWindow(g_frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "#32770" && IsWindowVisible(child)) return child;
  }
  return nullptr;
}

HWND Control(int id) {
  HWND page = CurrentPage();
  HWND control = page != nullptr ? GetDlgItem(page, id) : nullptr;
  if (control == nullptr) Fail("no control " + std::to_string(id) + " on the current page");
  return control;
}

// Waits until `holds` is true; false when it never is.
template <typename Condition>
bool WaitFor(Condition holds) {
  const DWORD start = GetTickCount();
  while (!holds()) {
    if (GetTickCount() - start > kWaitMs) return false;
    Sleep(30);
  }
  return true;
}

// Writes what the screen shows of `window` as a bottom-up 24-bit BMP.
bool Snap(HWND window, const char* path) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
  }
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageSize = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + imageSize;
  info.bmiHeader.biSizeImage = imageSize;
  if (ok) {
    std::FILE* f = std::fopen(path, "wb");
    ok = f != nullptr && std::fwrite(&header, sizeof header, 1, f) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f) == 1 && std::fwrite(bits, imageSize, 1, f) == 1;
    if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// Starts `commandLine` as Windows would from a command prompt (no application
// name), or fails the run.
PROCESS_INFORMATION Start(const char* commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  std::string command = commandLine;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    Fail("cannot start " + command);
  }
  CloseHandle(info.hThread);
  return info;
}

const char* Arg(int argc, char** argv, int i) {
  if (i >= argc) Fail(std::string("step ") + argv[i - 1] + " needs more arguments");
  return argv[i];
}

int RunSteps(int argc, char** argv) {
  const PROCESS_INFORMATION info = Start(Arg(argc, argv, 2));
  g_process = info.hProcess;
  g_pid = info.dwProcessId;
  WaitForInputIdle(g_process, 5000);

  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "wizard") {
      const std::string title = Arg(argc, argv, ++i);
      g_frame = WaitTopLevel(false);
      if (g_frame == nullptr) Fail("no wizard appeared");
      if (!WaitFor([&] { return TextOf(g_frame) == title; })) Fail("wizard caption is \"" + TextOf(g_frame) + "\"");
    } else if (step == "page") {
      const std::string name = Arg(argc, argv, ++i);
      const bool licence = name == "licence";
      if (!WaitFor([&] {
            HWND page = CurrentPage();
            return page != nullptr && (GetDlgItem(page, 1031) != nullptr) == licence;
          })) {
        Fail("the wizard does not show the " + name + " page");
      }
    } else if (step == "click") {
      HWND control = Control(std::atoi(Arg(argc, argv, ++i)));
      SendMessageA(control, BM_CLICK, 0, 0);
    } else if (step == "enabled" || step == "checked") {
      const int id = std::atoi(Arg(argc, argv, ++i));
      const bool want = std::atoi(Arg(argc, argv, ++i)) != 0;
      if (!WaitFor([&] {
            HWND control = Control(id);
            const bool is = step == "enabled" ? IsWindowEnabled(control) != FALSE
                                              : SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            return is == want;
          })) {
        Fail("control " + std::to_string(id) + (want ? " is not " : " is ") + step);
      }
    } else if (step == "post") {
      const UINT message = static_cast<UINT>(std::strtoul(Arg(argc, argv, ++i), nullptr, 0));
      const WPARAM wParam = std::strtoul(Arg(argc, argv, ++i), nullptr, 0);
      if (g_frame == nullptr) Fail("post before the wizard");
      PostMessageA(g_frame, message, wParam, 0);
    } else if (step == "msgbox") {
      const std::string text = Arg(argc, argv, ++i);
      const std::string caption = Arg(argc, argv, ++i);
      HWND box = WaitTopLevel(true);
      if (box == nullptr) Fail("no message box \"" + text + "\" appeared");
      const std::string shownText = TextOf(GetDlgItem(box, kMessageTextId));
      const std::string shownCaption = TextOf(box);
      if (shownText != text || shownCaption != caption) {
        Fail("message box \"" + shownText + "\" / \"" + shownCaption + "\", expected \"" + text + "\" / \"" +
             caption + "\"");
      }
      HWND ok = GetDlgItem(box, IDOK);
      if (ok == nullptr) Fail("the message box has no OK button");
      PostMessageA(ok, BM_CLICK, 0, 0);
      if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); })) Fail("the message box stays open");
    } else if (step == "snap") {
      const char* path = Arg(argc, argv, ++i);
      Sleep(200);  // let the page paint
      if (g_frame == nullptr || !Snap(g_frame, path)) Fail(std::string("cannot take a picture into ") + path);
    } else if (step == "sleep") {
      Sleep(static_cast<DWORD>(std::atoi(Arg(argc, argv, ++i))));
    } else if (step == "exit" || step.rfind("exit>", 0) == 0) {
      const bool above = step != "exit";
      const long want = std::atol(above ? step.c_str() + 5 : Arg(argc, argv, ++i));
      if (WaitForSingleObject(g_process, kWaitMs) != WAIT_OBJECT_0) Fail("the program did not end");
      DWORD code = 0;
      GetExitCodeProcess(g_process, &code);
      if (above ? static_cast<long>(code) <= want : static_cast<long>(code) != want) {
        Fail("exit code " + std::to_string(code) + (above ? ", expected above " : ", expected ") +
             std::to_string(want));
      }
      std::printf("exit %lu\n", static_cast<unsigned long>(code));
    } else {
      Fail("unknown step " + step);
    }
  }
  if (WaitForSingleObject(g_process, 0) != WAIT_OBJECT_0) Fail("the program still runs after the last step");
  CloseHandle(g_process);
  return 0;
}

const char* TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return "REG_OTHER";
  }
}

std::string Hex(const BYTE* data, DWORD size) {
  std::string out;
  char pair[3];
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", data[i]);
    out += pair;
  }
  return out;
}

int RegValue(const char* keyName, const char* valueName) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 1;
  BYTE data[4096];
  DWORD size = sizeof data, type = 0;
  const LONG read = RegQueryValueExA(key, valueName[0] ? valueName : nullptr, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return 1;
  std::printf("%s %s\n", TypeName(type), Hex(data, size).c_str());
  return 0;
}

void PrintTree(HKEY parent, const std::string& name) {
  HKEY key;
  if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::printf("[%s]\n", name.c_str());
  for (DWORD i = 0;; ++i) {
    char value[512];
    BYTE data[4096];
    DWORD valueLength = sizeof value, size = sizeof data, type = 0;
    if (RegEnumValueA(key, i, value, &valueLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::printf("  %s = %s %s\n", value, TypeName(type), Hex(data, size).c_str());
  }
  for (DWORD i = 0;; ++i) {
    char child[512];
    DWORD length = sizeof child;
    if (RegEnumKeyExA(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    PrintTree(parent, name + "\\" + child);
  }
  RegCloseKey(key);
}

// Holds `path` open (shared for reading only) while CMDLINE runs and ends with
// 0, then checks that the file is still there a while later and that a
// clean-up batch waits in the temp folder; then lets go of the file.
int HoldWhileRunning(const char* path, const char* commandLine) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(std::string("cannot open ") + path);
  const PROCESS_INFORMATION info = Start(commandLine);
  DWORD code = 1;
  if (WaitForSingleObject(info.hProcess, kWaitMs) != WAIT_OBJECT_0) Fail("the program did not end");
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  if (code != 0) Fail("exit code " + std::to_string(code) + ", expected 0");
  Sleep(1500);
  char pattern[MAX_PATH + 40];
  const DWORD length = GetTempPathA(MAX_PATH, pattern);
  if (length == 0 || length >= MAX_PATH) Fail("no temp folder");
  lstrcatA(pattern, "*.bat");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) Fail(std::string("no batch waits in ") + pattern);
  FindClose(search);
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) Fail(std::string(path) + " went while held");
  std::printf("held: %s waits\n", found.cFileName);
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc > 2) return RunSteps(argc, argv);
  if (mode == "regval" && argc == 4) return RegValue(argv[2], argv[3]);
  if (mode == "regtree" && argc == 3) {
    PrintTree(HKEY_LOCAL_MACHINE, argv[2]);
    return 0;
  }
  if (mode == "holdrun" && argc == 4) return HoldWhileRunning(argv[2], argv[3]);
  std::printf("usage: wizdrv run CMDLINE STEP... | regval KEY NAME | regtree KEY | holdrun PATH CMDLINE\n");
  return 2;
}
