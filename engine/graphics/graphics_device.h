// The one object through which the whole program draws: display geometry and
// orientation, the font and image caches, the resource archive manager, the
// 16.16 3-D pipeline with its matrices and vertex buffers. GapiDevice derives
// from it and supplies the display, the 2-D operations and the rasteriser.
//
// Screen conventions: pixels are RGB565; callers hand colours in as 0x00RRGGBB.
// The game lays out a landscape logical screen (longSide x shortSide, 220 x 176),
// origin top left. On a rotated device logical pixel (x, y) is frame column y,
// row height - 1 - x, and a logical rectangle {l, t, r, b} is the frame
// rectangle {t, height - r, b, height - l}.
#pragma once

#include <cstdint>

#include "engine/graphics/fixed_point.h"
#include "engine/graphics/rect.h"
#include "engine/graphics/vertex.h"
#include "platform/display_types.h"

class ArchiveManager;
class Font;
class Texture;

std::uint32_t RgbToRgb565(std::uint32_t rgb);
std::uint32_t Rgb565ToRgb(std::uint32_t pixel);

// Capacity of the shared transformed-vertex buffer for arrays without a buffer.
constexpr int kDefaultTransformedCount = 8192;
constexpr int kRenderStateBytes = 588;
constexpr int kTextureStages = 16;
// Vertices the clipper can hold: a polygon and every vertex the planes add.
constexpr int kClipCapacity = 64;
// Largest polygon the clipper accepts, and most vertices it hands back.
constexpr int kClipMaxInput = 16;
constexpr int kClipMaxOutput = 32;

// The draw-stream record.
struct StreamRecord {
  std::int32_t context;
  const Vertex* vertices;
  std::int32_t vertexCount;
  std::int32_t third;
  const std::uint16_t* indices;
  std::int32_t indexCount;
  std::int32_t indexKind;
  std::int32_t transformedCount;
};

class GraphicsDevice {
 public:
  GraphicsDevice();
  virtual ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  int Init(HWND window, std::uint16_t width, std::uint16_t height, std::uint16_t bitsPerPixel,
           HWND displayWindow);

  std::uint32_t RgbToPixel(std::uint32_t rgb) const;
  std::uint32_t PixelToRgb(std::uint32_t pixel) const;

  // Caches and text helpers.
  Font* GetFont(const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
  Font* DefaultFont();
  void ReleaseFont(Font* font);
  void ReleaseImage(Texture* texture);
  // Appends an image to the cache (the image loader's last step).
  void AddImageToCache(Texture* texture);
  void ScreenRectToPixels(Rect* out, const Rect* rect) const;
  // The cached image requested by (name, folder, archive), compared exactly;
  // on a miss it is loaded in format, turned for the display when orient is
  // set, and cached. One reference is added; NULL when it cannot be opened.
  Texture* GetImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format, BYTE orient);

  // Text measured in pixels; with wrap set, *inOutWidth on entry is the wrap width.
  void MeasureTextPixels(Font* font, const WCHAR* text, std::int32_t* inOutWidth, std::int32_t* outHeight,
                         BYTE wrap);
  // Text measured in 16.16 fractions of the logical screen.
  void MeasureText(Font* font, const WCHAR* text, std::int32_t* outWidth, std::int32_t* outHeight);
  // Text at a position in 16.16 screen fractions, or in logical pixels.
  // Colours are RGB565; secondColour is carried and never drawn. With shadow set
  // the text is drawn first in shadowColour a few pixels down and right, and a
  // given clip then loses that many pixels at its right and bottom edges.
  int DrawText(Font* font, std::int32_t x, std::int32_t y, const WCHAR* text, std::int32_t length, DWORD colour,
               DWORD secondColour, DWORD shadowColour, BYTE opaque, BYTE shadow, BYTE portrait,
               std::int32_t ignored, Rect* clip, BYTE wrap, BYTE centre);
  int DrawTextPixels(Font* font, std::int32_t x, std::int32_t y, const WCHAR* text, std::int32_t length,
                     DWORD colour, DWORD secondColour, DWORD shadowColour, BYTE opaque, BYTE shadow,
                     BYTE portrait, std::int32_t ignored, Rect* clip, BYTE wrap, BYTE centre);
  // Records available in a transformed-vertex array the device handed out.
  std::int32_t TransformedCapacityOf(const TransformedVertex* array) const;

