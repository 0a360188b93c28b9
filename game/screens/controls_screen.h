// The key assignment: one chooser per play action, stepping through the 19
// keys a player may bind. A key belongs to one action only: leaving a chooser
// on a key another action holds hands that action the key given up. Done
// (Home) writes the keys into the bindings and saves; Cancel (Back) drops them.
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
class SpinSelector;

constexpr DWORD kControlsScreenId = 1019;
constexpr int kAssignableKeyCapacity = 32;
constexpr int kAssignableKeys = 19;
constexpr int kActionChoosers = 18;
constexpr DWORD kFirstChooserId = 2000;

class ControlsScreen : public Dialog {
 public:
  ~ControlsScreen() override;
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "ControlsScreen"; }

  WCHAR* keyNames[kAssignableKeyCapacity] = {};
  DWORD keyCodes[kAssignableKeyCapacity] = {};
  std::int32_t keyCount = 0;
  DWORD nextChooserId = kFirstChooserId;
  DWORD chosenKey[kActionChoosers] = {};
  SpinSelector* lastChooser = nullptr;
  SpinSelector* choosers[kActionChoosers] = {};

 private:
  void OnInitDialog();
  void OnDone();
  void OnChooserLeft(DWORD chooserId);
  void AddKey(const WCHAR* name, DWORD code);
  void AddChooser(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2, const WCHAR* title);
  // The first key of the table with this code; 0 when none has it.
  int FindKey(DWORD code) const;
};

// The binding entries the choosers edit, in creation order.
extern const int kChooserBindings[kActionChoosers];
