// Input as the game's own windows receive it: native-style message records,
// handed out one at a time by the event source a modal loop waits on.
#pragma once

#include <cstdint>

#include "platform/display_types.h"

// One message for the game's windows. message 0: the record carries no event.
// For stylus messages lParam is the point in the game's screen, x | y << 16.
struct InputEvent {
  std::uint32_t message;
  std::uint32_t wParam;  // the virtual key, or the stylus button state
  std::uint32_t lParam;
  std::uint32_t time;    // tick count when it arrived (keys and stylus moves)
};
static_assert(sizeof(InputEvent) == 16, "an input record is four 32-bit words");

class InputEventSource;

// The pump: makes the record the window procedure's target, clears its
// message, wParam and lParam, dispatches native messages until the record's
// message becomes non-zero or the native loop ends, then drops the target
// again. Called with (record, record, source); its result is ignored.
using EventPumpCallback = void (*)(InputEvent* record, InputEvent* sameRecord, InputEventSource* source);

class InputEventSource {
 public:
  InputEventSource() = default;
  virtual ~InputEventSource();
  InputEventSource(const InputEventSource&) = delete;
  InputEventSource& operator=(const InputEventSource&) = delete;

  void SetWindow(HWND handle) { window = handle; }
  // Runs the pump for the record and returns 0. Afterwards the record holds
  // the next event, or message 0 when the pump ended without one (also when
  // no pump is installed, and once the input has ended).
  int GetNextEvent(InputEvent* record);

  // True once the pump has said no input will ever come again (a scripted
  // source that ran out). The game's own pump never sets it: it ends the
  // program instead.
  bool Ended() const { return inputEnded != 0; }

  HWND window = nullptr;
  std::uint32_t reserved = 0;
  EventPumpCallback pump = nullptr;  // stored by the application shell; not owned
  // Set by a pump whose input has ended; GetNextEvent then hands out message 0.
  std::uint8_t inputEnded = 0;
};