  // The virtual operations, in their fixed order (the destructor is the first).
  virtual void OnImageRemoved(Texture* image);
  virtual Font* CreateFont();
  virtual int OpenDisplay(HWND displayWindow);
  virtual int CloseDisplay();
  virtual int Clear();
  virtual int BeginDraw();
  virtual int EndDraw();
  virtual int Present();
  virtual int FillPattern(void* target, const Rect* rect, std::uint32_t colourPair, int stride);
  virtual int FillScreenRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour);
  virtual int FillRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour);
  virtual int FillTriangle(const std::int32_t points[6], std::int32_t ignored, std::uint32_t colour);
  virtual int BlitImage(Texture* texture, const Rect* destRect, const Rect* sourceRect, BYTE keyed);
  virtual int OnImageAdded(Texture* image);
  virtual void TransformVector(Vector4* out, const Matrix4* m, const Vector4* v);
  virtual void MultiplyMatrices(Matrix4* out, const Matrix4* a, const Matrix4* b);
  virtual void CrossProduct(Vector4* out, const Vector4* a, const Vector4* b);
  virtual std::int32_t DotProduct(const Vector4* a, const Vector4* b);
  virtual void ReservedVectorOp(std::int32_t* destination, const Vector4* source);
  virtual void TransposeMatrix(Matrix4* out, const Matrix4* in);
  virtual void InvertRigidMatrix(Matrix4* out, const Matrix4* m);
  virtual void AddVectors(Vector4* out, const Vector4* a, const Vector4* b);
  virtual void SubtractVectors(Vector4* out, const Vector4* a, const Vector4* b);
  virtual void MultiplyVectors(Vector4* out, const Vector4* a, const Vector4* b);
  virtual void ScaleVector(Vector4* out, const Vector4* v, std::int32_t s);
  virtual void TranslateMatrix(Matrix4* out, const Matrix4* m, const Vector4* t);
  virtual void CopyVector(Vector4* out, const Vector4* v);
  virtual void CopyMatrix(Matrix4* out, const Matrix4* m);
  virtual void SetIdentity(Matrix4* m);
  virtual void RotationZ(Matrix4* out, const Matrix4* in, std::int32_t angle);
  virtual void RotationX(Matrix4* out, const Matrix4* in, std::int32_t angle);
  virtual void RotationY(Matrix4* out, const Matrix4* in, std::int32_t angle);
  virtual void RotationXYZ(Matrix4* out, Matrix4* in, const std::int32_t angles[3]);
  virtual void ClampVector(Vector4* out, const Vector4* v, std::int32_t low, std::int32_t high);
  virtual void LookAlong(Matrix4* out, const Vector4* eye, const Vector4* direction, const Vector4* up);
  virtual void OrbitLookAt(Matrix4* out, const Vector4* eye, const Vector4* target, const Vector4* up,
                           const std::int32_t angles[3]);
  virtual void MatrixFromDirections(Matrix4* out, const Vector4* a, const Vector4* b, const Vector4* c);
  virtual void MatrixFromRows(Matrix4* out, const Vector4* r0, const Vector4* r1, const Vector4* r2,
                              const Vector4* r3);
  virtual void ShadeColour(Vector4* out, const Matrix4* m1, const Matrix4* m2, const Vector4* normal,
                           const Vector4* colour);
  virtual void SetDepthRange(Matrix4* out, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                             std::int32_t e, std::int32_t g, std::int32_t h, std::int32_t nearZ,
                             std::int32_t farZ);
  virtual void SetFieldOfView(float fov, std::int32_t* outScale);
  virtual void BuildPerspective(Matrix4* out, float fov, float aspect, float nearZ, float farZ,
                                std::int32_t* outScale);
  virtual void ProjectVector(Vector4* out, const Matrix4* m, const Vector4* v);
  virtual void LookAt(Matrix4* out, const Vector4* eye, const Vector4* target, const Vector4* up);
  virtual int CreateVertexBuffer(std::int32_t count, std::int32_t ignored, std::int32_t flags,
                                 std::int32_t ignored2, VertexBuffer** outBuffer);
  virtual int ResizeVertexBuffer(VertexBuffer* buffer, std::int32_t count);
  virtual int GetVertexBufferData(VertexBuffer* buffer, std::int32_t ignored, TransformedVertex** outArray);
  virtual int BindVertexBuffer(VertexBuffer* buffer, const Vertex* source);
  virtual int FreeVertexBuffers();
  virtual TransformedVertex* FindVertexBuffer(const Vertex* source, VertexBuffer** outBuffer);
  virtual int TransformVertices(const Vertex* source, std::int32_t count, const Matrix4* m);
  virtual int SetStreamContext(std::int32_t value);
  virtual int SetVertexStream(std::int32_t count, const Vertex* vertices, std::int32_t third);
  virtual int SetIndexStream(const std::uint16_t* indices, std::int32_t count);
  virtual int LoadRenderState(const void* block);
  virtual int SetTexture(std::int32_t stage, Texture* texture);
  virtual int DrawStream(std::int32_t mode, std::int32_t firstVertex, std::int32_t vertexCount,
                         std::int32_t firstIndex, std::int32_t count);
  virtual int DrawIndexed(std::int32_t mode, std::int32_t transformed, const Vertex* vertices,
                          std::int32_t vertexCount, const void* faces, std::int32_t count,
                          std::int32_t transform);
  virtual int SetMatrix(std::int32_t index, const Matrix4* m);
  virtual void UpdateTransform();
  virtual void ReservedDrawOp(const TransformedVertex* const* polygon, std::int32_t n);
  virtual int ClipPolygon(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n);
  virtual int ClipPolygonFull(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n);
  virtual int ClipPolygonTextured(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n);
  virtual std::int32_t ClipOutcodeX(const TransformedVertex* v);
  virtual std::int32_t ClipOutcodeY(const TransformedVertex* v);
  virtual std::int32_t ScreenOutcodeX(const TransformedVertex* v);
  virtual std::int32_t ScreenOutcodeY(const TransformedVertex* v);
  virtual std::int32_t FarOutcode(const TransformedVertex* v);
  virtual std::int32_t ScreenOutcode(const TransformedVertex* v);

  // The record. Other parts of the program read these fields directly.
  std::int32_t fontCount = 0;
  Font** fonts = nullptr;
  std::int32_t imageCount = 0;
  Texture** images = nullptr;
  BYTE* drawTarget = nullptr;
  std::int32_t targetStride = 0;
  std::int32_t targetBitsPerPixel = 0;
  std::int32_t targetWidth = 0;
  std::int32_t targetHeight = 0;
  BYTE* backBuffer = nullptr;
  BYTE* previousFrame = nullptr;
  BYTE* framePointer = nullptr;
  BYTE* maskBuffer = nullptr;
  HWND window = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;
  BYTE rotated = 0;
  std::int32_t longSide = 0;
  std::int32_t shortSide = 0;
  std::int32_t halfWidth = 0;
  std::int32_t halfHeight = 0;
  std::int32_t halfWidthFixed = 0;
  std::int32_t halfHeightFixed = 0;
  std::int32_t bytesPerLine = 0;
  WCHAR baseFolder[256];
  std::int32_t clipMinX, clipMaxX, clipMinY, clipMaxY, clipMinZ, clipMaxZ;
  std::uint16_t clipIndices[32];
  TransformedVertex* transformedVertices = nullptr;
  TransformedVertex* defaultTransformed = nullptr;
  VertexBuffer** vertexBuffers = nullptr;
  std::int32_t vertexBufferCount = 0;
  ArchiveManager* archiveManager = nullptr;
  StreamRecord streamRecord{};
  StreamRecord* currentStream = nullptr;
  Texture* textureStages[kTextureStages];
  BYTE renderStates[16][kRenderStateBytes];
  BYTE* currentRenderState = nullptr;
  Matrix4 matrices[4];  // 0 model, 1 view, 2 projection, 3 combined
  Matrix4 temp;
  // The view times the projection, and the two it was made from: the combined
  // transform only multiplies them again when one has changed.
  Matrix4 viewProjection;
  Matrix4 viewProjectionFrom[2];
  bool viewProjectionKnown = false;
  std::int32_t combinedValid = 0;
  Texture* currentTexture = nullptr;
  std::int32_t viewport[4] = {0, 0, 0, 0};
  Matrix4 identityMatrix;

  // The last few look-ups of FindVertexBuffer and TransformedCapacityOf (a
  // source and its first buffer; an array and its capacity), forgotten
  // whenever a buffer is made, bound, resized or freed.
  static constexpr int kRememberedLookups = 4;
  const Vertex* lastSource[kRememberedLookups] = {};
  VertexBuffer* lastSourceBuffer[kRememberedLookups] = {};
  mutable const TransformedVertex* lastArray[kRememberedLookups] = {};
  mutable std::int32_t lastArrayCapacity[kRememberedLookups] = {};
  std::uint8_t nextSourceSlot = 0;
  mutable std::uint8_t nextArraySlot = 0;
  void ForgetBufferLookups() {
    for (int k = 0; k < kRememberedLookups; ++k) {
      lastSource[k] = nullptr;
      lastArray[k] = nullptr;
    }
  }

  // Set by the game-API device: the scene, which draws through that device's
  // own passes, can tell it from other devices.
  BYTE gapiKind = 0;

  // Records held by the transformed-vertex array of the last transform (the
  // buffer's count, or the default buffer's capacity), so draws can check indices.
  std::int32_t transformedCapacity = 0;
  std::int32_t defaultTransformedCapacity = 0;

  // Clipper work area: the polygon's own vertices, then those the planes add,
  // and the two vertex lists the passes alternate between.
  TransformedVertex clipWork[kClipCapacity];
  TransformedVertex* clipLists[2][kClipCapacity];

 private:
  Font* FindOrLoadFont(const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
  Texture* FindOrLoadImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format, BYTE orient);
  // One pass of text in frame coordinates, on the upright or the turned path.
  int DrawTextPass(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour, BYTE opaque,
                   bool turned, const Rect* clip, BYTE wrap, BYTE centre);
  int WrapUpright(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour, const Rect* clip,
                  BYTE centre);
  int WrapTurned(Font* font, int X, int Y, const WCHAR* text, std::int32_t length, DWORD colour, BYTE opaque,
                 const Rect* clip);
  int ClipScreen(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n, int kind);
};

// The program's one device, and the screen scale the projection produces. The
// device also publishes its archive manager in the shared archiveManager.
extern GraphicsDevice* graphicsDevice;
extern ArchiveManager* archiveManager;
extern std::int32_t projectionScale;

// Told of every font or picture request that found nothing (kind "font" or
// "image"), for the run log; null when nobody listens.
using MissingResourceHook = void (*)(const char* kind, const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
extern MissingResourceHook missingResourceHook;
