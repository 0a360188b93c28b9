// The two small modal screens that tell the player something and wait: the
// message box (a title in its caption bar, a text, "OK" or "Yes"/"No") and
// the picture message (a text over a bill with "Continue").
#pragma once

#include "engine/ui/dialog.h"

class GraphicsDevice;
class InputEventSource;

constexpr DWORD kMessageScreenId = 1006;
constexpr DWORD kPictureMessageScreenId = 1007;
constexpr int kMessageCapacity = 256;  // 255 units and the terminating zero

// Answers of the message box.
constexpr int kMessageOk = 1;     // 1: "OK"
constexpr int kMessageYesNo = 2;  // 2: "Yes" / "No"

class MessageScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "MessageScreen"; }
  // Type 1 shows "OK", type 2 "Yes" and "No"; other types leave the answers
  // as built. Returns the run's result: 1 for OK or Yes (Home), 2 for No
  // (Back, in either type).
  virtual int ShowMessage(const WCHAR* messageTitle, const WCHAR* message, int type);

  WCHAR text[kMessageCapacity] = {};
  WCHAR heading[kMessageCapacity] = {};
  Window* backImage = nullptr;   // 2
  Window* noLabel = nullptr;     // 3
  Window* yesLabel = nullptr;    // 5
  Window* textLabel = nullptr;   // 6

 private:
  void OnInitDialog();
};

class PictureMessageScreen : public Dialog {
 public:
  int Build(GraphicsDevice* device, InputEventSource* source);
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* ScreenName() const override { return "PictureMessageScreen"; }
  // Copies a message into text, cut at 255 units.
  void SetMessage(const WCHAR* message);

  WCHAR text[kMessageCapacity] = {};  // written by the caller before the run
  Window* textLabel = nullptr;        // 4

 private:
  void OnInitDialog();
};

// Builds and runs a message box over the device and event source.
int ShowMessageBox(GraphicsDevice* device, InputEventSource* source, const WCHAR* title, const WCHAR* text, int type);
// Builds and runs a picture message; always 1.
int ShowPictureMessage(GraphicsDevice* device, InputEventSource* source, const WCHAR* text);
