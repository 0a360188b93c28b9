// The room model: its grids and texel steps, facing, the visibility test, and
// a hall whose pictures are missing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "scene/room_model.h"
#include "tests/scene/recording_device.h"

namespace {

struct ContentDevice {
  RecordingDevice device;
  ContentDevice() {
    SetHostFolders(FELTMOOR_CONTENT_DIR, "");
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device.baseFolder[i] = base[i];
    device.Init(nullptr, 176, 220, 16, nullptr);
    device.SetFieldOfView(0.41866669f, &projectionScale);
  }
  ~ContentDevice() { SetHostFolders("", ""); }
};

TEST(RoomModel, GridsAndTexelSteps) {
  ContentDevice c;
  RoomModel room;
  EXPECT_EQ(room.Load(&c.device, 288, 288, 80, u"Garage"), 0);
  const RoomSurface& wall = room.surfaces[0];
  ASSERT_EQ(wall.vertexCount, 25);
  ASSERT_EQ(wall.faceCount, 16);
  for (int col = 0; col < 5; ++col)
    for (int r = 0; r < 5; ++r) {
      const Vertex& v = wall.vertices[5 * col + r];
      EXPECT_EQ(v.x, -(144 << 16));
      EXPECT_EQ(v.z, (-144 + 72 * col) << 16);
      EXPECT_EQ(v.y, (-50 + 20 * r) * 65536);
    }
  EXPECT_EQ(room.surfaces[5].vertices[0].y, 30 << 16);
  EXPECT_EQ(room.surfaces[4].vertices[0].y, -(50 << 16));
  EXPECT_EQ(room.surfaces[5].vertexCount, 16);
  EXPECT_EQ(room.surfaces[5].faceCount, 9);
  // The generated pictures are 64 x 64: steps of 15.75 on the walls, 21.0 on the flats.
  ASSERT_NE(room.wallTextures[1], nullptr);
  EXPECT_EQ(room.wallTextures[1]->width, 64);
  EXPECT_EQ(wall.faces[5].u[1], 2 * 0xFC000);
  EXPECT_EQ(wall.faces[5].v[2], 2 * 0xFC000);
  EXPECT_EQ(room.surfaces[5].faces[4].u[2], 2 * 0x150000);
  EXPECT_EQ(room.surfaces[5].faces[4].v[1], 2 * 0x150000);
  // Wall 0 carries picture 1 and wall 1 picture 0.
  EXPECT_EQ(room.surfaces[0].texture, room.wallTextures[1]);
  EXPECT_EQ(room.surfaces[1].texture, room.wallTextures[0]);
}

// From inside the room every face is turned toward the eye: the device-order
// normal (y growing downwards) points into the room.
TEST(RoomModel, EveryFaceFacesInwards) {
  ContentDevice c;
  RoomModel room;
  room.Load(&c.device, 288, 288, 80, u"Garage");
  int faces = 0;
  for (const RoomSurface& s : room.surfaces)
    for (int f = 0; f < s.faceCount; ++f) {
      const std::uint16_t* idx = s.faces[f].index;
      const Vertex &p0 = s.vertices[idx[0]], &p1 = s.vertices[idx[1]], &p2 = s.vertices[idx[2]];
      double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
      double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
      double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
      double eye[3] = {0.3 * 65536, -10.0 * 65536, 0.7 * 65536};
      double d = n[0] * (eye[0] - p0.x) + n[1] * (eye[1] - p0.y) + n[2] * (eye[2] - p0.z);
      EXPECT_GT(d, 0);
      ++faces;
    }
  EXPECT_EQ(faces, 82);
}

TEST(RoomModel, SurfacesOutOfViewAreSkippedUnbound) {
  ContentDevice c;
  RoomModel room;
  room.Load(&c.device, 288, 288, 80, u"Garage");
  // Looking along +z from the centre: only the foot-end wall (1, z = +144) is
  // in view; the other walls, the ceiling and the floor each lie wholly beyond
  // one side of the view volume.
  Matrix4 view;
  SetIdentityMatrix(&view);
  c.device.SetMatrix(0, &room.matrix);
  c.device.SetMatrix(1, &view);
  c.device.calls.clear();
  room.Draw(1);
  int visibility = 0, binds = 0;
  bool wall3Bound = false;
  const void* bound = nullptr;
  for (const DrawCall& call : c.device.calls) {
    if (call.what == "tex") {
      ++binds;
      if (call.pointer == room.surfaces[3].texture) wall3Bound = true;
      bound = call.pointer;
    } else if (call.mode == kModeVisibleQuad) {
      ++visibility;
    }
  }
  EXPECT_EQ(visibility, 6);
  EXPECT_FALSE(wall3Bound);
  EXPECT_EQ(binds, 1);
  EXPECT_EQ(bound, room.surfaces[1].texture);
}

TEST(RoomModel, MissingPicturesLeaveSurfacesOut) {
  ContentDevice c;
  RoomModel room;
  EXPECT_EQ(room.Load(&c.device, 288, 288, 80, u"NoSuchHall"), 0);
  for (const RoomSurface& s : room.surfaces) {
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.faceCount, 0);
  }
  c.device.calls.clear();
  EXPECT_EQ(room.Draw(1), 0);
  EXPECT_TRUE(c.device.calls.empty());
}

}  // namespace
