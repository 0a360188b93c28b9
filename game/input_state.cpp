/*
 * Turns input events into result codes through virtual handlers that do nothing by default, so a
 * derived state overrides just those it needs. HandleEvent delivers a posted result first;
 * otherwise it dispatches by message, then runs the idle step or settles a request. Commands climb
 * the parent links, while key bindings are passed down when a child is added. A state owns its
 * children.
 */
#include "game/input_state.h"

#include <cstdlib>

#include "platform/messages.h"

InputState::InputState() = default;

// Children are deleted here, so each must come from new and sit in one list only. The array itself
// comes from realloc and needs free.
InputState::~InputState() {
  for (int i = 0; i < childCount; ++i) delete children[i];
  std::free(children);
  children = nullptr;
  childCount = 0;
}

int InputState::Init(InputState* parentState, GraphicsDevice* targetDevice, AudioEngine* audioEngine,
                     EventPumpCallback fetchCallback) {
  parent = parentState;
  device = targetDevice;
  audio = audioEngine;
  fetch = fetchCallback;
  // The old children go, but the array and its capacity stay for reuse.
  for (int i = 0; i < childCount; ++i) delete children[i];
  childCount = 0;
  return 0;
}

std::uint32_t InputState::OnCommand(const InputEvent& event) {
  return parent ? parent->OnCommand(event) : kResultNothing;
}

std::uint32_t InputState::HandleEvent(const InputEvent& event) {
  // The event that collects a posted result is used up by it: it is neither dispatched nor kept in
  // lastEvent.
  if (posted) {
    posted = 0;
    return postedResult;
  }
  std::uint32_t result = kResultNothing;
  switch (event.message) {
    case WM_LBUTTONDOWN: result = OnPointerDown(event); break;
    case WM_LBUTTONUP: result = OnPointerUp(event); break;
    // Keeps the id in the high half and forces the low half to the result code: wParam 0x00050000
    // gives 0x00058001.
    case kMsgPendingCommand: result = (event.wParam & 0xFFFF8001u) | kResultAccepted; break;
    case kMsgRequest: result = (event.wParam & 0xFFFF8002u) | kResultRequest; break;
    case kMsgShoot: return kResultShoot;
    case WM_KEYDOWN: result = OnKeyDown(event); break;
    case WM_KEYUP: result = OnKeyUp(event); break;
    case WM_COMMAND: return OnCommand(event);
    case WM_MOUSEMOVE:
      // Bit 0 is the left button, so moves count only while the stylus is down.
      if (event.wParam & 1) {
        result = OnPointerMove(event);
        lastPointerMoveTime = event.time;
      }
      break;
    default: break;
  }
  // Also reached by messages without a case above, so OnIdle sees those too.
  if (ResultKind(result) == 0) {
    result = OnIdle(event);
  } else if (result & 0x8000) {
    // A request is answered within this call. An accepted command goes to OnFinishRequest instead:
    // 0x00058001 is posted, this call returns 0 and the next returns 0x00058001.
    if (ResultKind(result) == kResultRequest)
      return ResultValue(result) == kRequestCancel ? OnCancelRequest(event) : OnCommandRequest(event);
    result = OnFinishRequest(result);
  }
  lastEvent = event;
  return result;
}

std::uint32_t InputState::OnPointerMove(const InputEvent&) { return 0; }
std::uint32_t InputState::OnPointerDown(const InputEvent&) { return 0; }
std::uint32_t InputState::OnPointerUp(const InputEvent&) { return 0; }
std::uint32_t InputState::OnKeyDown(const InputEvent&) { return 0; }
std::uint32_t InputState::OnKeyUp(const InputEvent&) { return 0; }

std::uint32_t InputState::OnCancelRequest(const InputEvent& event) { return CommandResult(event.wParam >> 16); }
std::uint32_t InputState::OnCommandRequest(const InputEvent& event) { return CommandResult(event.wParam >> 16); }

// There is one slot, so a second post before the next HandleEvent replaces the first.
std::uint32_t InputState::OnFinishRequest(std::uint32_t result) {
  postedResult = result;
  posted = 1;
  return 0;
}

std::uint32_t InputState::OnIdle(const InputEvent&) { return 0; }
void InputState::ResetView(int) {}

bool InputState::AddChild(InputState* child) {
  if (!child) return false;
  if (childCount == childCapacity_) {
    const int capacity = childCapacity_ ? childCapacity_ * 2 : 4;
    void* grown = std::realloc(children, sizeof(InputState*) * static_cast<std::size_t>(capacity));
    // A failed realloc leaves the old list intact, and the caller still owns the child.
    if (!grown) return false;
    children = static_cast<InputState**>(grown);
    childCapacity_ = capacity;
  }
  children[childCount++] = child;
  // The pointer is copied once, so the parent's keys must be set before children are added.
  child->keys = keys;
  return true;
}

Camera* InputState::RootCamera() const {
  const InputState* s = this;
  while (s->parent) s = s->parent;
  return s->camera;
}
