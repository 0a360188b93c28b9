// One match's play loop: the play controller on the program's device, event
// source and audio engine, with the camera it owns.
#include "game/play_session.h"

#include "engine/audio/audio_engine.h"
#include "engine/graphics/graphics_device.h"
#include "game/match_session.h"
#include "game/play_controller.h"
#include "game/preferences.h"
#include "game/shell.h"
#include "scene/camera.h"

void RunPlaySession(int openingMode) {
  PlayController* controller = new PlayController();
  Camera* camera = new Camera();
  camera->AttachDevice(graphicsDevice);
  playCamera = camera;
  matchOnScreen = 1;
  controller->camera = camera;
  controller->hall = roomIndex;
  controller->source = inputSource;
  controller->keys = &keyBindings;
  controller->inputCapture = &inputCaptureOn;
  controller->Init(nullptr, graphicsDevice, audioEngine, WaitForInputEvent);
  controller->RunSession(openingMode);
  delete controller;  // the camera with it
  // The in-game menu turns input capture off as it closes; the screens the
  // match returns to take input again.
  inputCaptureOn = 1;
  playCamera = nullptr;
  matchOnScreen = 0;
}
