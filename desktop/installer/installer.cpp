// Tidyset: the desktop installer. A two-page wizard (welcome, licence); on
// Finish it writes its payloads into a folder beside the phone-synchronisation
// software's application manager, opens the help document, registers the
// uninstall entry and starts the application manager with the INI file, which
// installs the game on the handset. Every resource comes from this module.
#include <windows.h>
#include <shellapi.h>

#include "desktop/common/desktop_text.h"
#include "desktop/common/product.h"
#include "desktop/installer/resource_ids.h"

// sizeof counts the terminator, so an empty literal has size 1 and is refused, while "Feltmoor"
// gives 9. InstallerEntry checks the resource itself at run time.
static_assert(sizeof(DESKTOP_PRODUCT) > 1, "the product name (resource 103/2) must not be empty");

namespace {

constexpr UINT kWizardMessage = WM_USER + 1;
enum WizardCode : WPARAM { kNext = 0, kBack = 1, kFinish = 2, kCancel = 3 };
// EndDialog results. Run hands them to InstallerEntry, where only kEndFinish starts the install;
// kEndCancel simply becomes the exit code.
constexpr INT_PTR kEndFinish = 2;
constexpr INT_PTR kEndCancel = 3;

// The slots lie inside the Wizard object, and AddPage counts on its callers to stay within this
// number.
constexpr int kPageSlots = 10000;
constexpr DWORD kProductChars = 80;  // at most 79 characters are used
constexpr DWORD kNameBytes = 260;

const char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAPPMGR.EXE";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

HMODULE g_module;
char g_product[kProductChars];

// String-table entry into a 256-byte buffer, always terminated.
void LoadText(char (&buffer)[256], UINT id) {
  buffer[0] = '\0';
  LoadStringA(g_module, id, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
}

// Returns MessageBoxA's result, IDOK (1) once the box is closed. Install returns it in turn, so an
// install stopped by a message ends with exit code 1.
int ShowMessage(UINT textId, const char* caption) {
  char text[256];
  LoadText(text, textId);
  return MessageBoxA(nullptr, text, caption, MB_OK);
}

int ShowMessage(UINT textId, UINT captionId) {
  char caption[256];
  LoadText(caption, captionId);
  return ShowMessage(textId, caption);
}

// Data and size of resource type/id of this module; false when it is missing.
bool FindResourceBytes(WORD type, WORD id, const BYTE** data, DWORD* size) {
  // Resource memory belongs to the module and stays valid while it is loaded, so callers may keep
  // the pointer and must not free it.
  HRSRC info = FindResourceA(g_module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
  if (info == nullptr) return false;
  HGLOBAL loaded = LoadResource(g_module, info);
  if (loaded == nullptr) return false;
  *data = static_cast<const BYTE*>(LockResource(loaded));
  *size = SizeofResource(g_module, info);
  return *data != nullptr;
}

// Copies the resource's bytes up to `length`, stopping after the first NUL;
// the copy is always terminated. False when the resource is missing.
bool CopyResourceString(WORD type, WORD id, char* buffer, DWORD length) {
  buffer[0] = '\0';
  const BYTE* data;
  DWORD size;
  if (!FindResourceBytes(type, id, &data, &size)) return false;
  DWORD n = 0;
  // One byte is kept for the terminator: with length 80 at most 79 bytes are copied, and a longer
  // resource is cut but still counts as success. An empty resource succeeds too, which is why
  // callers also test the first character.
  while (n < size && n + 1 < length && data[n] != 0) {
    buffer[n] = static_cast<char>(data[n]);
    ++n;
  }
  buffer[n] = '\0';
  return true;
}

// A page text: NUL-terminated ANSI of type 102, or an empty text.
const char* GetPageText(WORD id) {
  const BYTE* data;
  DWORD size;
  // The text is used in place as a C string, so its last byte must be NUL; without this check a
  // reader could run past the end of the resource.
  if (!FindResourceBytes(RT_PAGE_TEXT, id, &data, &size) || size == 0 || data[size - 1] != 0) return "";
  return reinterpret_cast<const char*>(data);
}

bool FindPayload(WORD id, const BYTE** data, DWORD* size) { return FindResourceBytes(RT_PAYLOAD, id, data, size); }

// ---------------------------------------------------------------------------
// The wizard

struct PageSlot {
  UINT templateId;
  DLGPROC proc;
};

class Wizard;
// FrameProc is a plain callback and finds its object here. The constructor sets the pointer before
// the frame exists, which allows one live Wizard at a time.
Wizard* g_wizard;

class Wizard {
 public:
  Wizard(HMODULE module, const char* title) : title_(title), module_(module) { g_wizard = this; }
  ~Wizard() { g_wizard = nullptr; }

  void AddPage(UINT templateId, DLGPROC proc) {
    pages_[count_].templateId = templateId;
    pages_[count_].proc = proc;
    ++count_;
  }

  INT_PTR Run() { return DialogBoxParamA(module_, MAKEINTRESOURCEA(IDD_FRAME), nullptr, FrameProc, 0); }

 private:
  void ShowPage() {
    const PageSlot& slot = pages_[index_];
    // The new page's WM_INITDIALOG runs inside this call and refills g_header. The old page is
    // destroyed only afterwards, so the frame is not left bare in between. If creation fails,
    // page_ becomes null and FrameProc forwards nothing.
    HWND page = CreateDialogParamA(module_, MAKEINTRESOURCEA(slot.templateId), frame_, slot.proc, 0);
    if (page != nullptr) {
      RECT client;
      GetClientRect(frame_, &client);
      MoveWindow(page, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
      ShowWindow(page, SW_SHOW);
    }
    if (page_ != nullptr) DestroyWindow(page_);
    page_ = page;
  }

  void Next() {
    // Clamped at the last page: with two pages, index 0 goes to 1 and 1 stays 1. ShowPage builds
    // the page afresh either way, so choices made on it before are lost.
    index_ = index_ + 1 < count_ ? index_ + 1 : count_ - 1;
    ShowPage();
  }

  void Back() {
    index_ = index_ > 0 ? index_ - 1 : 0;
    ShowPage();
  }

  void Finish() { EndDialog(frame_, kEndFinish); }
  void Cancel() { EndDialog(frame_, kEndCancel); }

  void InitFrame(HWND frame) {
    frame_ = frame;
    SetWindowTextA(frame, title_);
    index_ = 0;
    ShowPage();
  }

  static INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    Wizard* wizard = g_wizard;
    if (wizard == nullptr) return FALSE;
    switch (message) {
      case WM_INITDIALOG:
        wizard->InitFrame(frame);
        return TRUE;
      case kWizardMessage:
        switch (wParam) {
          case kNext: wizard->Next(); break;
          case kBack: wizard->Back(); break;
          case kFinish: wizard->Finish(); break;
          case kCancel: wizard->Cancel(); break;
          default: break;
        }
        break;
      default:
        break;
    }
    // Commands that reach the frame itself, such as the IDCANCEL from its close button, go to the
    // current page, which decides what they mean. Wizard codes have a zero high word and are
    // passed on too, after Next or Back has replaced page_; the page procedures ignore them.
    if (message == WM_COMMAND || (message == kWizardMessage && HIWORD(wParam) == 0)) {
      if (wizard->page_ != nullptr) PostMessageA(wizard->page_, message, wParam, lParam);
      return TRUE;
    }
    return FALSE;
  }

  PageSlot pages_[kPageSlots];
  const char* title_;
  HMODULE module_;
  HWND page_ = nullptr;
  int index_ = 0;
  int count_ = 0;
  HWND frame_ = nullptr;
};

// ---------------------------------------------------------------------------
// The pages

// The page header shared by both pages: its two labels and the band's rectangle.
struct PageHeader {
  HWND title;
  HWND subtitle;
  RECT band;
};
PageHeader g_header;

// Both labels share one id, so WM_CTLCOLORSTATIC recognises them by window handle.
HWND CreateHeaderLabel(const char* text, int x, int y, int width, int height, HWND parent) {
  return CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_HEADER_LABEL)), g_module, nullptr);
}

