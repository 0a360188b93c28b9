// The settings: volume (heard at once while it changes), room graphics, the
// two view distances and the render mode; "Controls" opens the key
// assignment. Save (Home) stores them, Cancel (Back) puts the volume back.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
class SpinSelector;

constexpr DWORD kSettingsScreenId = 1011;

class SettingsScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "SettingsScreen"; }

  DWORD savedVolume = 0;
  SpinSelector* volume = nullptr;         // 2
  SpinSelector* roomGraphics = nullptr;   // 3
  SpinSelector* userView = nullptr;       // 4
  SpinSelector* adversaryView = nullptr;  // 5
  SpinSelector* renderMode = nullptr;     // 9

 private:
  void OnInitDialog();
  void OnCancel();
  void OnSave();
  void OnVolumeChanged();
  void OnControls();
};
