// The controls overview: the mode keys and action keys of a match, each key
// name in yellow over the start of its white line. Home and Back close it (1).
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kControlsOverviewScreenId = 1010;

class ControlsOverviewScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "ControlsOverviewScreen"; }

  Window* backImage = nullptr;  // 8
  Window* backLabel = nullptr;  // 9
};

// Builds and runs the overview; always 1.
int RunControlsOverview(GraphicsDevice* device, InputEventSource* source);
