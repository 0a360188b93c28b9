/*
 * Hands out input records by running the installed pump, or blanks the record when none can come.
 */
#include "engine/ui/input_event.h"

InputEventSource::~InputEventSource() = default;

int InputEventSource::GetNextEvent(InputEvent* record) {
  if (record == nullptr) return 0;
  if (pump == nullptr || inputEnded) {
    record->message = record->wParam = record->lParam = 0;
    return 0;
  }
  pump(record, record, this);
  return 0;
}
