// scene_demo: draws a hall's table scene (room, table, a racked set of balls
// and the overlay) from the generated content through the game's own frame
// composer, and writes the panel as a PNG or shows it in the desktop window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/headless/frame_capture.h"
#include "platform/sdl/sdl_display.h"
#include "platform/strings.h"
#include "engine/graphics/sprite_sheet.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/hud.h"
#include "scene/mesh_model.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "scene/room_model.h"
#include "scene/table_model.h"
#include "simulation/table_geometry.h"
#include "tools/support/panel_output.h"
#include "tools/support/usage_error.h"

namespace {

const char* const kHalls[6] = {"Garage", "HawgPen", "PitStop", "DeepPockets", "HardTimes", "BeachHouse"};

const char kUsageLine[] =
    "scene_demo [--out FILE.png] [--view FILE.png] [--hall N] [--window] [--frames N] [--content DIR] [--no-room] "
    "[--no-balls] [--json]";

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: scene_demo [--out FILE.png] [--view FILE.png] [--hall N] [--window] [--frames N]\n"
               "                  [--content DIR] [--no-room] [--no-balls] [--json]\n"
               "  Draws a hall's room, table and a racked set of balls from the generated\n"
               "  content, seen from the head end as the fixed play view shows it, and writes\n"
               "  the panel (176 x 220, portrait) as a PNG after the last frame.\n"
               "  --hall N      hall 0-5 (Garage, HawgPen, PitStop, DeepPockets, HardTimes,\n"
               "                BeachHouse; default 0); halls 3-5 have the large table\n"
               "  --window      show the scene in the desktop window, turning slowly round the\n"
               "                table (until closed, or N frames)\n"
               "  --view FILE   also write the logical screen upright, three times enlarged\n"
               "  --content DIR the generated content folder (default: the build's)\n"
               "  --no-room     leave the room out (a black background)\n"
               "  --no-balls    an empty table (no balls, no overlay)\n"
               "  --json        print a summary as JSON\n");
}

