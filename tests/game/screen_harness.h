// Runs the front-end screens in process on the headless backend with the
// generated content: a real graphics device, key and stylus records fed by a
// script, a record of every screen that ran, and fakes for the match loop and
// the movies. When the script is used up the harness presses Back, then Home,
// a bounded number of times, then closes whatever still runs, so a nested
// modal loop can never hang a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/graphics/gapi_device.h"
#include "engine/ui/dialog.h"
#include "engine/ui/input_event.h"
#include "game/data_folder.h"
#include "game/preferences.h"
#include "game/run_log.h"
#include "game/screens/screen_factory.h"
#include "game/screens/screen_log.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/gapi_input.h"
#include "platform/strings.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"
#include "simulation/match_setup.h"

namespace screentest {

inline InputEvent Key(UINT key) { return InputEvent{kMsgKeyUp, key, 0xC0000001u, 0}; }
inline InputEvent Tap(UINT message, int x, int y) {
  return InputEvent{message, message == kMsgStylusUp ? 0u : 1u, static_cast<std::uint32_t>(PackPoint(x, y)), 0};
}

struct Ran {
  DWORD id;
  int result;
};

class Harness;
inline Harness* current = nullptr;

class Harness {
 public:
  Harness() {
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    PanelSetSuspended(false);
    ResetMessageQueue();
    VirtualClockSet(0);
    home = std::filesystem::path(::testing::TempDir()) /
           ("feltmoor_screens_" + std::to_string(getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    SetHostFolders(FELTMOOR_CONTENT_DIR, home.string());
    device = std::make_unique<GapiDevice>();
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
    WideCopy(dataFolder, PersonalFolder());
    defaultKeyList = GXGetDefaultKeys(GX_NORMALKEYS);
    SetDefaultPreferences();
    logPath = (home / "run.jsonl").string();
    OpenRunLog(logPath.c_str());
    InstallScreenLog();
    logged = dialogWatch;
    dialogWatch.started = [](Dialog* d) {
      current->stack.push_back(d);
      current->started.push_back(d->id);
      if (current->logged.started) current->logged.started(d);
    };
    dialogWatch.ended = [](Dialog* d, int result) {
      if (!current->stack.empty()) current->stack.pop_back();
      current->ended.push_back(Ran{d->id, result});
      if (current->logged.ended) current->logged.ended(d, result);
    };
    volumeChangeHook = [](DWORD v) {
      current->volumes.push_back(v);
      LogLine("volume").Int("value", v);
    };
    audioEngine = &engine;
    saved = screenFactory;
    screenFactory.runMatchSession = [](int kind) {
      current->matches.push_back(matchSetup);
      current->sessionKinds.push_back(kind);
    };
    screenFactory.playMovie = [](int index) { current->movies.push_back(index); };
    source.pump = Pump;
    current = this;
  }
  ~Harness() {
    current = nullptr;
    screenFactory = saved;
    audioEngine = nullptr;
    dialogWatch = DialogWatch{nullptr, nullptr};
    volumeChangeHook = nullptr;
    missingResourceHook = nullptr;
    CloseRunLog();
    dataFolder[0] = 0;
    SetHostFolders("", "");
    ResetMessageQueue();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }

  // Runs a dialog (built over device and source by the caller) on a script.
  int Run(Dialog& dialog, std::vector<InputEvent> records) {
    Feed(std::move(records));
    return dialog.RunModal();
  }
  // The records the next modal runs take, in order.
  void Feed(std::vector<InputEvent> records) {
    script = std::move(records);
    next = 0;
    fallbacks = 0;
  }
  // The active control's id of the innermost running screen before each record.
  std::vector<DWORD> focusTrail;

  // The log so far, one line each (every line is flushed as it is written).
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(logPath);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }

  std::filesystem::path home;
  std::string logPath;
  std::unique_ptr<GapiDevice> device;
  InputEventSource source;
  AudioEngine engine;
  std::vector<Dialog*> stack;
  std::vector<DWORD> started;
  std::vector<Ran> ended;
  std::vector<DWORD> volumes;
  std::vector<MatchSetup> matches;
  std::vector<int> sessionKinds;
  std::vector<int> movies;
  bool pressKeysWhenDone = true;
  std::vector<InputEvent> script;
  std::size_t next = 0;
  int fallbacks = 0;

 private:
  static void Pump(InputEvent* record, InputEvent*, InputEventSource*) {
    Harness* h = current;
    *record = InputEvent{0, 0, 0, 0};
    Dialog* top = h->stack.empty() ? nullptr : h->stack.back();
    h->focusTrail.push_back(top && top->activeChild ? top->activeChild->id : 0xFFFFFFFFu);
    if (h->next < h->script.size()) {
      *record = h->script[h->next++];
      return;
    }
    ++h->fallbacks;
    if (h->pressKeysWhenDone && h->fallbacks <= 20) *record = Key(kKeyEscape);
    else if (h->pressKeysWhenDone && h->fallbacks <= 40) *record = Key(kKeyHome);
    else if (top) top->Close();
  }
  DialogWatch logged{};
  ScreenFactory saved{};
};

// The bytes of a file in the personal folder.
inline std::vector<std::uint8_t> HomeFile(const Harness& h, const char* name) {
  std::ifstream in(h.home / name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace screentest
