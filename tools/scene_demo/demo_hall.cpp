// The table scene of one hall, set up from the generated content.
#include "tools/scene_demo/demo_hall.h"

#include "platform/files.h"
#include "platform/strings.h"
#include "scene/ball_sprite.h"
#include "scene/frame_composer.h"
#include "scene/hud.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/table_geometry.h"

// A hall index picks a name that serves as both the folder under Rooms and the archive's name, and
// the content found there becomes a complete table scene. The DemoHall owns the device, room,
// table and stick, while the scene's globals hold plain pointers to them. The DemoHall must
// therefore outlive any drawing, and FreeDemoHall has to clear those globals before the objects
// go. Table size and device come first, since the later steps use them.
const char* const kDemoHallNames[6] = {"Garage", "HawgPen", "PitStop", "DeepPockets", "HardTimes", "BeachHouse"};

// hall indexes kDemoHallNames unchecked, so the caller must keep it within 0 to 5. When the table
// model fails to load, h already holds the device, room and table, but roomModel and tableModel
// have not yet been pointed at them.
bool LoadDemoHall(DemoHall* h, int hall, bool roomShown, bool ballsShown, std::string* error) {
  h->device = std::make_unique<GapiDevice>();
  GapiDevice* device = h->device.get();
  const WCHAR* base = ProgramFolder();
  for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
  device->Init(nullptr, 176, 220, 16, nullptr);
  device->SetFieldOfView(0.41866669f, &projectionScale);

  // The hall: table size first (the table model reshapes to it), then the models.
  const bool large = hall >= 3;
  // Half sizes in 16.16 fixed point: 16 by 32 for the small table, 19.21875 by 38.4375 for the
  // large one. Both keep the length at twice the width.
  tableHalfWidth = large ? 1259520 : 16 << 16;
  tableHalfLength = large ? 2519040 : 32 << 16;
  InstallSceneHooks();
  ballDevice = device;
  SetUpTableGeometry();
  WCHAR hallName[32], folder[64], archive[64];
  WidenString(hallName, kDemoHallNames[hall]);
  WideCopy(folder, u"Rooms\\");
  // Rooms and its backslash take six characters, so the name overwrites the terminator and gives,
  // for hall 0, Rooms\Garage.
  WideCopy(folder + 6, hallName);
  WideCopy(archive, hallName);
  WideCopy(archive + WideLength(archive), u".ark");
  h->room = std::make_unique<RoomModel>();
  RoomModel* room = h->room.get();
  room->Load(device, 288, 288, 80, hallName);
  h->table = std::make_unique<TableModel>();
  TableModel* table = h->table.get();
  table->tableClass = large ? 1 : 0;
  table->SetTextures(device, device->GetImage(u"Table.tga", folder, archive, 7, 0),
                     device->GetImage(u"TableAlt.tga", folder, archive, 7, 0));
  if (!table->Load(u"Table.fmo", folder, archive)) {
    *error = std::string("no table model in Rooms/") + kDemoHallNames[hall] + " (run contentgen)";
    return false;
  }
  table->BuildRailMarkers();
  roomModel = room;
  tableModel = table;
  // The room model is loaded either way; this flag alone carries the choice to hide it.
  roomGraphicsOn = roomShown ? 1 : 0;

  // The balls: the 8-Ball rack on the foot spot, the cue ball on the head spot.
  ballNumbersTexture = device->GetImage(u"Numbers.tga", folder, archive, 9, 0);
  ballShadowTexture = device->GetImage(u"BallShadow.tga", folder, archive, 8, 1);
  for (int m = 0; m < 6; ++m) {
    WCHAR name[32];
    WidenString(name, ("BallLightMap" + std::to_string(m) + ".tga").c_str());
    ballLightMaps[m] = device->GetImage(name, folder, archive, 8, 1);
  }
  static const int kColours[9][3] = {{255, 255, 255}, {255, 255, 0}, {0, 0, 255},   {255, 0, 0},   {189, 0, 189},
                                     {255, 132, 0},   {0, 132, 132}, {173, 82, 82}, {23, 23, 23}};
  for (int n = 0; n < 16; ++n) {
    ballSprites[n] = BallSprite::Create();
    // Balls 9 to 15 reuse the colours of 1 to 7: ball 9 gives 8 % 8 + 1 = 1 (yellow), ball 15
    // gives 14 % 8 + 1 = 7.
    const int* c = kColours[n == 8 ? 8 : n == 0 ? 0 : (n - 1) % 8 + 1];
    ballSprites[n]->Init(n, c[0], c[1], c[2]);
    ballSprites[n]->surfaceWidth = device->width;
    ballSprites[n]->surfaceHeight = device->height;
  }
  BuildRackLayouts();
  for (int n = 0; n < 16; ++n) {
    TableBall& b = tableBalls[n];
    b = TableBall{};
    b.orientation = kIdentityQuat;
    const Vec2 spot = rackLayouts[1].spot[n];
    // State 1 puts a ball on the table, 16 keeps it off. A ball the rack does not use has
    // kAbsentBallX as its spot and stays off even when balls are shown.
    b.state = ballsShown && spot.x != kAbsentBallX ? 1 : 16;
    b.position = Vec3{spot.x, 0, spot.y};
  }
  tableBalls[0].state = ballsShown ? 1 : 16;
  // Three quarters of the half length towards negative z: on the small table 32 / 4 * 3 gives -24.
  // This replaces whatever the rack loop stored for ball 0.
  tableBalls[0].position = Vec3{0, 0, -(tableHalfLength / 4) * 3};

  // The cue stick behind the cue ball, aimed up the table.
  h->stick = std::make_unique<MeshModel>();
  MeshModel* stick = h->stick.get();
  stick->SetDevice(device, device->GetImage(u"Stick.tga", folder, archive, 7, 0));
  stick->textures[1] = device->GetImage(u"StickShoot.tga", folder, archive, 7, 0);
  stick->textures[2] = device->GetImage(u"StickTip.tga", folder, archive, 7, 0);
  // A missing stick does not fail the load; cueStickModel is then left unset here.
  if (stick->Load(u"Stick.fmo", folder, archive)) {
    stick->Scale(81918, 81918, 65535);
    cueStickModel = stick;
    cueStickShown = ballsShown ? 1 : 0;
  }
  match.aimAngle = 0;
  // This is -1.0 in 2.30 fixed point. The cue ball lies at negative z, so the vector points away
  // from the table's centre, opposite to the shot's travel, just as PlayComputerShot negates its
  // aim.
  match.aimDirection = Vec3{0, 0, -0x40000000};
  match.cueDistance = 0x1C000;  // the tip 0.75 behind the ball
  match.cueElevation = 1800;

  // The overlay: practice play, aiming.
  smallFont6 = device->GetFont(u"Small Fonts6", u"", u"res.ark");
  smallFont7 = device->GetFont(u"Small Fonts7", u"", u"res.ark");
  hudDevice = device;
  LoadHudBallIcons();
  playMode = PlayPractice;
  matchSetup.playerRow = 160;
  gameType = GamePractice;
  controlMode = 2;
  shotRunning = ballsShown ? 0 : 1;  // no overlay over an empty table

  // The fixed view from above the head end.
  Camera& camera = h->camera;
  camera = Camera();
  camera.pitchFollowsCue = 0;
  camera.lookAt[0] = 0;
  camera.lookAt[1] = 34 * 65536 + 16384;         // 34.25
  camera.lookAt[2] = large ? 7015832 : 6016164;  // beyond the head end
  camera.pitch = -16192;
  camera.SetDistance(255904);  // 3.90478515625
  camera.AttachDevice(device);
  playCamera = &camera;
  return true;
}

// Globals are cleared ahead of the objects they point to, and the device goes last because the
// models and sprites were set up with it.
void FreeDemoHall(DemoHall* h) {
  playCamera = nullptr;
  cueStickModel = nullptr;
  cueStickShown = 0;
  h->stick.reset();
  roomModel = nullptr;
  tableModel = nullptr;
  FreeHudBallIcons();
  hudDevice = nullptr;
  for (BallSprite*& sprite : ballSprites) {
    if (sprite) sprite->Destroy();
    sprite = nullptr;
  }
  ballDevice = nullptr;
  h->table.reset();
  h->room.reset();
  h->device.reset();
}
