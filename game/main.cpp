// feltmoor: the game. In the SDL window by default; headless with a script of
// input for tests (see --help and game/headless_runner.h).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/developer_options.h"
#include "game/headless_runner.h"
#include "game/run_log.h"
#include "game/screens/screen_log.h"
#include "game/shell.h"
#include "platform/backend.h"
#include "platform/headless/wave_capture.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace {

// Kept at file scope because EndProgram is installed as a hook and takes no arguments. Empty means
// that no registry file is read or written.
std::string registryFile;

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: feltmoor [--log FILE] [--seed N] [--match KEY=VALUE,...] [--movie N]\n"
               "       FELTMOOR_BACKEND=headless feltmoor --script FILE [--frames DIR] [--log FILE] [--max-ms N]\n"
               "  Plays Feltmoor in a window (keys: F1/F2 soft keys, F3 Talk, F4 End, Home,\n"
               "  Escape or Backspace Back, Return action, arrows as the screen shows them,\n"
               "  0-9, * or F8, # or F9). Script key names are the handset's own.\n"
               "  --script FILE  headless: the input script, one step a line: T ACTION ARGS\n"
               "                 (key, down, up, hold, tap, frame, quit-check, close,\n"
               "                 deactivate, activate); exit 0 on the game's own quit, 2 for a\n"
               "                 bad script, 3 still running after it, 4 past --max-ms, 5 a\n"
               "                 failed quit-check\n"
               "  --frames DIR   where the script's frame steps write their PNGs\n"
               "  --log FILE     what the game does, one JSON object a line\n"
               "  --max-ms N     headless: end the run at this virtual time (default 3600000)\n"
               "  --match K=V,.. start a match without the menus: game=eight|nine|ten|six|\n"
               "                 rotation|straight, mode=practice|two|computer, hall=0-5, race=N,\n"
               "                 level=1-14, seed=N\n"
               "  --movie N      play movie N (0-7) without the menus\n"
               "  --seed N       seed the game's random numbers with N in place of the clock\n"
               "Environment: FELTMOOR_BACKEND, FELTMOOR_DATA (content), FELTMOOR_HOME (saves),\n"
               "FELTMOOR_REGISTRY (registry JSON file), FELTMOOR_PROGRAM_MEMORY, FELTMOOR_SYSTEM_VOLUME.\n");
}

// Returns the exit code, so main can print the reason and leave in one statement.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "feltmoor: %s\n", why.c_str());
  return 2;
}

// A message box has no id of its own to log, so it is written as 0; the second text is dropped.
void LogMessageBox(const WCHAR* text, const WCHAR*) { LogLine("message").Int("id", 0).WStr("text", text); }
void LogForeground() { LogLine("foreground"); }

// The program's end: the registry file (only when the game started, so a
// second start or a refused one writes nothing), the captured sound, then the
// log's last line.
void EndProgram() {
  // No main window means the game did not start, and the file is then left as it is.
  if (mainWindow && !registryFile.empty()) RegistrySaveFile(registryFile);
  const char* wav = std::getenv("FELTMOOR_AUDIO_WAV");
  // The capture is written for the headless backend only, and only when the variable names a file.
  if (wav && *wav && CurrentPlatformBackend() == PlatformBackend::Headless) HeadlessAudioWriteWav(wav);
  // Has to come before CloseRunLog, or the last line would have no open log to go to.
  LogLine("quit");
  CloseRunLog();
}

}  // namespace

