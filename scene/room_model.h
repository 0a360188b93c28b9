// The room around the table: four walls, a ceiling and a floor, each a small
// grid of textured quads with its own picture from the hall's archive.
#pragma once

#include <cstdint>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/vertex.h"
#include "platform/types.h"

class Texture;

struct RoomSurface {
  std::uint16_t faceCount = 0;
  std::uint16_t vertexCount = 0;
  Texture* texture = nullptr;
  Vertex* vertices = nullptr;
  TexturedQuadFace* faces = nullptr;
  Vertex corners[4] = {};      // outline for the visibility test
  FlatQuadFace cornerFace = {};  // indices 0; not read by the test
};

struct RoomModel {
  RoomModel();
  ~RoomModel();
  RoomModel(const RoomModel&) = delete;
  RoomModel& operator=(const RoomModel&) = delete;

  // Pictures from "Rooms\<roomName>" in "<roomName>.ark". A surface whose
  // picture is missing is left out (drawn as nothing). Returns 0.
  int Load(GraphicsDevice* d, std::int32_t w, std::int32_t l, std::int32_t h, const WCHAR* roomName);
  void BuildWall(int w, Texture* texture);
  void BuildFlat(int s, Texture* texture);
  int Draw(std::int32_t retransform);
  // Every surface has its picture: from inside, the room covers the whole frame.
  bool Complete() const;

  GraphicsDevice* device;
  RoomSurface surfaces[6];  // 0-3 walls, 4 ceiling, 5 floor
  std::int32_t width, length, height;
  Texture* wallTextures[4];
  Texture* floorTexture;
  Texture* ceilingTexture;
  Matrix4 matrix;
};
