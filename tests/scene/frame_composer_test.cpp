// Frame composition: which passes a frame draws (full, second full,
// incremental, close-up), the visible-ball rules, the painter's order and the
// projection, on the generated Garage content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/hud.h"
#include "scene/room_model.h"
#include "scene/scene_inputs.h"
#include "scene/table_model.h"
#include "scene/tracking_lines.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"
#include "tests/scene/recording_device.h"

namespace {

struct SceneFixture : ::testing::Test {
  RecordingDevice device;
  std::unique_ptr<RoomModel> room;
  std::unique_ptr<TableModel> table;
  Camera camera;
  void SetUp() override {
    SetHostFolders(FELTMOOR_CONTENT_DIR, "");
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device.baseFolder[i] = base[i];
    device.Init(nullptr, 176, 220, 16, nullptr);
    device.SetFieldOfView(0.41866669f, &projectionScale);
    ballDevice = &device;
    hudDevice = &device;
    tableHalfWidth = 16 << 16;
    tableHalfLength = 32 << 16;
    InstallSceneHooks();
    SetUpTableGeometry();
    room = std::make_unique<RoomModel>();
    room->Load(&device, 288, 288, 80, u"Garage");
    table = std::make_unique<TableModel>();
    table->SetTextures(&device, device.GetImage(u"Table.tga", u"Rooms\\Garage", u"Garage.ark", 7, 0),
                       device.GetImage(u"TableAlt.tga", u"Rooms\\Garage", u"Garage.ark", 7, 0));
    ASSERT_EQ(table->Load(u"Table.fmo", u"Rooms\\Garage", u"Garage.ark"), 1);
    table->BuildRailMarkers();
    roomModel = room.get();
    tableModel = table.get();
    ballNumbersTexture = device.GetImage(u"Numbers.tga", u"Rooms\\Garage", u"Garage.ark", 9, 0);
    ballShadowTexture = device.GetImage(u"BallShadow.tga", u"Rooms\\Garage", u"Garage.ark", 8, 1);
    ballLightMaps[1] = device.GetImage(u"BallLightMap1.tga", u"Rooms\\Garage", u"Garage.ark", 8, 1);
    ASSERT_NE(ballNumbersTexture, nullptr);
    for (int n = 0; n < 16; ++n) {
      ballSprites[n] = BallSprite::Create();
      ballSprites[n]->Init(n, 255, 0, 0);
      ballSprites[n]->surfaceWidth = 176;
      ballSprites[n]->surfaceHeight = 220;
      tableBalls[n] = TableBall{};
      tableBalls[n].state = 16;
      tableBalls[n].orientation = kIdentityQuat;
    }
    match = MatchState{};
    camera.pitchFollowsCue = 0;
    camera.lookAt[1] = 34 * 65536 + 16384;
    camera.lookAt[2] = 6016164;
    camera.pitch = -16192;
    camera.SetDistance(255904);
    camera.AttachDevice(&device);
    camera.Apply();
    playCamera = &camera;
    previousFrameFull = 0;
    fullRedrawPending = 0;
    visibleCount = 0;
    cueStickShown = 0;
    shotRunning = 0;
    roomGraphicsOn = 1;
    closeUpSaved = 0;
  }
  void TearDown() override {
    playCamera = nullptr;
    roomModel = nullptr;
    tableModel = nullptr;
    for (BallSprite*& s : ballSprites) {
      s->Destroy();
      s = nullptr;
    }
    ballDevice = nullptr;
    hudDevice = nullptr;
    ballNumbersTexture = ballShadowTexture = ballLightMaps[1] = nullptr;
    ResetSimulationHooks();
    SetHostFolders("", "");
  }
  void Ball(int n, double x, double y) {
    tableBalls[n].state = 1;
    tableBalls[n].position = Vec3{static_cast<std::int32_t>(x * 65536), 0, static_cast<std::int32_t>(y * 65536)};
  }
  // One frame; what it drew, as a list of labels.
  std::vector<std::string> Frame() {
    device.calls.clear();
    device.fills.clear();
    device.BeginDraw();
    RenderFrame();
    device.EndDraw();
    std::map<const void*, std::string> names;
    for (const RoomSurface& s : room->surfaces) names[s.faces] = "room";
    char label[8];
    for (int k = 0; k < 6; ++k) {
      std::snprintf(label, sizeof label, "rail%d", k);
      names[table->railSections[k][0].faces] = label;
    }
    names[table->groups[2].faces] = "bed";
    for (int n = 0; n < 16; ++n) names[ballSprites[n]->shadowFace] = "shadow";
    std::vector<std::string> out;
    for (const DrawCall& c : device.calls) {
      if (c.what != "draw") continue;
      if (c.cover) out.push_back("cover");
      auto it = names.find(c.pointer);
      if (it != names.end()) out.push_back(it->second);
      if (c.mode == kModeTexturedQuads && (c.count == 18) ) out.push_back("ball");
      if (c.mode == kModeTexturedTriangles && c.count == 8 && c.pointer != table->groups[1].faces) out.push_back("ball");
    }
    if (!device.fills.empty()) out.push_back("hud");
    return out;
  }
  static int Count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
  }
};

