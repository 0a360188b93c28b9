// Ball sprites: each ball is a flat anti-aliased disc whose pixels come from
// 64 precomputed RGB565 shade ramps, chosen per pixel by the mask buffer (into
// which the ball's number decal and stripe band are first drawn, turned with
// the ball) and indexed by a light-map intensity; a textured shadow quad under
// it; and the screen area under it saved and restored between frames.
#pragma once

#include <cstdint>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/vertex.h"

class Texture;

constexpr int kShadeTables = 64;
constexpr int kShadeEntries = 256;
constexpr int kLightMapSize = 32;

struct BallSprite {
  static BallSprite* Create();
  void Init(int number, int red, int green, int blue);
  void Draw();
  void DrawShadow();
  void FillDisc(std::int32_t r, std::int32_t x, std::int32_t y);
  void SaveBackground();
  void RestoreBackground();
  void Destroy();

  std::uint8_t red5, green6, blue5;
  std::int32_t screenX, screenY, radius;
  std::int32_t radiusFixed, screenXFixed, screenYFixed;
  std::uint32_t depthKey;
  std::uint16_t (*shadeTables)[kShadeEntries];
  std::int16_t number;
  TexturedQuadFace* numberQuads;        // 18
  TexturedTriangleFace* numberTriangles;  // 8
  TexturedQuadFace* shadowFace;
  std::int32_t surfaceWidth, surfaceHeight;
  Matrix4 placeMatrix;
  Matrix4 orientMatrix;
  WORD* savedArea;
};

// a + (b - a) w / 32 per RGB565 component, w 0..32.
std::uint32_t BlendShadeRgb565(std::uint32_t a, std::uint32_t b, std::uint32_t w);
// The 64 x 256 shade ramps of a ball colour (red5, green6, blue5).
void BuildShadeTables(std::uint16_t (*tables)[kShadeEntries], int red5, int green6, int blue5);
// Level of detail of the stripe band for a decal box half size h.
int StripeLevel(int h);

// Shared decal geometry (the same for every ball).
extern Vertex decalVertices[32];
extern Vertex smallDecalVertices[10];
extern Vertex shadowVertices[4];
extern Vertex* stripeVertices[3];
extern FlatQuadFace* stripeFaces[3];
extern const int stripeSegments[3];

// Hall pictures the sprites draw with, and the sixteen sprites (set by the hall loader).
// ballDevice: the device the table scene draws with when one is set (tools and
// tests); else the scene draws with the program's graphics device.
extern GapiDevice* ballDevice;
GapiDevice* SceneDevice();
extern Texture* ballNumbersTexture;
extern Texture* ballShadowTexture;
extern Texture* ballLightMaps[6];
extern BallSprite* ballSprites[16];