// Options are read first, then checked against each other and the backend, then the script,
// registry and log are opened, and the hooks come last. A refusal therefore returns 2 before
// EndProgram is installed, so it saves no registry file.
int main(int argc, char** argv) {
  std::string script, frames, log, match, movie;
  long long limit = kDefaultRunLimitMs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. It
    // fails only when nothing follows: in "--script --log" the script is named "--log".
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string text;
    // Acts at once, so later arguments are not looked at, but a bad option before it is still
    // refused first.
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--script") {
      if (!value(&script)) return Refuse("--script needs a file");
    } else if (a == "--frames") {
      if (!value(&frames)) return Refuse("--frames needs a folder");
    } else if (a == "--log") {
      if (!value(&log)) return Refuse("--log needs a file");
    } else if (a == "--max-ms") {
      char* end = nullptr;
      if (!value(&text)) return Refuse("--max-ms needs a number");
      limit = std::strtoll(text.c_str(), &end, 10);
      // A character left at end rejects input such as "10x". A number too large for long long is
      // clamped by strtoll and then fails the upper bound, which is the largest value a DWORD can
      // hold.
      if (text.empty() || *end || limit < 1 || limit > 0xFFFFFFFFll) return Refuse("--max-ms: '" + text + "' is not a number of ms from 1 to 4294967295");
    } else if (a == "--match") {
      if (!value(&match)) return Refuse("--match needs KEY=VALUE,...");
    } else if (a == "--movie") {
      if (!value(&movie)) return Refuse("--movie needs a number");
    } else if (a == "--seed") {
      char* end = nullptr;
      if (!value(&text)) return Refuse("--seed needs a number");
      const long long seed = std::strtoll(text.c_str(), &end, 10);
      // The empty text needs its own test here: strtoll turns it into 0 with nothing left over,
      // and 0 is a valid seed.
      if (text.empty() || *end || seed < 0 || seed > 0x7FFFFFFF)
        return Refuse("--seed: '" + text + "' is not a number from 0 to 2147483647");
      SetStartupSeed(static_cast<std::uint32_t>(seed));
    } else {
      return Refuse("unknown option '" + a + "' (see --help)");
    }
  }
  std::string error;
  // Options are known by non-empty text, so --match with an empty value counts as not given.
  if (!match.empty() && !movie.empty()) return Refuse("--match and --movie cannot be given together");
  if (!match.empty() && !ParseMatchOption(match, &error)) return Refuse(error);
  if (!movie.empty() && !ParseMovieOption(movie, &error)) return Refuse(error);

  const bool headless = CurrentPlatformBackend() == PlatformBackend::Headless;
  // Headless and --script need each other: without a script there would be no input, and in a
  // window the script would not be played.
  if (headless && script.empty())
    return Refuse("there is no display (headless backend); give --script FILE to run headless");
  if (!headless && !script.empty()) return Refuse("--script runs on the headless backend (FELTMOOR_BACKEND=headless)");
  // Video is started only for a window; a headless run skips the call, so it works on a machine
  // without a display.
  if (!headless && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Refuse(std::string("there is no display: ") + SDL_GetError());
  if (!script.empty()) {
    // The script is checked before the log is opened, so a faulty one is refused without a log
    // being written.
    if (!LoadRunnerScript(script, &error)) return Refuse(error);
    // Asked only when the script has frame steps; other scripts run without a folder.
    if (RunnerScriptCapturesFrames() && frames.empty()) return Refuse("the script's frame steps need --frames DIR");
  }
  if (const char* file = std::getenv("FELTMOOR_REGISTRY"); file && *file) {
    // Set before loading so that EndProgram later saves to the same file. If loading fails, main
    // returns without EndProgram, and the unreadable file is not overwritten.
    registryFile = file;
    if (!RegistryLoadFile(registryFile, &error)) return Refuse("FELTMOOR_REGISTRY " + registryFile + ": " + error);
  }
  // A log that was asked for but cannot be opened stops the program; without --log the run goes
  // on.
  if (!log.empty() && !OpenRunLog(log.c_str())) return Refuse("cannot write the log " + log);
  InstallScreenLog();

  // The limit was checked to lie between 1 and 4294967295, so the cast loses nothing.
  if (!script.empty()) StartHeadlessRunner(frames, static_cast<DWORD>(limit));
  // Headless, what the wave output plays is kept only for FELTMOOR_AUDIO_WAV
  // (an hour of music would otherwise hold hundreds of MB).
  if (const char* wav = std::getenv("FELTMOOR_AUDIO_WAV"); headless && !(wav && *wav)) HeadlessAudioSetCaptureLimit(0);
  // The hooks are in place before WinMain, so message boxes, foreground requests and an early end
  // of the program during the game reach the log.
  SetMessageBoxHook(LogMessageBox);
  SetForegroundRequestHook(LogForeground);
  SetProgramEndHook(EndProgram);
  WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  // Covers the case where WinMain returns; the hook installed above serves an end that does not
  // come back here.
  EndProgram();
  // The value WinMain returns is not used, so coming back from it gives 0. The runner's codes 3, 4
  // and 5 cannot come from this return.
  return 0;
}
