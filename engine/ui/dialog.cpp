#include "engine/ui/dialog.h"

#include "engine/graphics/graphics_device.h"
#include "engine/ui/input_event.h"

Dialog::~Dialog() = default;

int Dialog::Close() {
  running = 0;
  return 1;
}

int Dialog::RemoveChild(Window* child) {
  bool found = false;
  for (DWORD i = 0; i < childCount && !found; ++i) found = children[i] == child;
  if (!found) return 0;
  if (homeControl && child->Contains(homeControl)) homeControl = nullptr;
  if (backControl && child->Contains(backControl)) backControl = nullptr;
  return Window::RemoveChild(child);
}

void Dialog::EndDialog(std::int32_t code) {
  result = code;
  Close();
}

void Dialog::Cancel() {
  result = kDialogBack;
  Close();
}

void Dialog::SetExitControls(DWORD homeId, DWORD backId) {
  homeControl = FindChild(homeId);
  backControl = FindChild(backId);
}

int Dialog::Draw(const Rect* area, int present) {
  if (!area) return 1;
  const Rect clip = *area;  // painting empties the dirty rect the caller may have passed
  const bool bracket = (present & 0xFF) != 0 && device != nullptr;
  if (bracket) device->BeginDraw();
  Paint(&clip);
  if (bracket) {
    // Present copies into the frame the display handed out at BeginDraw, so
    // it comes before EndDraw gives that frame back.
    device->Present();
    device->EndDraw();
  }
  return 1;
}

void Dialog::Start() {
  running = 1;
  result = kDialogNoCode;
  activeChild = nullptr;
  HandleMessage(kMsgInitialise, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(initParam));
  Invalidate(0);
  if (activeChild) return;
  Window* first = nullptr;
  for (DWORD i = 0; i < childCount && !first; ++i)
    if (children[i]->flags & kFlagInitialFocus) first = children[i];
  for (DWORD i = 0; i < childCount && !first; ++i) {
    const DWORD wanted = kStyleEnabled | kStyleVisible;
    if ((children[i]->style & wanted) == wanted) first = children[i];
  }
  if (!first) return;
  activeChild = first;
  first->SetFocus(nullptr, 0);
  first->focus[1] = 1;
}

DialogWatch dialogWatch = {nullptr, nullptr};

int Dialog::RunModal() {
  Start();
  if (dialogWatch.started) dialogWatch.started(this);
  // Without an event source no input can ever arrive: the dialog ends as it is.
  while (running && eventSource) {
    if (!RectEmpty(dirty)) Draw(&dirty, 1);
    InputEvent event{0, 0, 0, 0};
    eventSource->GetNextEvent(&event);
    // Input that has ended for good can never end the dialog: it ends as it is.
    if (event.message == 0 && eventSource->Ended()) {
      running = 0;
      result = kDialogNoCode;
      break;
    }
    if (event.message != 0)
      HandleMessage(event.message, static_cast<WPARAM>(event.wParam), static_cast<LPARAM>(event.lParam));
  }
  if (dialogWatch.ended) dialogWatch.ended(this, result);
  return result;
}

int Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgPaint: {
      Invalidate(0);
      Draw(&dirty, 1);
      return 1;
    }
    case kMsgStylusMove:
      return OnStylusMove(wParam, lParam);
    case kMsgStylusDown:
      return OnStylusDown(wParam, lParam);
    case kMsgStylusUp:
      return OnStylusUp(wParam, lParam);
    case kMsgKeyUp:
      return OnKeyUp(static_cast<UINT>(wParam), lParam);
    default:
      return 0;  // key-downs act on release; timer ticks and the rest are not the dialog's
  }
}

int Dialog::OnKeyUp(UINT key, LPARAM lParam) {
  if (captureWindow) {
    if (key == kKeyHome && homeControl) homeControl->Activate();
    else captureWindow->HandleMessage(kMsgKeyUp, key, lParam);
    return 1;
  }
  switch (key) {
    case kKeyEnter:
      if (!activeChild) return 0;
      if (activeChild->flags & kFlagOwnKeys) activeChild->HandleMessage(kMsgKeyUp, kKeyEnter, lParam);
      else activeChild->Activate();
      return 1;
    case kKeyEscape:
    case kKeyHome: {
      Window* control = key == kKeyEscape ? backControl : homeControl;
      if (!control) return 0;
      if (activeChild) activeChild->KillFocus();
      control->Activate();
      return 1;
    }
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: {
      const int direction = key == kKeyLeft ? kFocusLeft : key == kKeyUp ? kFocusUp : key == kKeyRight ? kFocusRight
                                                                                                    : kFocusDown;
      if (activeChild && (activeChild->flags & kFlagOwnKeys)) {
        Window* link = key == kKeyLeft ? activeChild->left : key == kKeyUp ? activeChild->up
                       : key == kKeyRight ? activeChild->right : activeChild->down;
        if (!link) {
          activeChild->HandleMessage(kMsgKeyUp, key, lParam);
          return 1;
        }
      }
      MoveFocus(direction);
      return 1;
    }
    default:
      return 0;
  }
}

void Dialog::MoveFocus(int direction) {
  if (!activeChild) return;
  auto next = [direction](Window* w) {
    switch (direction) {
      case kFocusLeft: return w->left;
      case kFocusRight: return w->right;
      case kFocusDown: return w->down;
      default: return w->up;
    }
  };
  // A ring of hidden windows would be walked for ever: no chain is longer
  // than the windows there are, so a longer walk has found nothing.
  DWORD steps = 0;
  const DWORD limit = childCount + 64;
  Window* w = next(activeChild);
  while (w && !w->IsVisible() && steps++ < limit) w = next(w);
  if (!w || !w->IsVisible()) return;
  Window* previous = activeChild;
  activeChild = w;
  w->SetFocus(previous, 0);
  w->focus[1] = 1;
}
