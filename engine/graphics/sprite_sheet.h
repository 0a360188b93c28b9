// One picture holding several small ones (the HUD's ball icons) and the
// rectangles that cut it into frames, drawn by a colour-keyed copy.
#pragma once

#include <cstdint>

#include "engine/graphics/rect.h"
#include "platform/types.h"

class GraphicsDevice;
class Texture;

class SpriteSheet {
 public:
  SpriteSheet();
  // Frees the frame list and hands the picture back to the image cache.
  ~SpriteSheet();
  SpriteSheet(const SpriteSheet&) = delete;
  SpriteSheet& operator=(const SpriteSheet&) = delete;

  // Gets the picture from the device's image cache as keyed RGB565, turned for
  // the display. 1 when it holds pixels to draw, else 0 (add no frames then).
  int LoadImage(GraphicsDevice* device, const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
  // A frame given as a rectangle of the picture in logical pixels.
  void AddFrame(const Rect* rect);
  // Draws frame index with its top left corner at logical pixel (x, y);
  // pixels equal to 0 are left out, and nothing lands outside the draw target.
  void DrawFrame(int index, int x, int y);

  GraphicsDevice* device = nullptr;
  Rect* frames = nullptr;  // in the picture's stored (possibly turned) coordinates
  std::int32_t frameCount = 0;
  Texture* texture = nullptr;
  WCHAR name[256];
};
