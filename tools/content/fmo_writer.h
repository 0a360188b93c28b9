// Writes model files (".fmo") the way the game's model readers take them.
//
// Faces are given in the device's corner order (the order the rasteriser
// draws, front face toward the eye); the writer stores them in the file's own
// corner order, which the readers turn back: a triangle (P0, P1, P2) is stored
// as (P0, P2, P1), a quad (P0, P1, P2, P3) as (P0, P3, P1, P2). Each corner's
// texel coordinates travel with its vertex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FmoPoint {
  std::int32_t x, y, z;  // 16.16, y = height growing downwards
};

struct FmoFace {
  std::uint16_t index[4];  // device order; index[3] unused for triangles
  std::uint8_t red = 0x80, green = 0x80, blue = 0x80;
  std::uint8_t u[4] = {0, 0, 0, 0};
  std::uint8_t v[4] = {0, 0, 0, 0};
};

struct FmoGroup {
  int type = 0;  // 0 flat triangles, 1 textured triangles, 4 flat quads, 5 textured quads
  // Store each corner's v texel in the u byte and u in the v byte (the table
  // reader exchanges them for its textured groups past the first).
  bool exchangeUv = false;
  std::vector<FmoPoint> points;
  std::vector<FmoFace> faces;
};

// The corners of a convex face (3 or 4, in cyclic order) put in the order that
// faces the given direction: (P1 - P0) x (P2 - P0) has a positive dot product
// with it (y grows downwards). Throws when the face is seen edge-on.
std::vector<FmoPoint> FacingOrder(std::vector<FmoPoint> corners, const FmoPoint& facing);

std::vector<std::uint8_t> WriteFmo(const std::string& name, const std::string& texturePath,
                                   const std::vector<FmoGroup>& groups);
