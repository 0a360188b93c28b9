// One hall's table scene from the generated content, set up as the match loop
// would: the device, room, table, ball sprites, a racked set of balls with the
// cue ball on the head spot, the cue stick behind it, the overlay's fonts and
// icons, and the fixed play view from above the head end. Used by scene_demo
// and the frame benchmarks.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/gapi_device.h"
#include "scene/camera.h"
#include "scene/mesh_model.h"
#include "scene/room_model.h"
#include "scene/table_model.h"

extern const char* const kDemoHallNames[6];

struct DemoHall {
  std::unique_ptr<GapiDevice> device;
  std::unique_ptr<RoomModel> room;
  std::unique_ptr<TableModel> table;
  std::unique_ptr<MeshModel> stick;
  Camera camera;
};

// Sets the hall up from the program folder already chosen (SetHostFolders) on
// the backend already selected. False, with *error set, when the hall's table
// model cannot be loaded.
bool LoadDemoHall(DemoHall* h, int hall, bool roomShown, bool ballsShown, std::string* error);
// Lets go of everything LoadDemoHall set up and clears the scene's globals.
void FreeDemoHall(DemoHall* h);
