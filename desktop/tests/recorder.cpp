// A recording stand-in for a program the installer starts (the application
// manager, the help document's viewer): writes its command line, exactly as it
// received it, into "<its own path>.cmdline" and exits.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH + 16];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  lstrcatA(path, ".cmdline");
  const char* command = GetCommandLineA();
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(lstrlenA(command));
  const BOOL ok = WriteFile(file, command, size, &written, nullptr) && written == size;
  CloseHandle(file);
  return ok ? 0 : 1;
}