TEST_F(SceneFixture, EmptyTableDrawsRoomTableAndAllRails) {
  const auto f = Frame();
  EXPECT_GT(Count(f, "room"), 0);
  EXPECT_EQ(Count(f, "bed"), 1);
  // The bed goes first, its cover recorded, so that the room leaves it out.
  EXPECT_EQ(Count(f, "cover"), 1);
  EXPECT_EQ(f[std::find(f.begin(), f.end(), "cover") - f.begin() + 1], "bed");
  EXPECT_LT(std::find(f.begin(), f.end(), "cover") - f.begin(), std::find(f.begin(), f.end(), "room") - f.begin());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Count(f, "rail" + std::to_string(k)), 1) << k;
  EXPECT_EQ(Count(f, "hud"), 1);
  EXPECT_EQ(visibleCount, 0);
}

TEST_F(SceneFixture, FullPairThenIncrementalFrames) {
  Ball(0, 0.5, -20.0);
  Ball(5, -3.0, 10.0);
  fullRedrawPending = 1;
  const auto first = Frame();   // the view changed as well: full
  EXPECT_GT(Count(first, "room"), 0);
  EXPECT_EQ(Count(first, "hud"), 1);
  EXPECT_EQ(device.scratchUsed, 0) << "no backgrounds saved on the first full frame";
  const auto second = Frame();  // the pair's second: full again, saves backgrounds
  EXPECT_GT(Count(second, "room"), 0);
  EXPECT_EQ(Count(second, "hud"), 1);  // the room drawn again covered the overlay: it is drawn again
  EXPECT_GT(device.scratchUsed, 0);
  EXPECT_EQ(visibleCount, 2);
  EXPECT_EQ(Count(second, "ball"), 2);
  const auto third = Frame();   // incremental: balls, the near rail section only

  EXPECT_EQ(Count(third, "room"), 0);
  EXPECT_EQ(Count(third, "bed"), 0);
  EXPECT_EQ(Count(third, "rail0"), 1);
  EXPECT_EQ(Count(third, "ball"), 2);
  EXPECT_EQ(Count(third, "shadow"), 2);
  // A shot running: a full frame without the overlay.
  shotRunning = 1;
  fullRedrawPending = 1;
  EXPECT_EQ(Count(Frame(), "hud"), 0);
}