bool ParseNumber(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!end || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, view, content = FELTMOOR_CONTENT_DIR;
  if (const char* env = std::getenv("FELTMOOR_DATA"); env && *env) content = env;
  long hall = 0, frames = 1;
  bool framesGiven = false, window = false, json = false, roomShown = true, ballsShown = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--view" && i + 1 < argc) {
      view = argv[++i];
    } else if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--hall" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 0, 5, &hall)) {
        UsageError("scene_demo", "--hall needs a number from 0 to 5", kUsageLine);
      }
    } else if (a == "--frames" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1, 1000000, &frames)) {
        UsageError("scene_demo", "--frames needs a whole number from 1 to 1000000", kUsageLine);
      }
      framesGiven = true;
    } else if (a == "--window") {
      window = true;
    } else if (a == "--no-balls") {
      ballsShown = false;
    } else if (a == "--no-room") {
      roomShown = false;
    } else if (a == "--json") {
      json = true;
    } else {
      UsageError("scene_demo", "unknown or incomplete option '" + a + "'", kUsageLine);
    }
  }
  if (out.empty() && view.empty() && !window) {
    UsageError("scene_demo", "--out FILE.png is required unless --window is given", kUsageLine);
  }
  SetHostFolders(content, "");
  SelectPlatformBackend(window ? PlatformBackend::Sdl : PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  auto device = std::make_unique<GapiDevice>();
  const WCHAR* base = ProgramFolder();
  for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
  device->Init(nullptr, 176, 220, 16, nullptr);
  if (window && !SdlDisplayIsOpen()) {
    std::fprintf(stderr, "scene_demo: no display to open a window on\n");
    return 2;
  }
  device->SetFieldOfView(0.41866669f, &projectionScale);

  // The hall: table size first (the table model reshapes to it), then the models.
  const bool large = hall >= 3;
  tableHalfWidth = large ? 1259520 : 16 << 16;
  tableHalfLength = large ? 2519040 : 32 << 16;
  InstallSceneHooks();
  ballDevice = device.get();
  SetUpTableGeometry();
  WCHAR hallName[32], folder[64], archive[64];
  WidenString(hallName, kHalls[hall]);
  WideCopy(folder, u"Rooms\\");
  WideCopy(folder + 6, hallName);
  WideCopy(archive, hallName);
  WideCopy(archive + WideLength(archive), u".ark");
  auto room = std::make_unique<RoomModel>();
  room->Load(device.get(), 288, 288, 80, hallName);
  auto table = std::make_unique<TableModel>();
  table->tableClass = large ? 1 : 0;
  table->SetTextures(device.get(), device->GetImage(u"Table.tga", folder, archive, 7, 0),
                     device->GetImage(u"TableAlt.tga", folder, archive, 7, 0));
  if (!table->Load(u"Table.fmo", folder, archive)) {
    std::fprintf(stderr, "scene_demo: no table model in %s/Rooms/%s (run contentgen)\n", content.c_str(), kHalls[hall]);
    return 1;
  }
  table->BuildRailMarkers();
  roomModel = room.get();
  tableModel = table.get();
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
    b.state = ballsShown && spot.x != kAbsentBallX ? 1 : 16;
    b.position = Vec3{spot.x, 0, spot.y};
  }
  tableBalls[0].state = ballsShown ? 1 : 16;
  tableBalls[0].position = Vec3{0, 0, -(tableHalfLength / 4) * 3};

  // The cue stick behind the cue ball, aimed up the table.
  auto stick = std::make_unique<MeshModel>();
  stick->SetDevice(device.get(), device->GetImage(u"Stick.tga", folder, archive, 7, 0));
  stick->textures[1] = device->GetImage(u"StickShoot.tga", folder, archive, 7, 0);
  stick->textures[2] = device->GetImage(u"StickTip.tga", folder, archive, 7, 0);
  if (stick->Load(u"Stick.fmo", folder, archive)) {
    stick->Scale(81918, 81918, 65535);
    cueStickModel = stick.get();
    cueStickShown = ballsShown ? 1 : 0;
  }
  match.aimAngle = 0;
  match.aimDirection = Vec3{0, 0, -0x40000000};
  match.cueDistance = 0x1C000;  // the tip 0.75 behind the ball
  match.cueElevation = 1800;

  // The overlay: practice play, aiming.
  smallFont6 = device->GetFont(u"Small Fonts6", u"", u"res.ark");
  smallFont7 = device->GetFont(u"Small Fonts7", u"", u"res.ark");
  hudDevice = device.get();
  LoadHudBallIcons();
  playMode = PlayPractice;
  matchSetup.playerRow = 160;
  gameType = GamePractice;
  controlMode = 2;
  shotRunning = ballsShown ? 0 : 1;  // no overlay over an empty table

  // The fixed view from above the head end.
  Camera camera;
  camera.pitchFollowsCue = 0;
  camera.lookAt[0] = 0;
  camera.lookAt[1] = 34 * 65536 + 16384;         // 34.25
  camera.lookAt[2] = large ? 7015832 : 6016164;  // beyond the head end
  camera.pitch = -16192;
  camera.SetDistance(255904);  // 3.90478515625
  camera.AttachDevice(device.get());
  playCamera = &camera;
  if (window) {
    // Turning in the window: round the table's centre, the eye where it is.
    const std::int32_t centre[3] = {0, 0, 0};
    camera.MoveLookAtKeepEye(centre);
  }

  long drawn = 0;
  for (long f = 0; window ? (!framesGiven || f < frames) : f < frames; ++f) {
    if (window && f > 0) {
      const std::int32_t turn[3] = {0, 96, 0};
      camera.Rotate(turn);
    }
    camera.Apply();
    device->BeginDraw();
    RenderFrame();
    device->Present();
    device->EndDraw();
    ++drawn;
    if (window) {
      if (!SdlDisplayPump()) break;
      Sleep(33);
    }
  }
  std::uint32_t hash = 0;
  if (!WritePanelImages("scene_demo", out, view, &hash)) return 1;
  if (json) {
    std::printf("{\"hall\": \"%s\", \"frames\": %ld, \"weldedVertices\": %d, \"panelHash\": \"%08x\"}\n",
                kHalls[hall], drawn, table->weldedCount, hash);
  }
  playCamera = nullptr;
  cueStickModel = nullptr;
  cueStickShown = 0;
  stick.reset();
  roomModel = nullptr;
  tableModel = nullptr;
  FreeHudBallIcons();
  hudDevice = nullptr;
  for (BallSprite*& sprite : ballSprites) {
    sprite->Destroy();
    sprite = nullptr;
  }
  ballDevice = nullptr;
  table.reset();
  room.reset();
  device.reset();
  if (window) SdlDisplayClose();
  return 0;
}
