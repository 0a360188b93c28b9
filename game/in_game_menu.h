// The pause menu of a match ("0"): resume, put the game on hold, resign,
// miscall, the settings and the help, and quitting the match. Holding a
// quick-play game writes it to "QPSave.usr.usr" in the personal folder; a
// career hold writes it into the current career record.
#pragma once

#include <cstdint>

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kInGameMenuId = 1008;
constexpr int kHeldGameFileBytes = 2892;

enum InGameMenuMode : int { MenuQuickPlay = 0, MenuTournament = 1, MenuCareer = 2 };

class InGameMenu : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source, int menuMode);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "InGameMenu"; }

  int mode = MenuCareer;
  Window* holdButton = nullptr;
  Window* resignButton = nullptr;
  Window* miscallButton = nullptr;

 private:
  void OnInitDialog();
  void OnSettings();
  void OnHold();
  void OnResign();
  void OnResume() {}
  void OnHelp();
  void OnMiscall();
  void OnQuit();
};

// The quick-play hold file's bytes for the game in progress (the match-over
// bit is left as it was).
void BuildHeldGameFile(std::uint8_t out[kHeldGameFileBytes]);