// Incremental frames put back the clean table under balls that moved: after
// moves, the picture equals a fresh full pair of the final positions.
TEST_F(SceneFixture, IncrementalFramesLeaveNoTrails) {
  roomGraphicsOn = 0;
  Ball(3, -2.0, 5.0);
  Ball(7, 4.0, -6.0);
  fullRedrawPending = 1;
  Frame();
  Frame();
  for (int step = 0; step < 6; ++step) {
    tableBalls[3].position.x += 0x8000;
    tableBalls[7].position.y += 0xC000;
    Frame();
  }
  std::vector<WORD> incremental(reinterpret_cast<WORD*>(device.backBuffer),
                                reinterpret_cast<WORD*>(device.backBuffer) + 176 * 220);
  fullRedrawPending = 1;
  Frame();
  Frame();
  std::vector<WORD> full(reinterpret_cast<WORD*>(device.backBuffer), reinterpret_cast<WORD*>(device.backBuffer) + 176 * 220);
  // Outside the overlay band (logical rows 0-21 = frame columns 0-21).
  int differ = 0;
  for (int row = 0; row < 220; ++row)
    for (int col = 22; col < 176; ++col) differ += incremental[row * 176 + col] != full[row * 176 + col];
  EXPECT_EQ(differ, 0);
}

// The shell sets only the program's graphics device: the scene draws with it.
// A device that is not the game-API device is never drawn with as one.
TEST_F(SceneFixture, WithoutItsOwnDeviceTheSceneDrawsWithTheProgramDevice) {
  Ball(0, 0.5, -20.0);
  Ball(5, -3.0, 10.0);
  ballDevice = nullptr;
  GraphicsDevice* const saved = graphicsDevice;
  graphicsDevice = &device;
  EXPECT_EQ(SceneDevice(), &device);
  fullRedrawPending = 1;
  const auto first = Frame();
  const auto second = Frame();
  EXPECT_GT(Count(first, "room"), 0);
  EXPECT_EQ(Count(first, "hud"), 1);
  EXPECT_EQ(visibleCount, 2);
  EXPECT_EQ(Count(second, "ball"), 2);
  EXPECT_EQ(Count(second, "shadow"), 2);

  GraphicsDevice plain;
  graphicsDevice = &plain;
  EXPECT_EQ(SceneDevice(), nullptr);
  EXPECT_EQ(AsGapiDevice(&plain), nullptr);
  fullRedrawPending = 1;
  EXPECT_TRUE(Frame().empty());
  graphicsDevice = saved;
  ballDevice = &device;
}

// A hall whose room pictures are missing: each full frame starts from black,
// so no pixel of the frame before survives where the room would be.
TEST_F(SceneFixture, ARoomWithoutPicturesStillClearsTheFrame) {
  for (const WCHAR* name : {u"NoSuchHall", u"Garage"}) {
    room = std::make_unique<RoomModel>();
    room->Load(&device, 288, 288, 80, name);
    roomModel = room.get();
    const bool complete = name[0] == u'G';
    EXPECT_EQ(room->Complete(), complete);
    WORD* back = reinterpret_cast<WORD*>(device.backBuffer);
    std::fill(back, back + 176 * 220, static_cast<WORD>(0xF81F));
    fullRedrawPending = 1;
    Frame();
    int stale = 0, black = 0;
    for (int i = 0; i < 176 * 220; ++i) {
      stale += back[i] == 0xF81F;
      black += back[i] == 0;
    }
    EXPECT_EQ(stale, 0) << complete;
    if (!complete) {
      EXPECT_GT(black, 176 * 220 / 20);
    }
  }
}

