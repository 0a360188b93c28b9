// A match driven in-process: a scripted event fetch (timer ticks every 21 ms,
// held keys turned into repeated key-downs as the shell's key poll does,
// taps, probes run at given times), a device that counts what the loop draws,
// and a run log read back as lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/play_controller.h"
#include "game/preferences.h"
#include "game/run_log.h"
#include "platform/files.h"
#include "platform/gapi_input.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/shot_record.h"
#include "tests/scene/recording_device.h"
#include "tools/support/headless_simulation.h"

class CountingDevice : public RecordingDevice {
 public:
  int begins = 0, presents = 0;
  int BeginDraw() override {
    ++begins;
    return RecordingDevice::BeginDraw();
  }
  int Present() override {
    ++presents;
    return RecordingDevice::Present();
  }
};

constexpr std::uint32_t kTickMs = 21;

// Default bindings of the handset's keys.
constexpr std::uint32_t kKeySoft2 = 0x71, kKeyEnd = 0x73, kKeyHomeKey = 0x5B, kKeyBack = 0x1B, kKeyAction = 0x0D;
constexpr std::uint32_t kKeyUpArrow = 0x26, kKeyDownArrow = 0x28, kKeyLeftArrow = 0x25, kKeyRightArrow = 0x27;

class PlayScript {
 public:
  void Key(std::uint32_t key, std::uint32_t t) {
    Add(t, {WM_KEYDOWN, key, 0, t});
    Add(t + 1, {WM_KEYUP, key, 0, t + 1});
  }
  void Hold(std::uint32_t key, std::uint32_t t, std::uint32_t ms) {
    Add(t, {WM_KEYDOWN, key, 0, t});
    Add(t + ms, {WM_KEYUP, key, 0, t + ms});
    holds_.push_back({key, t, t + ms});
  }
  void Tap(std::int32_t x, std::int32_t y, std::uint32_t t) {
    const std::uint32_t p = static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16;
    Add(t, {WM_LBUTTONDOWN, 1, p, t});
    Add(t + 1, {WM_LBUTTONUP, 0, p, t + 1});
  }
  void StylusDown(std::int32_t x, std::int32_t y, std::uint32_t t) {
    Add(t, {WM_LBUTTONDOWN, 1, static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16, t});
  }
  void StylusUp(std::int32_t x, std::int32_t y, std::uint32_t t) {
    Add(t, {WM_LBUTTONUP, 0, static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16, t});
  }
  void Probe(std::uint32_t t, std::function<void()> f) { probes_.push_back({t, std::move(f)}); }
  void Until(std::uint32_t t) { end_ = t > end_ ? t : end_; }

  // The events in time order: timer ticks (key-downs while a key is held) and the rest.
  std::deque<InputEvent> Build(std::uint32_t start) const {
    std::multimap<std::uint32_t, InputEvent> all;
    for (const auto& [t, e] : discrete_) all.emplace(t, e);
    for (std::uint32_t t = start - start % kTickMs + kTickMs; t <= end_; t += kTickMs) {
      InputEvent e{WM_TIMER, 1001, 0, t};
      for (const HoldSpan& h : holds_)
        if (h.start < t && t < h.end) e = {WM_KEYDOWN, h.key, 0, t};
      all.emplace(t, e);
    }
    std::deque<InputEvent> out;
    for (const auto& [t, e] : all) out.push_back(e);
    return out;
  }
  std::vector<std::pair<std::uint32_t, std::function<void()>>> probes_;

 private:
  struct HoldSpan {
    std::uint32_t key, start, end;
  };
  void Add(std::uint32_t t, InputEvent e) {
    discrete_.push_back({t, e});
    Until(t);
  }
  std::vector<std::pair<std::uint32_t, InputEvent>> discrete_;
  std::vector<HoldSpan> holds_;
  std::uint32_t end_ = 0;
};

