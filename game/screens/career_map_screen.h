// The career map (dialog 1004): the six halls on a map, the Garage always open
// and each later hall open once the career has unlocked it (a lock in its
// place until then). Moving the focus over a hall shows its picture and name;
// Enter, Home or a tap opens its room. Back ends the map (2); a match put on
// hold in a room ends it with 1.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kCareerMapScreenId = 1004;

class CareerMapScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "CareerMapScreen"; }
  // Shows the icons of the open halls and the locks of the others.
  void RefreshLocks();

  std::uint32_t room = 0;
  std::uint32_t unlockedCount = 0;
  Window* hallPicture = nullptr;  // 2
  Window* hallIcons[6] = {};      // by hall
  Window* hallName = nullptr;     // 11
  Window* locks[6] = {};          // by hall; none for the Garage

 private:
  void OnInitDialog();
  void OnFocus(int hall);
  void OnEnter();
};

int RunCareerMap(GraphicsDevice* device, InputEventSource* source);
