// Career select (dialog 1001), the first screen of career play: the stored
// careers (name, game, difficulty), Start, New Career and Delete Career.
// Starting a career resumes and settles its match on hold and reopens that
// hall's room, or plays the introductory film the first time; then the map.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
class ListBox;

constexpr DWORD kCareerSelectScreenId = 1001;

class CareerSelectScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "CareerSelectScreen"; }
  void FillList();

  ListBox* careerList = nullptr;  // 2
  Window* newCareer = nullptr;    // 7
  Window* deleteCareer = nullptr; // 8

 private:
  void OnInitDialog();
  void OnStart();
  void OnBack();
  void OnNewCareer();
  void OnDeleteCareer();
  void OnListLeave(LPARAM key);
  void FocusOn(Window* control);
  bool ShowNoCareer();
};

// Career Play from the main menu.
int RunCareerSelect(GraphicsDevice* device, InputEventSource* source);
