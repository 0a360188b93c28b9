/*
 * Checks the text and path helpers of desktop_text.h on plain strings, without touching files or
 * the registry. Functions with many input shapes loop over a local Case table, and a failing row
 * prints its input. The builders are probed at the size where a result and its terminator just fit
 * and where they no longer do: such a result must be refused, not cut. Expected texts spell out
 * Feltmoor while the arguments come from product.h, so a new product name has to be changed here
 * as well.
 */
#include "desktop/common/desktop_text.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop/common/product.h"

namespace desktop {
namespace {

TEST(DesktopText, IniBytes) {
  char ini[512];
  // n is the length without the terminator. Product and handset program have the same name here,
  // so the expected text cannot reveal a swap of those two arguments.
  const std::size_t n = FormatIni(ini, sizeof ini, DESKTOP_PRODUCT, DESKTOP_HANDSET_PROGRAM, DESKTOP_CAB_NAME);
  const std::string expected =
      "[CEAppManager]\r\n"
      "Version      = 1.0\r\n"
      "Component    = Feltmoor\r\n"
      "\r\n"
      "[Feltmoor]\r\n"
      "Description  = Feltmoor\r\n"
      "Uninstall    = Feltmoor\r\n"
      "CabFiles     = Feltmoor.cab\r\n";
  EXPECT_EQ(std::string(ini, n), expected);
  EXPECT_EQ(n, 154u);
  // Exactly as much room as the text and its terminator need, then one byte less.
  EXPECT_EQ(FormatIni(ini, 155, DESKTOP_PRODUCT, DESKTOP_HANDSET_PROGRAM, DESKTOP_CAB_NAME), 154u);
  EXPECT_EQ(FormatIni(ini, 154, DESKTOP_PRODUCT, DESKTOP_HANDSET_PROGRAM, DESKTOP_CAB_NAME), 0u);
  EXPECT_STREQ(ini, "");
}

TEST(DesktopText, UninstallCommandAndManagerCommandLine) {
  const char* folder = "C:\\Program Files\\Microsoft ActiveSync\\Feltmoor";
  char command[600];
  ASSERT_TRUE(FormatUninstallCommand(command, sizeof command, folder, DESKTOP_PRODUCT));
  EXPECT_STREQ(command, "\"C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Uninstall.exe\" Feltmoor");

  char ini[kMaxPath + 1];
  ASSERT_TRUE(FormatQuotedIniPath(ini, sizeof ini, folder, DESKTOP_INI_NAME));
  EXPECT_STREQ(ini, "\"C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Feltmoor.ini\"");
  ASSERT_TRUE(FormatManagerCommand(command, sizeof command,
                                   "C:\\Program Files\\Microsoft ActiveSync\\CEAPPMGR.EXE", ini));
  EXPECT_STREQ(command,
               "\"C:\\Program Files\\Microsoft ActiveSync\\CEAPPMGR.EXE\" "
               "\"C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Feltmoor.ini\"");

  // The quoted INI path is limited to 260 characters, quotes included.
  const std::string base(260 - 2 - 1 - 12, 'f');  // quotes, backslash, "Feltmoor.ini"
  char wide[600];
  EXPECT_TRUE(FormatQuotedIniPath(wide, sizeof wide, base.c_str(), DESKTOP_INI_NAME));
  EXPECT_EQ(std::string(wide).size(), 260u);
  EXPECT_FALSE(FormatQuotedIniPath(wide, sizeof wide, (base + "f").c_str(), DESKTOP_INI_NAME));
  EXPECT_STREQ(wide, "");

  // Every builder refuses what does not fit instead of cutting it short.
  EXPECT_FALSE(FormatUninstallCommand(command, 20, folder, DESKTOP_PRODUCT));
  EXPECT_STREQ(command, "");
  // The quoted manager path alone, 17 characters, would fit into 30 bytes; the buffer must still
  // end up empty rather than hold that first half.
  EXPECT_FALSE(FormatManagerCommand(command, 30, "C:\\CEAPPMGR.EXE", ini));
  EXPECT_STREQ(command, "");
}

TEST(DesktopText, BatchTextDoublesPercentSigns) {
  const char* program = "C:\\Program Files\\Sync 100%\\Feltmoor\\Uninstall.exe";
  const char* folder = "C:\\Program Files\\Sync 100%\\Feltmoor";
  const char* batch = "C:\\Users\\Ann\\AppData\\Local\\Temp\\FeltmoorUninstall-1a2b.bat";
  char text[2048];
  // In a batch file a single percent sign starts a variable, so a literal one in a path is
  // doubled, while %tries% keeps its single signs. The expected script retries the deletion with a
  // pause of about a second from ping, and after 60 tries moves on to the folder, so a locked file
  // cannot keep it looping.
  const std::size_t n = FormatCleanupBatch(text, sizeof text, program, folder, batch);
  const std::string expected =
      "@echo off\r\n"
      "set /a tries=0\r\n"
      ":Repeat\r\n"
      "del /F \"C:\\Program Files\\Sync 100%%\\Feltmoor\\Uninstall.exe\"\r\n"
      "if not exist \"C:\\Program Files\\Sync 100%%\\Feltmoor\\Uninstall.exe\" goto Removed\r\n"
      "set /a tries+=1\r\n"
      "if %tries% GEQ 60 goto Removed\r\n"
      "ping -n 2 127.0.0.1 >nul\r\n"
      "goto Repeat\r\n"
      ":Removed\r\n"
      "del \"C:\\Program Files\\Sync 100%%\\Feltmoor\\*.*\" /F /S /Q\r\n"
      "rmdir \"C:\\Program Files\\Sync 100%%\\Feltmoor\"\r\n"
      "del \"C:\\Users\\Ann\\AppData\\Local\\Temp\\FeltmoorUninstall-1a2b.bat\"\r\n";
  EXPECT_EQ(std::string(text, n), expected);
  EXPECT_EQ(FormatCleanupBatch(text, n, program, folder, batch), 0u);
  EXPECT_EQ(FormatCleanupBatch(text, n + 1, program, folder, batch), n);
}

TEST(DesktopText, InstallFolderFromManagerPath) {
  struct Case {
    const char* manager;
    bool ok;
    const char* folder;
  };
  // Whatever follows the last backslash is replaced by the product name, so a path ending in a
  // backslash simply gains it and a path without one is refused.
  const Case cases[] = {
      {"C:\\Program Files\\Microsoft ActiveSync\\CEAPPMGR.EXE", true,
       "C:\\Program Files\\Microsoft ActiveSync\\Feltmoor"},
      {"C:\\CEAPPMGR.EXE", true, "C:\\Feltmoor"},                    // a drive root
      {"D:\\Sync\\", true, "D:\\Sync\\Feltmoor"},                     // a trailing backslash
      {"CEAPPMGR.EXE", false, ""},                                    // no backslash
      {"", false, ""},
  };
  for (const Case& c : cases) {
    char folder[kMaxPath] = "untouched";
    EXPECT_EQ(InstallFolderFromManagerPath(folder, sizeof folder, c.manager, DESKTOP_PRODUCT), c.ok) << c.manager;
    if (c.ok) {
      EXPECT_STREQ(folder, c.folder) << c.manager;
    }
  }
  char small[12];
  EXPECT_FALSE(InstallFolderFromManagerPath(small, sizeof small, "C:\\Sync\\CEAPPMGR.EXE", DESKTOP_PRODUCT));
  EXPECT_STREQ(small, "");
}

TEST(DesktopText, JoinPathBoundedByTheBuffer) {
  char path[kMaxPath];
  ASSERT_TRUE(JoinPath(path, sizeof path, "C:\\Feltmoor", DESKTOP_CAB_NAME));
  EXPECT_STREQ(path, "C:\\Feltmoor\\Feltmoor.cab");
  // Folder, backslash and the 12-character name come to kMaxPath - 1 characters, leaving one byte
  // for the terminator.
  const std::string folder(kMaxPath - 1 - 1 - 12, 'f');  // backslash, name, terminator
  EXPECT_TRUE(JoinPath(path, sizeof path, folder.c_str(), DESKTOP_CAB_NAME));
  EXPECT_FALSE(JoinPath(path, sizeof path, (folder + "f").c_str(), DESKTOP_CAB_NAME));
  EXPECT_STREQ(path, "");
}

TEST(DesktopText, SplitProgramPath) {
  struct Case {
    const char* path;
    bool ok;
    const char* folder;
    const char* name;
    bool root;
  };
  // The root flag covers a drive, the current drive and a network share itself, but not a folder
  // below a share. A doubled backslash before the file name is dropped, so the folder name does
  // not come out empty.
  const Case cases[] = {
      {"C:\\Program Files\\Sync\\Feltmoor\\Uninstall.exe", true, "C:\\Program Files\\Sync\\Feltmoor", "Feltmoor",
       false},
      {"C:\\Uninstall.exe", true, "C:", "C:", true},                  // a drive root
      {"\\Uninstall.exe", true, "", "", true},                        // the current drive's root
      {"C:\\Sync\\Feltmoor\\\\Uninstall.exe", true, "C:\\Sync\\Feltmoor", "Feltmoor", false},  // trailing backslash
      {"\\\\server\\share\\Uninstall.exe", true, "\\\\server\\share", "share", true},
      {"\\\\server\\share\\Feltmoor\\Uninstall.exe", true, "\\\\server\\share\\Feltmoor", "Feltmoor", false},
      {"Uninstall.exe", false, "", "", true},                         // no backslash
  };
  for (const Case& c : cases) {
    ProgramLocation location;
    EXPECT_EQ(SplitProgramPath(c.path, &location), c.ok) << c.path;
    // The fields are checked on refusal too: a path without a backslash must still give empty
    // strings and driveRoot true, so it cannot pass for an ordinary folder.
    EXPECT_STREQ(location.folder, c.folder) << c.path;
    EXPECT_STREQ(location.folderName, c.name) << c.path;
    EXPECT_EQ(location.driveRoot, c.root) << c.path;
  }
  const std::string tooLong = "C:\\" + std::string(kMaxPath, 'x') + "\\Uninstall.exe";
  ProgramLocation location;
  EXPECT_FALSE(SplitProgramPath(tooLong.c_str(), &location));
}

TEST(DesktopText, CommandProgram) {
  struct Case {
    const char* command;
    const char* program;
  };
  // Without quotes the program ends at an .exe followed by a space or the end of the text, in
  // upper or lower case. Spaces in folder names therefore pass, and .exe.bak does not end it. With
  // no .exe, C:\tool is taken whole.
  const Case cases[] = {
      {"\"C:\\Program Files\\Sync\\Feltmoor\\Uninstall.exe\" Feltmoor", "C:\\Program Files\\Sync\\Feltmoor\\Uninstall.exe"},
      {"C:\\Program Files\\Sync\\Feltmoor\\Uninstall.exe Feltmoor", "C:\\Program Files\\Sync\\Feltmoor\\Uninstall.exe"},
      {"C:\\Sync\\Feltmoor\\UNINSTALL.EXE", "C:\\Sync\\Feltmoor\\UNINSTALL.EXE"},
      {"C:\\Sync\\a.exe.bak\\Uninstall.exe x", "C:\\Sync\\a.exe.bak\\Uninstall.exe"},
      {"  \"C:\\x y\\u.exe\"", "C:\\x y\\u.exe"},
      {"C:\\tool", "C:\\tool"},
  };
  for (const Case& c : cases) {
    char program[kMaxPath];
    EXPECT_TRUE(CommandProgram(c.command, program, sizeof program)) << c.command;
    EXPECT_STREQ(program, c.program) << c.command;
  }
  char program[kMaxPath];
  EXPECT_FALSE(CommandProgram("\"C:\\unterminated", program, sizeof program));
}

TEST(DesktopText, UninstallGuard) {
  using D = UninstallDecision;
  const char* installed = "C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Uninstall.exe";
  const char* entry = "\"C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Uninstall.exe\" Feltmoor";
  struct Case {
    const char* program;
    const char* product;
    const char* registered;
    D decision;
  };
  // Rows that fail several checks fix their order: no folder, root, folder name, registered entry.
  // Uninstall.exe gives kNoFolder although SplitProgramPath calls it a root, a share named
  // Feltmoor is kDriveRoot even with a matching entry, and the Downloads row is kNotProductFolder
  // although its path also differs from the entry. Feltmoor2 fails because the whole name must
  // match.
  const Case cases[] = {
      {installed, "Feltmoor", entry, D::kProceed},
      {"c:\\program files\\microsoft activesync\\FELTMOOR\\uninstall.exe", "Feltmoor", entry, D::kProceed},
      {installed, "Feltmoor", "C:\\Program Files\\Microsoft ActiveSync\\Feltmoor\\Uninstall.exe Feltmoor",
       D::kProceed},  // an entry written without quotes
      {installed, "Feltmoor", nullptr, D::kNotRegistered},
      {installed, "Feltmoor", "\"C:\\Other\\Feltmoor\\Uninstall.exe\" Feltmoor", D::kNotRegistered},
      {installed, "Feltmoor", "", D::kNotRegistered},
      {"C:\\Other\\Feltmoor\\Uninstall.exe", "Feltmoor", entry, D::kNotRegistered},
      {"C:\\Users\\Ann\\Downloads\\Uninstall.exe", "Feltmoor", entry, D::kNotProductFolder},
      {"C:\\Program Files\\Microsoft ActiveSync\\Uninstall.exe", "Feltmoor", entry, D::kNotProductFolder},
      {"C:\\Feltmoor2\\Uninstall.exe", "Feltmoor", entry, D::kNotProductFolder},
      {installed, "", entry, D::kNotProductFolder},
      {"C:\\Uninstall.exe", "Feltmoor", entry, D::kDriveRoot},
      {"\\Uninstall.exe", "", entry, D::kDriveRoot},
      {"\\\\server\\Feltmoor\\Uninstall.exe", "Feltmoor", "\"\\\\server\\Feltmoor\\Uninstall.exe\"", D::kDriveRoot},
      {"Uninstall.exe", "Feltmoor", entry, D::kNoFolder},
  };
  for (const Case& c : cases) {
    // registered may be null, and streaming a null char pointer is undefined, hence the
    // replacement text.
    EXPECT_EQ(DecideUninstall(c.program, c.product, c.registered), c.decision)
        << c.program << " | " << (c.registered ? c.registered : "(no entry)");
  }
}

}  // namespace
}  // namespace desktop
