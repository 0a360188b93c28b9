// The credits: who made the game, in two framed panels over a hall picture,
// the version and the notice. Home, Back or a tap on the Back picture close it.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kCreditsScreenId = 1016;

class CreditsScreen : public Dialog {
 public:
  // 1, or 0 when a window could not be created (the screen still runs).
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "CreditsScreen"; }
};
