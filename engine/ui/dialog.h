// The window that runs a modal loop: it pulls input records from its event
// source, repaints what became dirty, turns key releases into focus moves and
// control activations, and ends with a result code. Every game screen is a
// Dialog; a screen routes 0x0110 (initialise) and 0x0111 (its controls'
// notifications) in its own HandleMessage and hands the rest to Dialog's.
#pragma once

#include "engine/ui/window.h"

// Results.
constexpr std::int32_t kDialogDone = 1;
constexpr std::int32_t kDialogBack = 2;
constexpr std::int32_t kDialogNoCode = 8;

// Focus directions.
constexpr int kFocusLeft = 1;
constexpr int kFocusRight = 2;
constexpr int kFocusDown = 3;
constexpr int kFocusUp = 4;

class Dialog : public Window {
 public:
  Dialog() = default;
  ~Dialog() override;

  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int Close() override;
  // Also lets go of the exit controls inside the removed child.
  int RemoveChild(Window* child) override;
  // The modal loop. Window::Create (top level) and the event source must be
  // set first. Returns the result, or kDialogNoCode when the source's input
  // ended before the dialog did.
  virtual int RunModal();
  // Paints rect; with the flag's low byte set, inside the device's
  // BeginDraw and Present / EndDraw. Returns 1.
  virtual int Draw(const Rect* area, int present);

  // The screen's class name, for the run log.
  virtual const char* ScreenName() const { return "Dialog"; }

  void Start();
  void EndDialog(std::int32_t code);
  void Cancel();
  void SetExitControls(DWORD homeId, DWORD backId);
  void MoveFocus(int direction);

  BYTE running = 0;
  std::int32_t result = kDialogNoCode;
  Window* backControl = nullptr;  // activated by Escape (Back)
  Window* homeControl = nullptr;  // activated by Home

 private:
  int OnKeyUp(UINT key, LPARAM lParam);
};

// Told when a modal run has started (the initialise message handled and the
// first focus given) and when it ends, for the run log; null when nobody listens.
struct DialogWatch {
  void (*started)(Dialog* dialog);
  void (*ended)(Dialog* dialog, int result);
};
extern DialogWatch dialogWatch;
