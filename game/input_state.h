// The input states of a match. Every event of the play loop goes through a
// small tree of states: the play controller at the root, one child state per
// way of using the keys and the stylus (aiming, turning the view, moving a
// ball, watching a shot, ...). A state turns one InputEvent into a 32-bit
// result through a fixed dispatch: the low half says what happened, the high
// half carries a value.
#pragma once

#include <cstdint>

#include "engine/ui/input_event.h"

class AudioEngine;
class GraphicsDevice;
struct Camera;
struct KeyBindings;

// Result codes (low half).
constexpr std::uint32_t kResultNothing = 0;       // the state's OnIdle runs for the event
constexpr std::uint32_t kResultCommand = 2;       // high half: a CommandId
constexpr std::uint32_t kResultShotRunning = 3;
constexpr std::uint32_t kResultShoot = 4;         // the stroke is complete (or a plain message 4)
constexpr std::uint32_t kResultShotFinished = 5;
constexpr std::uint32_t kResultResumeAim = 6;
constexpr std::uint32_t kResultAccepted = 0x8001; // a pending command accepted, or work finished at once
constexpr std::uint32_t kResultRequest = 0x8002;  // high half 0x8000: cancel, else a command id

// Private messages of the play loop.
constexpr std::uint32_t kMsgPendingCommand = 0x8001;  // wParam = id << 16
constexpr std::uint32_t kMsgRequest = 0x8002;         // wParam high half as kResultRequest
constexpr std::uint32_t kMsgShoot = 4;
constexpr std::uint32_t kRequestCancel = 0x8000;

constexpr std::uint32_t CommandResult(std::uint32_t id) { return (id << 16) | kResultCommand; }
constexpr std::uint32_t ResultKind(std::uint32_t result) { return result & 0xFFFF; }
constexpr std::uint32_t ResultValue(std::uint32_t result) { return result >> 16; }

class InputState {
 public:
  InputState();
  virtual ~InputState();
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // Stores the links and empties the child list. Returns 0.
  virtual int Init(InputState* parent, GraphicsDevice* device, AudioEngine* audio, EventPumpCallback fetch);
  // A child hands commands to its parent; the root decides (see PlayController).
  virtual std::uint32_t OnCommand(const InputEvent& event);
  virtual std::uint32_t HandleEvent(const InputEvent& event);
  virtual std::uint32_t OnPointerMove(const InputEvent& event);
  virtual std::uint32_t OnPointerDown(const InputEvent& event);
  virtual std::uint32_t OnPointerUp(const InputEvent& event);
  virtual std::uint32_t OnKeyDown(const InputEvent& event);
  virtual std::uint32_t OnKeyUp(const InputEvent& event);
  virtual std::uint32_t OnCancelRequest(const InputEvent& event);
  virtual std::uint32_t OnCommandRequest(const InputEvent& event);
  // Posts the result (the next HandleEvent returns it) and returns 0.
  virtual std::uint32_t OnFinishRequest(std::uint32_t result);
  virtual std::uint32_t OnIdle(const InputEvent& event);
  virtual void ResetView(int flag);

  // Appends a child (false when the list cannot grow) and gives it the
  // parent's key bindings.
  bool AddChild(InputState* child);
  // The camera held by the root of the tree.
  Camera* RootCamera() const;
  // The turned stylus point of a stylus event.
  static std::int32_t EventX(const InputEvent& e) { return static_cast<std::int32_t>(e.lParam & 0xFFFF); }
  static std::int32_t EventY(const InputEvent& e) { return static_cast<std::int32_t>(e.lParam >> 16); }

  std::int32_t words[3] = {0, 0, 0};  // for derived states (the computer's turn keeps its phase in the first)
  InputEvent lastEvent{0, 0, 0, 0};
  std::int32_t pointerX = 0;          // noted by the derived states' stylus handlers
  std::int32_t pointerY = 0;
  std::uint32_t lastPointerMoveTime = 0;
  std::int32_t unitValues[3] = {0x10000, 0x10000, 0x10000};
  std::uint32_t postedResult = 0;
  std::uint8_t posted = 0;
  EventPumpCallback fetch = nullptr;
  GraphicsDevice* device = nullptr;
  InputEventSource* source = nullptr;  // at the root only
  AudioEngine* audio = nullptr;
  int childCount = 0;
  InputState** children = nullptr;
  InputState* current = nullptr;  // at the root
  InputState* parent = nullptr;
  Camera* camera = nullptr;       // at the root
  const KeyBindings* keys = nullptr;

 private:
  int childCapacity_ = 0;
};

// Key-hold timing shared by the view and aim states: a hold starts at the
// first key-down after a key-up; its time is the event's time less that start.
struct KeyHold {
  std::uint32_t lastKeyUpTime = 0;
  std::uint32_t start = 0;
  std::uint8_t released = 1;

  // Milliseconds into the hold of this key-down.
  std::uint32_t Down(std::uint32_t time) {
    if (released) {
      start = time;
      released = 0;
    }
    return time - start;
  }
  void Up(std::uint32_t time) {
    lastKeyUpTime = time;
    released = 1;
  }
};
