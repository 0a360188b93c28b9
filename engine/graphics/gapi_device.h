// The graphics device the program creates: the handset display through the game
// API (or a DIB section in "GDI" render mode), the 2-D fills and blits, and the
// software rasteriser behind the draw operations.
#pragma once

#include <cstring>
#include <vector>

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
inline std::uint32_t BlendRgb565(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  std::uint32_t sa = (a & 0x07E0F81Fu) | ((a & 0x07E0u) << 16);
  std::uint32_t sb = (b & 0x07E0F81Fu) | ((b & 0x07E0u) << 16);
  std::uint32_t r = (sa + (((sb - sa) * w) >> 5)) & 0x07E0F81Fu;
  return (r & 0xFFFFu) | (r >> 16);
}
// Each component of c times (a >> 3) / 32.
inline std::uint32_t ScaleRgb565(std::uint32_t c, std::uint32_t a) {
  std::uint32_t s = (c & 0x07E0F81Fu) | ((c & 0x07E0u) << 16);
  std::uint32_t r = ((s * (a >> 3)) >> 5) & 0x07E0F81Fu;
  return (r & 0xFFFFu) | (r >> 16);
}

// The columns of each row of the 16-bit target that recorded faces filled:
// up to kCoverRuns sorted runs [lo, hi) per row, joined where they touch. A
// row that would need more runs is marked (count -1) and the record overflows.
constexpr int kCoverRows = 320;
constexpr int kCoverRuns = 4;
struct RowCover {
  std::int16_t count[kCoverRows];
  std::int16_t lo[kCoverRows][kCoverRuns];
  std::int16_t hi[kCoverRows][kCoverRuns];
  bool overflow;
  void Clear();
  void Add(std::int64_t row, std::int64_t start, std::int64_t end) {
    if (row < 0 || row >= kCoverRows || start >= end) return;
    // Most spans start a row or join its one run.
    const int n = count[row];
    if (n == 0) {
      lo[row][0] = static_cast<std::int16_t>(start);
      hi[row][0] = static_cast<std::int16_t>(end);
      count[row] = 1;
    } else if (n == 1 && start <= hi[row][0] && end >= lo[row][0]) {
      if (start < lo[row][0]) lo[row][0] = static_cast<std::int16_t>(start);
      if (end > hi[row][0]) hi[row][0] = static_cast<std::int16_t>(end);
    } else {
      AddRun(row, start, end);
    }
  }
  void AddRun(std::int64_t row, std::int64_t start, std::int64_t end);
  // Whether column c of row r is in a run (false in a marked row).
  bool Covers(std::int64_t r, std::int64_t c) const;
};

// The 16-bit pixels a run of draws wrote, as row runs in the order they were
// written, so that the same draws onto the same target can be put back
// without drawing them again. Only the rasteriser's opaque writes (flat and
// opaque textured spans, lines) are kept; a draw that reads the target
// (colour-keyed or shaded spans) or writes an 8-bit target makes the record
// unusable. key: what the draws depended on, set and compared by the caller.
struct DrawRecord {
  struct Run {
    std::int64_t targetOffset;  // bytes into the target
    std::int32_t count, offset;  // pixels, and where they start in pixels
  };
  std::vector<Run> runs;
  std::vector<WORD> pixels;
  std::vector<BYTE> key;
  const BYTE* target = nullptr;
  std::int32_t stride = 0;
  bool usable = false;
  bool Matches(const void* k, std::size_t size) const {
    return usable && key.size() == size && std::memcmp(key.data(), k, size) == 0;
  }
};

// Keeps count pixels just written at written (inside the record's target).
void KeepRun(DrawRecord* record, const WORD* written, std::int64_t count);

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

  // While coverSink is set, the flat and textured 16-bit fillers also record
  // the spans they fill in it. While hidden is set, the 16-bit fillers and
  // lines write no pixel inside its runs (those pixels are already final).
  RowCover* coverSink = nullptr;
  const RowCover* hidden = nullptr;

  // Between BeginRecord and EndRecord the 16-bit fillers and lines also keep
  // what they write in the record; Replay puts a usable record's pixels back
  // into the target it was made on (false, nothing written, otherwise).
  void BeginRecord(DrawRecord* record, const void* key, std::size_t keySize);
  void EndRecord();
  bool Replay(const DrawRecord& record);
  DrawRecord* recordSink = nullptr;

 private:
  bool displayOpen = false;
  void DrawFlatFace(TransformedVertex* tv, const std::uint16_t* idx, int n, bool quad);
  // Two flat triangles with one colour sharing an edge, drawn as the one
  // convex quad they make when that fills exactly their pixels; false (nothing
  // drawn) otherwise.
  bool DrawFlatPair(TransformedVertex* tv, const FlatTriangleFace& a, const FlatTriangleFace& b);
  void DrawTexturedFace(TransformedVertex* tv, const std::uint16_t idx[3]);
  bool TextureDrawable(bool eightBitTarget) const;
  int Visible(const Vertex* vertices, std::int32_t vertexCount, int corners);
};

// Copy a rectangle of the 16-bit draw target to or from a packed buffer, row
// after row without gaps. The rectangle is first cut to the target, the same
// way by both.
void SaveRect(GapiDevice* device, WORD* buffer, const Rect* rect);
void RestoreRect(GapiDevice* device, const WORD* buffer, const Rect* rect);
