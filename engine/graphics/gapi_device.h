// The graphics device the program creates: the handset display through the game
// API (or a DIB section in "GDI" render mode), the 2-D fills and blits, and the
// software rasteriser behind the draw operations.
#pragma once

#include "engine/graphics/graphics_device.h"

// Render modes of DrawIndexed and DrawStream.
constexpr std::int32_t kModeFlatTriangles = 1;
constexpr std::int32_t kModeFlatQuads = 2;
constexpr std::int32_t kModeTexturedTriangles = 3;
constexpr std::int32_t kModeTexturedQuads = 4;
constexpr std::int32_t kModeVisibleTriangle = 5;
constexpr std::int32_t kModeVisibleQuad = 6;
constexpr std::int32_t kModeLines = 11;

// Face records of DrawIndexed.
struct FlatTriangleFace {
  std::uint16_t index[3];
  std::int32_t colour[3];
};
struct FlatQuadFace {
  std::uint16_t index[4];
  std::int32_t colour[4];
};
struct TexturedTriangleFace {
  std::uint16_t index[3];
  std::int32_t u[3];
  std::int32_t v[3];
};
struct TexturedQuadFace {
  std::uint16_t index[4];
  std::int32_t u[4];
  std::int32_t v[4];
};
// A polyline: count segments through count + 1 points.
struct LineRecord {
  std::int32_t count;
  const std::uint16_t* indices;
  std::int32_t colour;
  std::int32_t secondColour;
  std::int32_t flags;  // bit 1: dashed
};
constexpr std::int32_t kLineDashed = 2;

// FillRect flags.
constexpr std::uint32_t kFillOn = 1;
constexpr std::uint32_t kFillPattern = 2;
constexpr std::uint32_t kFillBlend = 4;

constexpr std::int32_t kScratchPoolBytes = 230400;

// Span kinds of the textured filler.
constexpr std::int32_t kSpanOpaque = 0;
constexpr std::int32_t kSpanColourKey = 1;
constexpr std::int32_t kSpanShadeMap = 2;

// Targets of SelectTarget.
constexpr std::intptr_t kTargetBackBuffer = 1;
constexpr std::intptr_t kTargetMask = 2;

// The RGB565 blend of a toward b by w / 32 (w from 0 to 32).
std::uint32_t BlendRgb565(std::uint32_t a, std::uint32_t b, std::uint32_t w);
// Each component of c times (a >> 3) / 32.
std::uint32_t ScaleRgb565(std::uint32_t c, std::uint32_t a);

// Per row of the 16-bit target, one run of columns [lo, hi) that faces drawn
// into the record cover without a gap (empty when lo >= hi). A span that
// touches the run extends it; one apart from it replaces it when longer. So
// every column in a run was filled by some recorded face.
constexpr int kCoverRows = 320;
struct RowCover {
  std::int16_t lo[kCoverRows];
  std::int16_t hi[kCoverRows];
  void Clear();
  void Add(std::int64_t row, std::int64_t start, std::int64_t end);
};

class GapiDevice;
// d as the game-API device when it is one, else NULL.
GapiDevice* AsGapiDevice(GraphicsDevice* d);

class GapiDevice : public GraphicsDevice {
 public:
  GapiDevice();
  ~GapiDevice() override;

  Font* CreateFont() override;
  int OpenDisplay(HWND displayWindow) override;
  int CloseDisplay() override;
  int Clear() override;
  int BeginDraw() override;
  int EndDraw() override;
  int Present() override;
  int FillPattern(void* target, const Rect* rect, std::uint32_t colourPair, int stride) override;
  int FillScreenRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour) override;
  int FillRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour) override;
  int FillTriangle(const std::int32_t points[6], std::int32_t ignored, std::uint32_t colour) override;
  int BlitImage(Texture* texture, const Rect* destRect, const Rect* sourceRect, BYTE keyed) override;
  int SetTexture(std::int32_t stage, Texture* texture) override;
  int DrawStream(std::int32_t mode, std::int32_t firstVertex, std::int32_t vertexCount, std::int32_t firstIndex,
                 std::int32_t count) override;
  int DrawIndexed(std::int32_t mode, std::int32_t transformed, const Vertex* vertices, std::int32_t vertexCount,
                  const void* faces, std::int32_t count, std::int32_t transform) override;

  int FillMask(BYTE* target, const Rect* rect, BYTE value, int stride);
  void* ScratchAlloc(std::int32_t bytes);
  void ScratchReset();
  void SelectTarget(std::intptr_t target, std::uint16_t setGeometry, std::uint16_t targetHeightValue,
                    std::uint16_t stride, std::uint16_t bits);
  int ClipAndProject(const Vertex* vertices, std::int32_t count, std::int32_t ignored, std::int32_t n,
                     std::int32_t* outPoints);

  // The rasteriser's fillers (public so the device's own 2-D paths and tests
  // can reach them). order lists n vertex numbers of a convex polygon.
  void FillFlat16(const TransformedVertex* vertices, const std::uint16_t* order, int n);
  void FillFlat8(const TransformedVertex* vertices, const std::uint16_t* order, int n);
  void FillTextured16(const TransformedVertex* vertices, const std::uint16_t* order, int n, std::int32_t dudx,
                      std::int32_t dvdx);
  void FillTextured8(const TransformedVertex* vertices, const std::uint16_t* order, int n, std::int32_t dudx,
                     std::int32_t dvdx);
  void DrawLine(const TransformedVertex* a, const TransformedVertex* b, std::uint32_t colour,
                std::uint32_t secondColour, bool dashed);

  // GapiDevice's fields.
  HBITMAP dibSection = nullptr;
  HDC memoryDc = nullptr;
  BYTE gdiMode = 0;
  BYTE* scratchBase = nullptr;
  std::int32_t scratchUsed = 0;
  std::int32_t scratchSize = kScratchPoolBytes;
  BYTE fullCopyOnce = 0;
  std::int32_t spanMode = kSpanOpaque;
  std::int32_t uMask = 0;
  std::int32_t vMask = 0;
  void* rawFramePointer = nullptr;

  // Times ScratchAlloc could not serve a request since the last reset.
  std::int32_t scratchExhausted = 0;

  // While coverSink is set, the flat and textured 16-bit fillers write no
  // pixel and record the spans they would fill in it. While hidden is set,
  // opaque textured spans leave out its runs (faces drawn later fill them).
  RowCover* coverSink = nullptr;
  const RowCover* hidden = nullptr;

 private:
  bool displayOpen = false;
  void DrawFlatFace(TransformedVertex* tv, const std::uint16_t* idx, int n, bool quad);
  void DrawTexturedFace(TransformedVertex* tv, const std::uint16_t idx[3]);
  bool TextureDrawable(bool eightBitTarget) const;
  int Visible(const Vertex* vertices, std::int32_t vertexCount, int corners);
};

// Copy a rectangle of the 16-bit draw target to or from a packed buffer, row
// after row without gaps. The rectangle is first cut to the target, the same
// way by both.
void SaveRect(GapiDevice* device, WORD* buffer, const Rect* rect);
void RestoreRect(GapiDevice* device, const WORD* buffer, const Rect* rect);
