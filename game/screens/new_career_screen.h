// New career (dialog 1102): a name typed on the keypad, the game and the
// difficulty. Keys 2-9 type letters (the same key again within a second steps
// to its next letter), 0 a space and star deletes, whatever has the focus;
// Left and Right walk name, game and difficulty, Up and Down change a chooser.
// Home (Create) adds the career, selects it and saves (1); Back cancels (2).
#pragma once

#include "engine/ui/dialog.h"
#include "game/careers.h"

class GraphicsDevice;
class InputEventSource;
class SpinSelector;

constexpr DWORD kNewCareerScreenId = 1102;
constexpr int kCareerNameLength = kCareerNameBytes - 1;

// The keypad's letters, as a phone types them.
class KeypadText {
 public:
  // A key press at time ms: digits 2-9 type (or step) a letter, 0 a space,
  // star deletes. False for any other key.
  bool Press(UINT key, DWORD ms);
  const char* Text() const { return text; }
  int Length() const { return length; }

 private:
  char text[kCareerNameBytes] = {};
  int length = 0;
  UINT lastKey = 0;
  DWORD lastTime = 0;
  int letterIndex = 0;
};

class NewCareerScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "NewCareerScreen"; }

  KeypadText name;
  Window* nameLine = nullptr;      // 2
  SpinSelector* game = nullptr;    // 3
  SpinSelector* difficulty = nullptr;  // 4

 private:
  void OnInitDialog();
  void ShowName();
  void OnCreate();
};

int RunNewCareer(GraphicsDevice* device, InputEventSource* source);
