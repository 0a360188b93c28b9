// The key map, shown while the show-controls key is held: the handset's
// keypad ("keys.tga") with a label beside each key naming the action bound to
// it now. The play controller draws it in place of the table; it never runs
// modally.
#pragma once

#include <cstdint>

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;
struct KeyBindings;

constexpr DWORD kKeyMapOverlayId = 1020;
constexpr int kKeyMapLabels = 19;
constexpr int kNoKeyAction = 30;

// The first action bound to the key, or 30 when none is.
int KeyActionForKey(const KeyBindings& keys, std::uint32_t key);
// The name the key map shows for an action (30: the empty text).
const WCHAR* KeyActionName(int action);

class KeyMapOverlay : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "KeyMapOverlay"; }
  // The labels from the bindings in force.
  void Refresh();
  // Refreshes and paints the whole overlay into the back buffer.
  void DrawOverlay();

  const KeyBindings* bindings = nullptr;  // the game's bindings unless a test gives others
  Window* labels[kKeyMapLabels] = {};
  Window* picture = nullptr;
};
