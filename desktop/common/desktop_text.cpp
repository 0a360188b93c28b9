/*
 * Builds paths, commands and whole files in buffers owned by the caller, and takes paths and
 * command lines apart again. The formatting functions chain calls on a TextBuilder, which ignores
 * further text once a piece does not fit, so a single check at the end covers the chain. Finish
 * makes that check and empties the output on failure, so that a shortened path or command is not
 * passed on. DecideUninstall joins the parsing side: it splits the program's own path, extracts
 * the program from the registered command and compares the two. Nothing is allocated and no state
 * is kept between calls.
 */
#include "desktop/common/desktop_text.h"

namespace desktop {

namespace {

std::size_t StringLength(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// Only A to Z change; other bytes, accented letters included, stay as they are and match only
// themselves.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies the finished text out, or leaves an empty string when it did not fit.
bool Finish(TextBuilder& text, char* out, std::size_t capacity) {
  if (text.Fits()) return true;
  // With a capacity of 0 there is no room even for the terminator, so the buffer must not be
  // touched.
  if (capacity > 0) out[0] = '\0';
  return false;
}

}  // namespace

TextBuilder::TextBuilder(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
  if (capacity_ == 0) {
    // Starting in the overflow state makes every later Add return before it reaches the buffer.
    overflow_ = true;
  } else {
    buffer_[0] = '\0';
  }
}

TextBuilder& TextBuilder::Add(const char* text, std::size_t length) {
  if (overflow_) return *this;
  // The >= reserves one place for the terminator: with capacity 10 and 6 characters stored, 3 more
  // fit but 4 do not. length_ stays below capacity_, so the subtraction cannot wrap, whereas a sum
  // with a huge length could. A piece is added whole or not at all.
  if (length >= capacity_ - length_) {
    overflow_ = true;
    return *this;
  }
  for (std::size_t i = 0; i < length; ++i) buffer_[length_ + i] = text[i];
  length_ += length;
  buffer_[length_] = '\0';
  return *this;
}

TextBuilder& TextBuilder::Add(const char* text) { return Add(text, StringLength(text)); }

TextBuilder& TextBuilder::Add(char c) { return Add(&c, 1); }

TextBuilder& TextBuilder::AddBatchLiteral(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '%') Add('%');
    Add(*text);
  }
  return *this;
}

std::size_t FormatIni(char* out, std::size_t capacity, const char* product, const char* handsetProgram,
                      const char* cabName) {
  TextBuilder text(out, capacity);
  text.Add("[CEAppManager]\r\n")
      .Add("Version      = 1.0\r\n")
      .Add("Component    = ").Add(product).Add("\r\n")
      .Add("\r\n")
      .Add("[").Add(product).Add("]\r\n")
      .Add("Description  = ").Add(product).Add("\r\n")
      .Add("Uninstall    = ").Add(handsetProgram).Add("\r\n")
      .Add("CabFiles     = ").Add(cabName).Add("\r\n");
  // The text is never empty when it fits, so 0 can only mean failure.
  return Finish(text, out, capacity) ? text.Length() : 0;
}

long LastBackslash(const char* path) {
  long last = -1;
  for (long i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '\\') last = i;
  }
  return last;
}

// The separator is added unconditionally, so the folder should come without a trailing backslash,
// as SplitProgramPath delivers it.
bool JoinPath(char* out, std::size_t capacity, const char* folder, const char* name) {
  TextBuilder text(out, capacity);
  text.Add(folder).Add('\\').Add(name);
  return Finish(text, out, capacity);
}

bool InstallFolderFromManagerPath(char* out, std::size_t capacity, const char* managerPath, const char* product) {
  const long cut = LastBackslash(managerPath);
  TextBuilder text(out, capacity);
  if (cut < 0) {
    return false;
  }
  text.Add(managerPath, static_cast<std::size_t>(cut) + 1).Add(product);
  return Finish(text, out, capacity);
}

bool FormatUninstallCommand(char* out, std::size_t capacity, const char* folder, const char* product) {
  TextBuilder text(out, capacity);
  text.Add('"').Add(folder).Add("\\Uninstall.exe\" ").Add(product);
  return Finish(text, out, capacity);
}

bool FormatQuotedIniPath(char* out, std::size_t capacity, const char* folder, const char* iniName) {
  TextBuilder text(out, capacity);
  text.Add('"').Add(folder).Add('\\').Add(iniName).Add('"');
  // This limit holds even when the buffer is larger. Length leaves out the terminator, so exactly
  // 260 characters still pass.
  if (text.Fits() && text.Length() > kMaxPath) {
    out[0] = '\0';
    return false;
  }
  return Finish(text, out, capacity);
}

bool FormatManagerCommand(char* out, std::size_t capacity, const char* managerPath, const char* quotedIniPath) {
  TextBuilder text(out, capacity);
  text.Add('"').Add(managerPath).Add("\" ").Add(quotedIniPath);
  return Finish(text, out, capacity);
}