void BuildPageHeader(HWND page, const char* title, const char* subtitle) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
  LOGFONTA bold;
  HFONT boldFont = nullptr;
  if (font != nullptr && GetObjectA(font, sizeof bold, &bold) == sizeof bold) {
    bold.lfWeight = 600;
    boldFont = CreateFontIndirectA(&bold);  // lives as long as the program
  }
  g_header.title = CreateHeaderLabel(title, 17, 11, 400, 30, page);
  SendMessageA(g_header.title, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont != nullptr ? boldFont : font), 0);
  g_header.subtitle = CreateHeaderLabel(subtitle, 28, 33, 400, 20, page);
  SendMessageA(g_header.subtitle, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  HWND band = GetDlgItem(page, IDC_HEADER_BAND);
  SetRectEmpty(&g_header.band);
  if (band != nullptr) {
    GetWindowRect(band, &g_header.band);
    // Converts screen to page coordinates, treating the RECT as two points, hence the 2. The
    // control only marks the area and is then hidden, because WM_PAINT fills the rectangle itself.
    // Without the control the rectangle stays empty and nothing is painted.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&g_header.band), 2);
    ShowWindow(band, SW_HIDE);
  }
}

// What both pages do alike: the white header and the body text never shown selected.
bool HandleCommonPageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(page, &paint);
      FillRect(dc, &g_header.band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(page, &paint);
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      // For colour messages a dialog procedure's return value is used directly as the brush.
      // Returning false here leads to FALSE from the page, which leaves other controls their
      // default colours.
      if (control != g_header.title && control != g_header.subtitle) return false;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, RGB(255, 255, 255));
      *result = reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
      return true;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_BODY && HIWORD(wParam) == EN_SETFOCUS) {
        // A start of -1 removes the selection, undoing the select-all the dialog manager does when
        // Tab reaches an edit control.
        SendDlgItemMessageA(page, IDC_BODY, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        *result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Posted, not sent: Next and Back destroy the calling page, which must first return from its own
// message handler.
void PostToFrame(HWND page, WizardCode code) { PostMessageA(GetParent(page), kWizardMessage, code, 0); }

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result;
  if (HandleCommonPageMessage(page, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowTextA(page, g_product);
      SetDlgItemTextA(page, IDC_BODY, GetPageText(ID_WELCOME_TEXT));
      char title[256], format[256], subtitle[256 + kProductChars];
      LoadText(title, IDS_WELCOME_TITLE);
      LoadText(format, IDS_WELCOME_SUBTITLE);
      // A 255-character format, a 79-character name and the terminator take 335 of the 336 bytes,
      // as long as the format inserts the name no more than once.
      wsprintfA(subtitle, format, g_product);
      BuildPageHeader(page, title, subtitle);
      return FALSE;
    }
    case WM_COMMAND:
      // A click has notification code zero; edit notifications carry other codes. Whatever is
      // clicked besides IDOK cancels, so a further button on this page would need its own case.
      if (HIWORD(wParam) == 0) PostToFrame(page, LOWORD(wParam) == IDOK ? kNext : kCancel);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK LicensePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result;
  if (HandleCommonPageMessage(page, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: {
      SetDlgItemTextA(page, IDC_BODY, GetPageText(ID_LICENSE_TEXT));
      char title[256], subtitle[256];
      LoadText(title, IDS_LICENSE_TITLE);
      LoadText(subtitle, IDS_LICENSE_SUBTITLE);
      BuildPageHeader(page, title, subtitle);
      SetWindowTextA(page, g_product);
      // Each build of the page starts as declined with IDOK disabled, so going back and forward
      // again asks for acceptance anew.
      EnableWindow(GetDlgItem(page, IDOK), FALSE);
      CheckRadioButton(page, IDC_ACCEPT, IDC_DECLINE, IDC_DECLINE);
      return TRUE;
    }
    case WM_COMMAND:
      // The notification code is not examined, so the two radio button cases read the actual check
      // state before they switch IDOK.
      switch (LOWORD(wParam)) {
        case IDOK:
          // Finish only once the licence is accepted, whoever sent the command.
          if (IsDlgButtonChecked(page, IDC_ACCEPT) == BST_CHECKED) PostToFrame(page, kFinish);
          break;
        case IDCANCEL: PostToFrame(page, kCancel); break;
        case IDC_BACK: PostToFrame(page, kBack); break;
        case IDC_ACCEPT:
          if (IsDlgButtonChecked(page, IDC_ACCEPT) == BST_CHECKED) EnableWindow(GetDlgItem(page, IDOK), TRUE);
          break;
        case IDC_DECLINE:
          if (IsDlgButtonChecked(page, IDC_DECLINE) == BST_CHECKED) EnableWindow(GetDlgItem(page, IDOK), FALSE);
          break;
        default:
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// The install

// Writes payload `id` into `folder` under its 101/id name. Returns true when
// written; false with `error` clear at the end of the list (no such payload).
bool ExtractPayload(WORD id, const char* folder, bool* error) {
  *error = false;
  const BYTE* data;
  DWORD size;
  if (!FindPayload(id, &data, &size)) return false;
  *error = true;
  // From here until the file is complete *error stays true, so an early return below counts as a
  // failure, not as the end of the list.
  char name[kNameBytes + 1];
  char path[desktop::kMaxPath];
  if (!CopyResourceString(RT_PAYLOAD_NAME, id, name, sizeof name) || name[0] == '\0' ||
      !desktop::JoinPath(path, sizeof path, folder, name)) {
    return false;
  }
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, data, size, &written, nullptr);
  const BOOL closed = CloseHandle(file);
  if (!wrote || !closed || written != size) return false;
  *error = false;
  return true;
}

// Registers the uninstall entry; false when the key cannot be opened, created or written.
bool WriteUninstallEntry(const char* folder) {
  char command[2 * desktop::kMaxPath + kProductChars];
  if (!desktop::FormatUninstallCommand(command, sizeof command, folder, g_product)) return false;
  HKEY uninstall;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_CREATE_SUB_KEY | KEY_QUERY_VALUE, &uninstall) !=
      ERROR_SUCCESS) {
    return false;
  }
  HKEY entry;
  DWORD disposition;
  const LONG created = RegCreateKeyExA(uninstall, g_product, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                       nullptr, &entry, &disposition);
  RegCloseKey(uninstall);
  if (created != ERROR_SUCCESS) return false;
  const LONG name = RegSetValueExA(entry, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(g_product),
                                   lstrlenA(g_product) + 1);
  const LONG string = RegSetValueExA(entry, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                                     lstrlenA(command) + 1);
  RegCloseKey(entry);
  return name == ERROR_SUCCESS && string == ERROR_SUCCESS;
}

// The application manager's path from its App Paths entry: a string value,
// expanded when it holds environment variables. False when there is none.
bool FindManager(char (&path)[desktop::kMaxPath]) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char value[desktop::kMaxPath + 1];
  DWORD type = REG_NONE;
  DWORD size = desktop::kMaxPath;
  // A null value name reads the key's default value. Registry strings need not be terminated, so
  // the read is limited to kMaxPath bytes and value has one byte more for the NUL written after
  // it.
  const LONG read = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  value[size < desktop::kMaxPath ? size : desktop::kMaxPath] = '\0';
  if (type == REG_SZ) {
    lstrcpynA(path, value, sizeof path);
    return true;
  }
  const DWORD expanded = ExpandEnvironmentStringsA(value, path, sizeof path);
  // The count includes the terminator; 0 means failure, and a count above the buffer size means
  // the path did not fit.
  return expanded != 0 && expanded <= sizeof path;
}

// Nothing is written before the manager is found, and registration waits until the payloads are on
// disk. The result becomes the exit code: a message box's answer, or WinExec's value, which is
// above 31 when the manager started.
int Install() {
  char manager[desktop::kMaxPath];
  char setup[256];
  LoadText(setup, IDS_SETUP);
  if (!FindManager(manager) || desktop::LastBackslash(manager) < 0) return ShowMessage(IDS_NO_MANAGER, setup);

  char folder[desktop::kMaxPath];
  if (!desktop::InstallFolderFromManagerPath(folder, sizeof folder, manager, g_product)) {
    return ShowMessage(IDS_NO_FOLDER, setup);
  }
  if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return ShowMessage(IDS_NO_FOLDER, folder);
  }

  bool error = false;
  // Walks the ids from 1 to the first missing one: with payloads 1 to 4, the call for 5 returns
  // false with error clear. A gap in the numbering would end the list early.
  for (WORD id = 1; ExtractPayload(id, folder, &error); ++id) {
  }
  if (error) return ShowMessage(IDS_WRITE_FAILED, folder);

  char help[desktop::kMaxPath];
  // The file was written under its name from resource 101, so that name must equal
  // DESKTOP_HELP_NAME for the document to open. A failure to open it is ignored and the install
  // goes on.
  if (desktop::JoinPath(help, sizeof help, folder, DESKTOP_HELP_NAME)) {
    ShellExecuteA(nullptr, "open", help, "", "", SW_SHOWNORMAL);
  }

  char iniName[kNameBytes + 1];
  char quotedIni[desktop::kMaxPath + 1];
  if (!CopyResourceString(RT_PAYLOAD_NAME, 1, iniName, sizeof iniName) || iniName[0] == '\0' ||
      !desktop::FormatQuotedIniPath(quotedIni, sizeof quotedIni, folder, iniName)) {
    return ShowMessage(IDS_MISSING_INFO, setup);
  }

  // Only a warning: the manager is still started without an uninstall entry.
  if (!WriteUninstallEntry(folder)) ShowMessage(IDS_NO_UNINSTALL_ENTRY, setup);

  char command[2 * desktop::kMaxPath + 4];
  if (!desktop::FormatManagerCommand(command, sizeof command, manager, quotedIni)) {
    return ShowMessage(IDS_MISSING_INFO, setup);
  }
  return static_cast<int>(WinExec(command, SW_SHOW));
}

}  // namespace

int InstallerEntry() {
  g_module = GetModuleHandleA(nullptr);
  // The name becomes the folder, the registry key and captions, so a missing or empty one stops
  // the program before the wizard opens.
  if (!CopyResourceString(RT_PRODUCT, ID_PRODUCT_NAME, g_product, sizeof g_product) || g_product[0] == '\0') {
    return ShowMessage(IDS_MISSING_INFO, IDS_SETUP);
  }
  Wizard wizard(g_module, g_product);
  wizard.AddPage(IDD_WELCOME, WelcomePageProc);
  wizard.AddPage(IDD_LICENSE, LicensePageProc);
  int result = static_cast<int>(wizard.Run());
  if (result == kEndFinish) result = Install();
  return result;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return InstallerEntry(); }
