// The help: a hub with Controls (the key assignment), Game Rules, Quick Play
// and Career Play, and the three text pages. Every page closes with Home or
// Back (1); the hub is redrawn when a page closes.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
class SpinSelector;

constexpr DWORD kHelpMainScreenId = 1012;
constexpr DWORD kHelpRulesScreenId = 1013;
constexpr DWORD kHelpCareerScreenId = 1015;
constexpr DWORD kHelpQuickPlayScreenId = 4;
constexpr int kRulesPages = 6;

// The pages' texts: career play, quick play, and the rules of each game in
// the selector's order (6-Ball, 8-Ball, 9-Ball, 10-Ball, Rotation, Straight).
extern const WCHAR* const kCareerHelpText;
extern const WCHAR* const kQuickPlayHelpText;
extern const WCHAR* const kRulesTexts[kRulesPages];

class HelpMainScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "HelpMainScreen"; }
};

class HelpCareerScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "HelpCareerScreen"; }
  Window* textLabel = nullptr;  // 2
};

class HelpQuickPlayScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "HelpQuickPlayScreen"; }
  Window* textLabel = nullptr;  // 2
};

class HelpRulesScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "HelpRulesScreen"; }
  SpinSelector* selector = nullptr;  // 2
  Window* textLabel = nullptr;       // 4

 private:
  void ShowRules();
};