bool SplitProgramPath(const char* programPath, ProgramLocation* location) {
  // The refusing answer is stored first, so a caller that overlooks a false result finds an empty
  // folder marked as a root.
  location->folder[0] = '\0';
  location->folderName = location->folder;
  location->driveRoot = true;
  long cut = LastBackslash(programPath);
  if (cut < 0) return false;
  // A doubled separator before the name leaves a trailing backslash on the folder.
  while (cut > 0 && programPath[cut - 1] == '\\') --cut;
  TextBuilder text(location->folder, sizeof location->folder);
  // The cut serves as the length, which drops the backslash: C:\App\\x.exe gives C:\App, and
  // C:\x.exe gives C:, recognised below as a root.
  text.Add(programPath, static_cast<std::size_t>(cut));
  if (!text.Fits()) return false;

  const char* folder = location->folder;
  const long last = LastBackslash(folder);
  // Without a backslash last is -1 and the name is the whole folder. The pointer refers to this
  // object's own array, so a copied ProgramLocation would still point into the original.
  location->folderName = folder + last + 1;
  // Roots: "" (a path on the current drive's root), "C:", and "\\server\share".
  bool root = folder[0] == '\0' || (folder[1] == ':' && folder[2] == '\0');
  if (folder[0] == '\\' && folder[1] == '\\') {
    int separators = 0;
    for (const char* p = folder + 2; *p != '\0'; ++p) separators += *p == '\\';
    // Separators after the leading pair are counted: \\server\share has one and is a root,
    // \\server\share\App has two and is not.
    root = separators <= 1;
  }
  location->driveRoot = root;
  return true;
}

bool CommandProgram(const char* command, char* out, std::size_t capacity) {
  TextBuilder text(out, capacity);
  while (*command == ' ' || *command == '\t') ++command;
  if (*command == '"') {
    const char* start = command + 1;
    const char* end = start;
    while (*end != '\0' && *end != '"') ++end;
    // An opening quote without a closing one is refused rather than guessed at.
    if (*end != '"') {
      if (capacity > 0) out[0] = '\0';
      return false;
    }
    text.Add(start, static_cast<std::size_t>(end - start));
    return Finish(text, out, capacity);
  }
  std::size_t n = 0;
  const std::size_t total = StringLength(command);
  for (std::size_t i = 0; i + 4 <= total; ++i) {
    // The extension must end the word, so in C:\my.exec\a.exe /s the first match is passed over
    // and the result is C:\my.exec\a.exe. Spaces inside an unquoted path are kept. The loop bound
    // makes command[i + 4] at worst the terminator.
    if (command[i] == '.' && Lower(command[i + 1]) == 'e' && Lower(command[i + 2]) == 'x' &&
        Lower(command[i + 3]) == 'e' && (command[i + 4] == '\0' || command[i + 4] == ' ')) {
      n = i + 4;
      break;
    }
  }
  // Without such an extension the whole command, arguments included, is taken as the program.
  if (n == 0) n = total;
  text.Add(command, n);
  return Finish(text, out, capacity);
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
  }
  // At least one string has ended here, so the two are equal only if both have: App against AppX
  // compares the terminator with X.
  return *a == *b;
}

// Every doubt leads to a refusal, and kProceed is reached only after all checks pass. For product
// Foo, C:\CE\Foo\Uninstall.exe proceeds if the registered command names that same path.
UninstallDecision DecideUninstall(const char* programPath, const char* product, const char* registeredCommand) {
  ProgramLocation location;
  if (!SplitProgramPath(programPath, &location)) return UninstallDecision::kNoFolder;
  if (location.driveRoot) return UninstallDecision::kDriveRoot;
  if (product[0] == '\0' || !EqualNoCase(location.folderName, product)) return UninstallDecision::kNotProductFolder;
  if (registeredCommand == nullptr) return UninstallDecision::kNotRegistered;
  char registered[kMaxPath];
  // Paths are compared as text, so another spelling of the same file, such as a short name, counts
  // as not registered. So does a command whose program does not fit the buffer.
  if (!CommandProgram(registeredCommand, registered, sizeof registered) || !EqualNoCase(registered, programPath)) {
    return UninstallDecision::kNotRegistered;
  }
  return UninstallDecision::kProceed;
}

std::size_t FormatCleanupBatch(char* out, std::size_t capacity, const char* programPath, const char* folder,
                               const char* batchPath) {
  TextBuilder text(out, capacity);
  // Existence is tested after each delete, and the ping serves as the pause between tries. After
  // the last try the batch goes on to the remaining files anyway. Paths have their percent signs
  // doubled, while %tries% is added plainly because the batch must expand it. The batch deletes
  // itself last, since its earlier lines still have to be read from the file.
  text.Add("@echo off\r\n")
      .Add("set /a tries=0\r\n")
      .Add(":Repeat\r\n")
      .Add("del /F \"").AddBatchLiteral(programPath).Add("\"\r\n")
      .Add("if not exist \"").AddBatchLiteral(programPath).Add("\" goto Removed\r\n")
      .Add("set /a tries+=1\r\n")
      .Add("if %tries% GEQ ").Add(kBatchDeleteTries).Add(" goto Removed\r\n")
      .Add("ping -n 2 127.0.0.1 >nul\r\n")
      .Add("goto Repeat\r\n")
      .Add(":Removed\r\n")
      .Add("del \"").AddBatchLiteral(folder).Add("\\*.*\" /F /S /Q\r\n")
      .Add("rmdir \"").AddBatchLiteral(folder).Add("\"\r\n")
      .Add("del \"").AddBatchLiteral(batchPath).Add("\"\r\n");
  return Finish(text, out, capacity) ? text.Length() : 0;
}

}  // namespace desktop
