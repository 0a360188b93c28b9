/*
 * Replays a timed script of keys, taps, captures and window events against the game.
 * LoadRunnerScript turns the text lines into steps and adds a closing tail; StartHeadlessRunner
 * appends the time limit and hands each step to ScriptAction, with Run as the callback and the
 * step as its context. Run then posts window messages, writes a frame or ends the process with an
 * exit code. Loading has to come before starting because it clears the list.
 */
#include "game/headless_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/run_log.h"
#include "platform/display_panel.h"
#include "platform/headless/frame_capture.h"
#include "platform/headless/scripted_input.h"
#include "platform/window.h"

namespace {

enum class Action { KeyDown, KeyUp, Tap, Frame, QuitCheck, Close, Deactivate, Activate, Exit };

// For a Tap, key is no key code: nonzero means press and 0 means release. The fields x and y serve
// taps only, file serves frames and exitCode serves Exit.
struct Step {
  DWORD time;
  Action action;
  UINT key;
  int x, y;
  std::string file;
  int exitCode;
};

std::vector<Step> steps;
std::string framesFolder;
bool screenTaken = false;  // between deactivate and activate
bool capturesFrames = false;

// _Exit runs no destructors or exit handlers, so the log is closed and the open output streams are
// flushed by hand first.
[[noreturn]] void EndRun(int code) {
  CloseRunLog();
  std::fflush(nullptr);
  std::_Exit(code);
}

void Run(void* context) {
  const Step& s = *static_cast<const Step*>(context);
  switch (s.action) {
    case Action::KeyDown:
    case Action::KeyUp:
      // Keys and taps that fall between deactivate and activate are dropped, not delayed.
      if (screenTaken) return;
      PostMessageW(nullptr, s.action == Action::KeyDown ? WM_KEYDOWN : WM_KEYUP, s.key,
                   s.action == Action::KeyDown ? kKeyDownLParam : kKeyUpLParam);
      return;
    case Action::Tap: {
      if (screenTaken) return;
      int px = 0, py = 0;
      ScreenToPanelPoint(s.x, s.y, &px, &py);
      // Packs the point as mouse messages expect it, x in the low word and y in the high one:
      // panel point (100, 50) becomes 0x00320064.
      const LPARAM point = static_cast<LPARAM>((static_cast<DWORD>(px) & 0xFFFF) | (static_cast<DWORD>(py) << 16));
      PostMessageW(nullptr, s.key ? WM_LBUTTONDOWN : WM_LBUTTONUP, s.key ? MK_LBUTTON : 0, point);
      return;
    }
    case Action::Frame:
      if (!WriteScreenPng((std::filesystem::path(framesFolder) / s.file).string()))
        std::fprintf(stderr, "feltmoor: cannot write the frame %s\n", s.file.c_str());
      return;
    case Action::QuitCheck:
      EndRun(kExitQuitCheck);  // the game would have ended the process on its own quit
    case Action::Close:
      PostMessageW(nullptr, WM_CLOSE, 0, 0);
      return;
    case Action::Deactivate:
      screenTaken = true;
      PanelFillMemory(0xF81F);
      PostMessageFirstW(nullptr, WM_KILLFOCUS, 0, 0);
      PostMessageFirstW(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
      return;
    case Action::Activate:
      screenTaken = false;
      PostMessageW(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
      PostMessageW(nullptr, WM_SETFOCUS, 0, 0);
      return;
    case Action::Exit:
      EndRun(s.exitCode);
  }
}

bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out) {
  // At most 12 digits are taken, which keeps v far below the limit of long long, so the range test
  // sees the true value.
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

Step MakeStep(DWORD time, Action action, UINT key = 0) { return Step{time, action, key, 0, 0, std::string(), 0}; }

}  // namespace

UINT RunnerKeyCode(const std::string& name) {
  static const struct {
    const char* name;
    UINT key;
  } kKeys[] = {{"soft1", VK_F1}, {"soft2", VK_F2}, {"talk", VK_F3},  {"end", VK_F4},   {"home", VK_LWIN},
               {"back", VK_ESCAPE}, {"action", VK_RETURN}, {"up", VK_UP}, {"down", VK_DOWN}, {"left", VK_LEFT},
               {"right", VK_RIGHT}, {"star", VK_F8}, {"pound", VK_F9}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.key;
  // The virtual key codes of the digits equal their character codes, so "7" gives 0x37.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return static_cast<UINT>(name[0]);
  return 0;
}

// Steps collect in a local list and replace the global one only when every line has parsed; after
// an error the global list is empty. Blank lines and text after '#' are skipped but still counted,
// so the reported line number matches the script.
bool LoadRunnerScript(const std::string& path, std::string* error) {
  steps.clear();
  capturesFrames = false;
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the script " + path;
    return false;
  }
  std::vector<Step> parsed;
  std::string line;
  int number = 0;
  long long last = 0;
  auto fail = [&](const std::string& why) {
    *error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    long long t = 0;
    if (!ParseNumber(w[0], 0, 0xFFFFFFFFll, &t)) return fail("the time '" + w[0] + "' is not a whole number of ms");
    // Equal times are allowed; only the start times of the lines are compared.
    if (t < last) return fail("the time " + w[0] + " goes back (the previous step is at " + std::to_string(last) + ")");
    last = t;
    if (w.size() < 2) return fail("an action is missing");
    const std::string& a = w[1];
    const DWORD time = static_cast<DWORD>(t);
    auto argCount = [&](std::size_t n) { return w.size() == n + 2; };
    auto key = [&](const std::string& name, UINT* out) {
      *out = RunnerKeyCode(name);
      return *out != 0;
    };
    UINT k = 0;
    if (a == "key" || a == "down" || a == "up") {
      if (!argCount(1)) return fail(a + " takes one key name");
      if (!key(w[2], &k)) return fail("unknown key '" + w[2] + "'");
      if (a != "up") parsed.push_back(MakeStep(time, Action::KeyDown, k));
      // A "key" line is a press and a release one millisecond apart: "100 key up" presses at 100
      // and releases at 101.
      if (a != "down") parsed.push_back(MakeStep(a == "key" ? time + 1 : time, Action::KeyUp, k));
    } else if (a == "hold") {
      long long ms = 0;
      if (!argCount(2)) return fail("hold takes a key name and a time in ms");
      if (!key(w[2], &k)) return fail("unknown key '" + w[2] + "'");
      if (!ParseNumber(w[3], 1, 0x7FFFFFFFll, &ms)) return fail("the hold time '" + w[3] + "' is not a whole number of ms");
      parsed.push_back(MakeStep(time, Action::KeyDown, k));
      // The release may fall after the steps of later lines: a hold of 500 at time 100 ends at
      // 600, though the next line may start at 200. The list is therefore not sorted by time.
      parsed.push_back(MakeStep(static_cast<DWORD>(t + ms), Action::KeyUp, k));
    } else if (a == "tap") {
      long long x = 0, y = 0;
      if (!argCount(2)) return fail("tap takes a point X Y");
      if (!ParseNumber(w[2], 0, 219, &x) || !ParseNumber(w[3], 0, 175, &y))
        return fail("the point " + w[2] + " " + w[3] + " is off the 220 x 176 screen");
      Step down = MakeStep(time, Action::Tap, 1), up = MakeStep(time + 1, Action::Tap, 0);
      down.x = up.x = static_cast<int>(x);
      down.y = up.y = static_cast<int>(y);
      parsed.push_back(down);
      parsed.push_back(up);
    } else if (a == "frame") {
      if (!argCount(1)) return fail("frame takes a file name");
      const std::string& f = w[2];
      // Without separators the frame stays inside the frames folder. The minimum of 5 characters
      // demands a name before the ending: "a.png" passes, ".png" does not.
      if (f.find('/') != std::string::npos || f.find('\\') != std::string::npos || f == "." || f == ".." ||
          f.size() < 5 || f.compare(f.size() - 4, 4, ".png") != 0)
        return fail("the frame name '" + f + "' must be a plain file name ending in .png");
      Step s = MakeStep(time, Action::Frame);
      s.file = f;
      parsed.push_back(s);
      capturesFrames = true;
    } else if (a == "quit-check" || a == "close" || a == "deactivate" || a == "activate") {
      if (!argCount(0)) return fail(a + " takes nothing after it");
      parsed.push_back(MakeStep(time, a == "quit-check" ? Action::QuitCheck
                                      : a == "close"    ? Action::Close
                                      : a == "deactivate" ? Action::Deactivate
                                                          : Action::Activate));
    } else {
      return fail("unknown action '" + a + "'");
    }
  }
  steps = parsed;
  // The tail for a game that still runs when the script is used up.
  DWORD t = static_cast<DWORD>(last);
  // Back is pressed 40 times, 500 ms apart, then home once, and the run ends 500 ms later. For a
  // script whose last line starts at 10000, the last back press is at 30000, home at 30500 and the
  // exit at 31000.
  for (int i = 0; i < 40; ++i) {
    t += 500;
    steps.push_back(MakeStep(t, Action::KeyDown, VK_ESCAPE));
    steps.push_back(MakeStep(t + 1, Action::KeyUp, VK_ESCAPE));
  }
  t += 500;
  steps.push_back(MakeStep(t, Action::KeyDown, VK_LWIN));
  steps.push_back(MakeStep(t + 1, Action::KeyUp, VK_LWIN));
  Step still = MakeStep(t + 500, Action::Exit);
  still.exitCode = kExitStillRunning;
  steps.push_back(still);
  return true;
}

bool RunnerScriptCapturesFrames() { return capturesFrames; }

void StartHeadlessRunner(const std::string& framesDir, DWORD limitMs) {
  framesFolder = framesDir;
  if (!framesFolder.empty()) {
    // A folder that cannot be made is not reported here; it shows up later as a message for each
    // frame that cannot be written.
    std::error_code ignored;
    std::filesystem::create_directories(framesFolder, ignored);
  }
  Step limit = MakeStep(limitMs, Action::Exit);
  limit.exitCode = kExitTimeLimit;
  steps.push_back(limit);
  // Runs after the last push_back, since growing the vector would move the steps and break the
  // pointers handed out. The list must stay unchanged from here on.
  for (Step& s : steps) ScriptAction(s.time, Run, &s);
}

// Turns the upright panel image into the wide logical screen before writing it: logical (0, 0)
// comes from panel row 219, column 0, and logical (219, 175) from row 0, column 175. The static
// buffers are shared by all calls, so two must not overlap.
bool WriteScreenPng(const std::string& path) {
  static WORD panel[kPanelWidth * kPanelHeight];
  static WORD screen[kPanelHeight * kPanelWidth];
  PanelCopyImage(panel);
  // Logical pixel (x, y) is panel column y, row 219 - x.
  for (int y = 0; y < kPanelWidth; ++y)
    for (int x = 0; x < kPanelHeight; ++x) screen[y * kPanelHeight + x] = panel[(kPanelHeight - 1 - x) * kPanelWidth + y];
  return WriteRgb565Png(path.c_str(), screen, kPanelHeight, kPanelWidth, kPanelHeight);
}