// Seen from anywhere above it, the table covers everything inside the outline
// of its rail tops: no view through a pocket reaches the room behind it (the
// frame is cleared to black without the room, and no table face is black).
TEST_F(SceneFixture, NothingBehindTheTableShowsThroughItsPockets) {
  roomGraphicsOn = 0;
  shotRunning = 1;  // no overlay
  struct Hall {
    const WCHAR* folder;
    const WCHAR* archive;
    std::int32_t w, l;
  };
  const Hall halls[2] = {{u"Rooms\\Garage", u"Garage.ark", 16 << 16, 32 << 16},
                         {u"Rooms\\DeepPockets", u"DeepPockets.ark", 1259520, 2519040}};
  const std::int32_t kRailReach = 109312 + 0x30000;  // cushion depth and rail width
  const std::int32_t kRailTop = -19661;
  const WORD* back = reinterpret_cast<const WORD*>(device.backBuffer);
  int views = 0;
  for (const Hall& h : halls) {
    tableHalfWidth = h.w;
    tableHalfLength = h.l;
    SetUpTableGeometry();
    table = std::make_unique<TableModel>();
    table->tableClass = h.w > (16 << 16) ? 1 : 0;
    table->SetTextures(&device, device.GetImage(u"Table.tga", h.folder, h.archive, 7, 0),
                       device.GetImage(u"TableAlt.tga", h.folder, h.archive, 7, 0));
    ASSERT_EQ(table->Load(u"Table.fmo", h.folder, h.archive), 1);
    tableModel = table.get();
    // The fixed view, then orbits round the table's centre from eight sides at two heights.
    for (int v = -1; v < 16; ++v) {
      Camera orbit;
      Camera* cam = &camera;
      if (v >= 0) {
        orbit.pitchFollowsCue = 0;
        orbit.yaw = (v % 8) * 0x8000;
        orbit.pitch = v < 8 ? -16192 : -30000;
        orbit.SetDistance(95 << 16);
        orbit.AttachDevice(&device);
        cam = &orbit;
      }
      cam->Apply();
      playCamera = cam;
      fullRedrawPending = 1;
      Frame();
      double q[4][2];
      bool inFront = true;
      const std::int32_t ox = h.w + kRailReach, oz = h.l + kRailReach;
      const std::int32_t corners[4][3] = {{-ox, kRailTop, -oz}, {ox, kRailTop, -oz}, {ox, kRailTop, oz}, {-ox, kRailTop, oz}};
      for (int k = 0; k < 4; ++k) {
        std::int32_t x = 0, y = 0, z = 0;
        std::int64_t key = 0;
        ProjectPoint(corners[k], &x, &y, &z, &key, &device.matrices[3]);
        inFront = inFront && key > 0;
        q[k][0] = x / 65536.0;
        q[k][1] = y / 65536.0;
      }
      ASSERT_TRUE(inFront) << v;
      // Pixels whose centre lies at least 2 pixels inside every edge.
      double area = 0;
      for (int k = 0; k < 4; ++k) area += q[k][0] * q[(k + 1) % 4][1] - q[(k + 1) % 4][0] * q[k][1];
      const double sign = area > 0 ? 1 : -1;
      int inside = 0, bare = 0, holes = 0;
      for (int row = 0; row < 220; ++row)
        for (int col = 0; col < 176; ++col) {
          bool in = true;
          for (int k = 0; k < 4 && in; ++k) {
            const double ex = q[(k + 1) % 4][0] - q[k][0], ey = q[(k + 1) % 4][1] - q[k][1];
            const double cross = sign * (ex * (row - q[k][1]) - ey * (col - q[k][0]));
            in = cross >= 2.0 * std::sqrt(ex * ex + ey * ey);
          }
          if (!in) continue;
          ++inside;
          if (back[row * 176 + col] != 0) continue;
          // A lone pixel is a crack the rasteriser leaves between two faces'
          // edges; a hole shows as bare pixels side by side.
          ++bare;
          for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
              const int r2 = row + dr, c2 = col + dc;
              if ((dr || dc) && r2 >= 0 && r2 < 220 && c2 >= 0 && c2 < 176 && back[r2 * 176 + c2] == 0) ++holes;
            }
        }
      EXPECT_GT(inside, 2000) << v;
      EXPECT_EQ(holes, 0) << (h.w >> 16) << " view " << v;
      EXPECT_LE(bare, 4) << (h.w >> 16) << " view " << v;
      ++views;
    }
  }
  playCamera = &camera;
  EXPECT_EQ(views, 34);
}

