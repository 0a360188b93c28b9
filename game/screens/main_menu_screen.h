// The program's top screen: Career Play, Quick Play, Settings, About, Help
// and Quit on a ring that Left and Right walk (Career Play first). Each
// button runs its screen and the menu is redrawn; Quit ends it with 1. Home
// and Back do nothing here.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kMainMenuScreenId = 1000;

class MainMenuScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "MainMenuScreen"; }

 private:
  void OnQuit();
  void OnQuickPlay();
  void OnCareerPlay();
  void OnSettings();
  void OnAbout();
  void OnHelp();
};

// The running menu, while it runs.
extern MainMenuScreen* mainMenu;

// Creates and builds the menu on the device and event source, runs it with
// mainMenu pointing at it, then deletes it; returns its result (1).
int RunMainMenuOn(GraphicsDevice* device, InputEventSource* source);
