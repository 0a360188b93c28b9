// The play camera (a yaw/pitch orbit around a look-at point, with a fixed eye
// offset in view space) and the program-wide view frame the game set-up tilts
// to find the opening aim.
//
// Angles are 18-bit turns; sines and cosines are the 2.30 SinCos values shifted
// right 14 into 16.16. Lengths are 16.16 ball radii. World: x across the table,
// y height (growing downwards), z along the table.
#pragma once

#include <cstdint>

#include "engine/graphics/fixed_point.h"
#include "simulation/fixed_math.h"

class GraphicsDevice;

struct Camera {
  Camera();
  ~Camera() {}

  void AttachDevice(GraphicsDevice* d);
  void Update();
  void Apply();
  int Rotate(const std::int32_t delta[3]);
  void SetDistance(std::int32_t d);
  void Zoom(std::int32_t delta);
  void Pan(const std::int32_t delta[3]);
  void SetLookAt(const std::int32_t point[3]);
  void MoveLookAtKeepEye(const std::int32_t point[3]);
  // (x, z) in the table plane from view-plane (x, z); RotateDelta without lookAt.
  void TableFromView(const std::int32_t v[2], std::int32_t out[2]) const;
  void RotateDelta(const std::int32_t v[2], std::int32_t out[2]) const;

  static void BuildViewMatrix(Matrix4* out, std::int32_t yaw, std::int32_t pitch, const std::int32_t p[3]);
  static void BuildObjectMatrix(Matrix4* out, std::int32_t angleY, std::int32_t angleX, const std::int32_t p[3]);

  Matrix4 view;
  std::int32_t lookAt[3];     // stored negated: the camera looks at (-x, -y, -z)
  std::int32_t eyeOffset[3];  // the look-at point in view space; z is the distance
  std::int32_t yaw;
  std::int32_t pitch;
  std::int32_t roll;
  std::int32_t savedDistance;
  GraphicsDevice* device;
  std::uint8_t matrixChanged;
  std::uint8_t viewChanged;
  std::uint8_t pitchFollowsCue;
  std::uint8_t closeUp;
};

// Cosine and sine of an 18-bit angle in 16.16.
void CameraSinCos(std::int32_t angle, std::int32_t* c, std::int32_t* s);

constexpr std::int32_t kPitchLimit = -384;
constexpr std::int32_t kZoomNear = 0x170000;  // 23.0
constexpr std::int32_t kZoomFar = 0xB40000;   // 180.0

// The game's one play camera (created by the match loop).
extern Camera* playCamera;

struct ViewFrame {
  Vec3 right, up, forward;  // 2.30 unit axes (x, height, y)
  Vec3 position;            // 16.16
  Vec3 orbitOffset;         // orbit target minus position, 16.16
  std::int32_t focusDistance;
  std::int32_t pitchRate;
};

extern ViewFrame viewFrame;

// Puts the view frame at the start of a game: position (0, 1.0, -188.4375),
// identity axes, pitch rate 5376.
void ResetViewFrame();
void ToViewSpace(Vec3* out);
void UpdateViewOrientation();
void PitchViewFrame(std::int32_t sine, std::int32_t cosine);
void PublishViewAxes();
void SetAimFromView();