// Leaving the room out under the bed changes no pixel of a full pair, from
// the fixed view and from orbits round the table, with balls and the stick.
TEST_F(SceneFixture, TheRoomLeftOutUnderTheBedChangesNoPixel) {
  Ball(0, 0.5, -20.0);
  Ball(5, -3.0, 10.0);
  Ball(9, 12.0, 28.0);
  int views = 0;
  for (int v = -1; v < 8; ++v) {
    Camera orbit;
    Camera* cam = &camera;
    if (v >= 0) {
      orbit.pitchFollowsCue = 0;
      orbit.yaw = v * 0x8000;
      orbit.pitch = v % 2 ? -16192 : -30000;
      orbit.SetDistance(60 << 16);
      orbit.AttachDevice(&device);
      cam = &orbit;
    }
    std::vector<WORD> frames[2];
    for (int hide = 0; hide < 2; ++hide) {
      roomHiddenByBed = static_cast<std::uint8_t>(hide);
      cam->Apply();
      playCamera = cam;
      fullRedrawPending = 1;
      std::memset(device.backBuffer, 0x5A, 176 * 220 * 2);
      Frame();
      Frame();
      const WORD* back = reinterpret_cast<const WORD*>(device.backBuffer);
      frames[hide].assign(back, back + 176 * 220);
    }
    EXPECT_EQ(frames[0], frames[1]) << "view " << v;
    ++views;
  }
  roomHiddenByBed = 1;
  playCamera = &camera;
  EXPECT_EQ(views, 9);
}

TEST_F(SceneFixture, CloseUpFramesTouchOnlyTheirRectangle) {
  Ball(0, 0.0, -20.0);
  fullRedrawPending = 1;
  Frame();
  Frame();
  WORD* back = reinterpret_cast<WORD*>(device.backBuffer);
  // Before any save of the close-up area the close-up frame restores nothing.
  std::vector<WORD> before(back, back + 176 * 220);
  camera.closeUp = 1;
  Frame();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), back));
  // With the stick shown the area is saved on the next normal frame; a
  // close-up frame then only puts it back.
  camera.closeUp = 0;
  cueStickShown = 1;
  Frame();
  ASSERT_EQ(closeUpSaved, 1);
  std::vector<WORD> saved(back, back + 176 * 220);
  const Rect rc = CloseUpRect();
  for (int row = 0; row < 220; ++row)
    for (int col = 0; col < 176; ++col) back[row * 176 + col] ^= 0x5555;
  camera.closeUp = 1;
  Frame();
  for (int row = 0; row < 220; ++row)
    for (int col = 0; col < 176; ++col) {
      const bool inside = col >= rc.left && col < rc.right && row >= rc.top && row < rc.bottom;
      const WORD want = inside ? saved[row * 176 + col] : static_cast<WORD>(saved[row * 176 + col] ^ 0x5555);
      ASSERT_EQ(back[row * 176 + col], want) << col << "," << row;
    }
  camera.closeUp = 0;
  cueStickShown = 0;
}

TEST_F(SceneFixture, NearLimitAndScreenEdges) {
  Matrix4 view;
  SetIdentityMatrix(&view);
  Ball(1, 0.0, 0.0);
  for (std::int32_t z : {0x31000, 0x31001}) {
    view.m[3][2] = z;
    device.SetMatrix(1, &view);
    CollectVisibleBalls();
    EXPECT_EQ(visibleCount, z == 0x31000 ? 0 : 1) << z;
  }
  // A ball whose disc just reaches into the frame is kept; one wholly off it is not.
  view.m[3][2] = 40 << 16;
  device.SetMatrix(1, &view);
  CollectVisibleBalls();
  ASSERT_EQ(visibleCount, 1);
  const std::int32_t r = visibleEntries[0].radius >> 16;
  EXPECT_GT(r, 0);
}

TEST_F(SceneFixture, EqualDepthsKeepBallNumberOrder) {
  for (int n : {2, 3}) {
    visibleCount = n;
    for (int i = 0; i < n; ++i) {
      visibleEntries[i].depthKey = 1000;
      visibleEntries[i].number = i;
      visibleBalls[i] = &visibleEntries[i];
    }
    SortVisibleBalls();
    for (int i = 0; i < n; ++i) EXPECT_EQ(visibleBalls[i]->number, i);
  }
  visibleCount = 3;
  visibleEntries[0].depthKey = 5;
  visibleEntries[1].depthKey = 50;
  visibleEntries[2].depthKey = 20;
  for (int i = 0; i < 3; ++i) visibleBalls[i] = &visibleEntries[i];
  SortVisibleBalls();
  EXPECT_EQ(visibleBalls[0]->number, 1);
  EXPECT_EQ(visibleBalls[1]->number, 2);
  EXPECT_EQ(visibleBalls[2]->number, 0);
}

