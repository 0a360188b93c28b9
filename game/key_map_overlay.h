// The key map shown while the show-controls key is held. Until it has its
// picture it draws nothing.
#pragma once

class GraphicsDevice;
class InputEventSource;

class KeyMapOverlay {
 public:
  KeyMapOverlay(GraphicsDevice* targetDevice, InputEventSource* eventSource)
      : device(targetDevice), source(eventSource) {}
  void Draw() {}

  GraphicsDevice* device;
  InputEventSource* source;
};