struct PlayHarness {
  static PlayHarness* active;
  std::deque<InputEvent> events;
  std::vector<std::pair<std::uint32_t, std::function<void()>>> probes;
  int fetches = 0;

  static void Fetch(InputEvent* record, InputEvent*, InputEventSource*) {
    PlayHarness* h = active;
    ++h->fetches;
    if (h->events.empty()) {
      *record = InputEvent{0, 0, 0, 0};
      return;
    }
    const InputEvent e = h->events.front();
    h->events.pop_front();
    if (static_cast<std::int32_t>(e.time - VirtualClockNow()) > 0) VirtualClockSet(e.time);
    while (!h->probes.empty() && h->probes.front().first <= e.time) {
      auto f = std::move(h->probes.front().second);
      h->probes.erase(h->probes.begin());
      f();
    }
    *record = e;
  }
};

// One match of the game on the small table: the controller, its camera and
// the scripted input. Times in the script are ms after T0, the session start.
struct PlayFixture : ::testing::Test {
  CountingDevice device;
  PlayHarness harness;
  PlayController* controller = nullptr;
  std::string logPath;
  std::uint32_t t0 = 100000;

  void SetUp() override {
    StartHeadlessSimulation(false);
    NewMatch();
    SetHostFolders(FELTMOOR_CONTENT_DIR, "");
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device.baseFolder[i] = base[i];
    device.Init(nullptr, 176, 220, 16, nullptr);
  }
  // A fresh match of 8-Ball between two players, the same rack every time.
  void NewMatch() {
    delete controller;
    controller = nullptr;
    CloseRunLog();
    VirtualClockSet(t0);
    SeedRandom();
    defaultKeyList = GXGetDefaultKeys(2);
    defaultKeyList.vkC = 0x72;
    SetDefaultPreferences();
    match = MatchState{};
    match.raceLength = 2;
    match.cueElevation = 768;
    match.cueDistance = 2 << 16;
    match.tipDepth = 4096;
    gameType = GameEightBall;
    playMode = PlayTwoPlayers;
    cueStickShown = 0;
    shotRunning = 0;
    // One file per process and test: other test runs may share the folder.
    logPath = ::testing::TempDir() + "play_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    OpenRunLog(logPath.c_str());
  }
  void TearDown() override {
    delete controller;
    CloseRunLog();
    std::remove(logPath.c_str());
    PlayHarness::active = nullptr;
  }

  PlayController* MakeController() {
    controller = new PlayController();
    Camera* cam = new Camera();
    cam->AttachDevice(&device);
    controller->camera = cam;
    playCamera = cam;
    controller->hall = 0;
    controller->Init(nullptr, &device, nullptr, PlayHarness::Fetch);
    controller->keys = &keyBindings;
    return controller;
  }

  // Runs a session to the script's end (times relative to T0).
  void Run(const PlayScript& script, int openingMode = 0) {
    if (!controller) MakeController();
    harness.events = script.Build(0);
    for (InputEvent& e : harness.events) e.time += t0;
    harness.probes = script.probes_;
    for (auto& p : harness.probes) p.first += t0;
    std::stable_sort(harness.probes.begin(), harness.probes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    PlayHarness::active = &harness;
    controller->RunSession(openingMode);
  }

  std::vector<std::string> LogLines() const {
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The ids of the `command` lines in order.
  std::vector<int> Commands() const {
    std::vector<int> ids;
    for (const std::string& l : LogLines()) {
      const auto p = l.find("\"event\":\"command\",\"id\":");
      if (p != std::string::npos) ids.push_back(std::stoi(l.substr(p + 23)));
    }
    return ids;
  }
  static long long Field(const std::string& line, const std::string& key) {
    const auto p = line.find("\"" + key + "\":");
    return p == std::string::npos ? -99999 : std::stoll(line.substr(p + key.size() + 3));
  }
  std::vector<std::string> Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& l : LogLines())
      if (l.find("\"event\":\"" + name + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

inline PlayHarness* PlayHarness::active = nullptr;