TEST_F(SceneFixture, ProjectPointMatchesTheDeviceTransform) {
  device.UpdateTransform();
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> pos(-30 << 16, 30 << 16);
  int compared = 0;
  static Vertex v[1];
  VertexBuffer* buffer = nullptr;
  device.CreateVertexBuffer(1, 0, 0, 0, &buffer);
  device.BindVertexBuffer(buffer, v);
  for (int n = 0; n < 200; ++n) {
    v[0] = Vertex{};
    v[0].x = pos(rng);
    v[0].y = pos(rng) / 8;
    v[0].z = pos(rng);
    device.TransformVertices(v, 1, &device.matrices[3]);
    const TransformedVertex& t = device.transformedVertices[0];
    const std::int32_t p[3] = {v[0].x, v[0].y, v[0].z};
    std::int32_t x = 0, y = 0, z = 0;
    std::int64_t key = 0;
    ProjectPoint(p, &x, &y, &z, &key, &device.matrices[3]);
    if (t.outcode != 0) continue;  // the device keeps screen positions of vertices in view only
    EXPECT_EQ(x, t.screenX) << n;
    EXPECT_EQ(y, t.screenY) << n;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST_F(SceneFixture, PainterOrderFromBeyondTheHeadEnd) {
  // The fixed view's eye is above and beyond the head cushion: section 0 faces.
  MarkFacingSections();
  EXPECT_LT(eyeOnTable.y, -tableHalfLength);
  EXPECT_EQ(sectionPlanes[0].facing, 1);
  EXPECT_EQ(sectionPlanes[4].facing, 0);
  // Seen from there, a ball by the head cushion lies behind the head rail (the
  // rail is drawn over it), and a ball by the foot cushion in front of the
  // foot rail (the rail is drawn first).
  Ball(1, -14.0, -31.5);
  Ball(2, 0.0, 31.5);
  fullRedrawPending = 1;
  const auto f = Frame();
  auto at = [&](const std::string& what, int nth) {
    int seen = 0;
    for (std::size_t i = 0; i < f.size(); ++i)
      if (f[i] == what && seen++ == nth) return static_cast<int>(i);
    return -1;
  };
  ASSERT_EQ(Count(f, "ball"), 2);
  ASSERT_EQ(visibleBalls[0]->number, 2);  // far first
  EXPECT_LT(at("rail3", 0), at("ball", 0));
  EXPECT_LT(at("ball", 1), at("rail0", 0));
}

TEST_F(SceneFixture, OrientCueBallTurnsTheFrontDecalToTheTip) {
  // The ball's front (model -z) is turned onto the tip's contact point:
  // the contact on the unit ball is the tip's offsets and depth d turned by
  // the cue's elevation and the aim (a double-precision reference).
  const double one = 65536.0, unit = 1073741824.0;
  int cases = 0;
  for (std::int32_t elevation : {0, 3000, 12000})
    for (double side : {0.0, 0.4, -0.7})
      for (double height : {0.0, 0.5, -0.3})
        for (double aim : {0.0, 1.1, 2.9, -2.0}) {
          match.cueElevation = elevation;
          match.tipSide = static_cast<std::int32_t>(side * one);
          match.tipHeight = static_cast<std::int32_t>(height * one);
          match.aimDirection = Vec3{static_cast<std::int32_t>(std::sin(aim) * unit), 0,
                                    static_cast<std::int32_t>(-std::cos(aim) * unit)};
          OrientCueBall();
          Matrix4 m;
          BallOrientationToMatrix(tableBalls[0], &m);
          const double front[3] = {-m.m[2][0] / one, -m.m[2][1] / one, -m.m[2][2] / one};
          const double sE = std::sin(elevation * 2 * M_PI / 262144.0), cE = std::cos(elevation * 2 * M_PI / 262144.0);
          const double ts = match.tipSide / one, th = match.tipHeight / one;
          const double d = std::sqrt(1.0 - th * th - ts * ts);
          const double e = th * sE + d * cE, qh = th * cE - d * sE;
          const double ax = match.aimDirection.x / unit, ay = match.aimDirection.y / unit;
          const double want[3] = {e * ax + ts * ay, qh, e * ay - ts * ax};
          // A contact straight along the front needs almost no turn; the turn's
          // sine then comes from the root of a small difference and is coarse.
          const bool straight = std::abs(want[0]) + std::abs(want[1]) < 1e-6;
          for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(front[i], want[i], straight ? 2e-2 : 2e-3)
                << elevation << " " << side << " " << height << " " << aim << " " << i;
          EXPECT_EQ(tableBalls[0].redraw, 1);
          ++cases;
        }
  EXPECT_EQ(cases, 108);
}

}  // namespace

namespace {

// Tracking lines: one line draw per visible ball that has a path, none while
// the cue is being stroked or the lines are off, and nothing but line pixels
// added to the frame.
TEST_F(SceneFixture, TrackingLinesDrawOnePathPerVisibleBall) {
  Ball(0, 0.5, -20.0);
  Ball(5, -3.0, 10.0);  // ball 9 has a path too, but is not on the table
  auto at = [](double x, double z) {
    Vertex v{};
    v.x = static_cast<std::int32_t>(x * 65536);
    v.z = static_cast<std::int32_t>(z * 65536);
    return v;
  };
  const Vertex points[3][3] = {{at(0.5, -20.0), at(0.5, -5.0), at(6.0, 12.0)},
                               {at(-3.0, 10.0), at(-8.0, 20.0), at(-8.0, 20.0)},
                               {at(0, 0), at(1, 1), at(2, 2)}};
  const std::uint16_t indices[3] = {0, 1, 2};
  // Record counts are segments: one fewer than the points.
  const LineRecord lines[3] = {{2, indices, 0xFFFF, 0xFFFF, 0}, {1, indices, 0xFC20, 0xFC20, 0},
                               {2, indices, 0xFFE0, 0xFFFF, kLineDashed}};
  const int balls[3] = {0, 5, 9};
  auto lineDraws = [&] {
    int n = 0;
    for (const DrawCall& c : device.calls)
      n += c.what == "draw" && c.mode == kModeLines && c.pointer >= &lines[0] && c.pointer <= &lines[2];
    return n;
  };
  auto frame = [&](bool shown) {
    trackingLinesShown = shown ? 1 : 0;
    fullRedrawPending = 1;
    previousFrameFull = 0;
    Frame();
    std::vector<std::uint16_t> pixels(176 * 220);
    std::memcpy(pixels.data(), device.backBuffer, pixels.size() * 2);
    return pixels;
  };
  frame(false);
  const std::vector<std::uint16_t> without = frame(false);
  for (int k = 0; k < 3; ++k) trackingLines[balls[k]] = TrackingLine{points[k], lines[k].count, &lines[k]};
  const std::vector<std::uint16_t> with = frame(true);
  EXPECT_EQ(lineDraws(), 2);
  int changed = 0;
  for (std::size_t i = 0; i < with.size(); ++i) {
    if (with[i] == without[i]) continue;
    ++changed;
    EXPECT_TRUE(with[i] == 0xFFFF || with[i] == 0xFC20) << "pixel " << i << " " << std::hex << with[i];
  }
  EXPECT_GT(changed, 20);
  aimStroking = 1;
  frame(true);
  EXPECT_EQ(lineDraws(), 0);
  aimStroking = 0;
  frame(false);
  EXPECT_EQ(lineDraws(), 0);
  for (TrackingLine& t : trackingLines) t = TrackingLine{};
  trackingLinesShown = 0;
}

}  // namespace
