/*
 * Sets up and tears down the drawing device and keeps its font and image caches. Init records the
 * display geometry, opens the display through a virtual call, creates the resource archives and
 * then loads a first font from them. Both caches are pointer arrays that grow by one slot per
 * item; an image is deleted when its last reference is released, while a font stays until the
 * device is destroyed. The display and draw operations here do nothing and return 0, so a derived
 * device has to override them.
 */
#include "engine/graphics/graphics_device.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/font.h"
#include "engine/graphics/resource_link.h"
#include "engine/graphics/texture.h"

// Neither the constructor nor Init assigns this pointer, and the destructor does not clear it.
GraphicsDevice* graphicsDevice = nullptr;
std::int32_t projectionScale = 0;

std::uint32_t RgbToRgb565(std::uint32_t rgb) {
  // Each channel keeps its top 5, 6 or 5 bits: 0xFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
  return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
}

std::uint32_t Rgb565ToRgb(std::uint32_t pixel) {
  // The bits lost in packing come back as zero, so white 0xFFFF returns as 0xF8FCF8.
  return ((pixel & 0x001F) << 3) | ((pixel & 0x07E0) << 5) | ((pixel & 0xF800) << 8);
}

GraphicsDevice::GraphicsDevice() {
  std::memset(baseFolder, 0, sizeof baseFolder);
  clipMinX = -kFixedOne;
  clipMaxX = kFixedOne;
  clipMinY = -kFixedOne;
  clipMaxY = kFixedOne;
  clipMinZ = 0;
  clipMaxZ = kFixedOne;
  std::memset(clipIndices, 0, sizeof clipIndices);
  currentStream = &streamRecord;
  for (Texture*& t : textureStages) t = nullptr;
  std::memset(renderStates, 0, sizeof renderStates);
  currentRenderState = renderStates[0];
  std::memset(matrices, 0, sizeof matrices);
  std::memset(&temp, 0, sizeof temp);
  defaultTransformed = static_cast<TransformedVertex*>(
      std::calloc(kDefaultTransformedCount, sizeof(TransformedVertex)));
  // A failed allocation is recorded as capacity 0.
  defaultTransformedCapacity = defaultTransformed ? kDefaultTransformedCount : 0;
  SetIdentityMatrix(&identityMatrix);
}

GraphicsDevice::~GraphicsDevice() {
  std::free(defaultTransformed);
  defaultTransformed = nullptr;
  transformedVertices = nullptr;
  FreeVertexBuffers();
  // Fonts are deleted whatever their reference counts, so pointers handed out by GetFont end with
  // the device.
  for (int i = fontCount - 1; i >= 0; --i) delete fonts[i];
  std::free(fonts);
  fonts = nullptr;
  fontCount = 0;
  for (int i = imageCount - 1; i >= 0; --i) {
    // A virtual call made from a destructor reaches this class's own version, not a derived one.
    OnImageRemoved(images[i]);
    delete images[i];
  }
  std::free(images);
  images = nullptr;
  imageCount = 0;
  // The shared pointer is cleared only if it still refers to this device's manager, so one
  // published by another device survives.
  if (::archiveManager == archiveManager) ::archiveManager = nullptr;
  DeleteResourceArchives(archiveManager);
  archiveManager = nullptr;
}

int GraphicsDevice::Init(HWND windowHandle, std::uint16_t w, std::uint16_t h, std::uint16_t bpp,
                         HWND displayWindow) {
  window = windowHandle;
  width = w;
  height = h;
  bitsPerPixel = bpp;
  longSide = w;
  shortSide = h;
  halfWidth = w / 2;
  halfHeight = h / 2;
  // Halves are taken in whole pixels before the shift to 16.16: width 220 gives 110 << 16, and an
  // odd width loses its half pixel.
  halfWidthFixed = (w / 2) << 16;
  halfHeightFixed = (h / 2) << 16;
  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = w;
  viewport[3] = h;
  if (bpp == 16) bytesPerLine = w * 2;
  if (bpp == 32) bytesPerLine = w * 4;
  // An override can already read the geometry set above, but the archives do not exist yet. Its
  // result is not looked at.
  OpenDisplay(displayWindow);
  archiveManager = CreateResourceArchives(baseFolder);
  ::archiveManager = archiveManager;
  static const WCHAR kFont[] = u"Cornerstone10";
  static const WCHAR kFolder[] = u"UI";
  static const WCHAR kArchive[] = u"res.ark";
  // This must follow the archive setup, since the font is opened through archiveManager. Loaded
  // into an empty cache, it becomes fonts[0], the one DefaultFont returns.
  GetFont(kFont, kFolder, kArchive);
  return 0;
}

std::uint32_t GraphicsDevice::RgbToPixel(std::uint32_t rgb) const {
  if (bitsPerPixel == 16) return RgbToRgb565(rgb);
  if (bitsPerPixel == 32) return rgb;
  return 0;
}

std::uint32_t GraphicsDevice::PixelToRgb(std::uint32_t pixel) const {
  if (bitsPerPixel == 16) return Rgb565ToRgb(pixel);
  if (bitsPerPixel == 32) return pixel;
  return 0;
}

namespace {

// Folds only the letters A to Z. At most limit bytes of either name are read, so names that agree
// that far count as equal even without a terminator.
bool SameNameIgnoringCase(const char* a, const char* b, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  return true;
}

// When realloc fails, the old list and count stay as they were and the caller still owns the item.
template <typename T>
bool Append(T**& list, std::int32_t& count, T* item) {
  T** grown = static_cast<T**>(std::realloc(list, sizeof(T*) * (count + 1)));
  if (!grown) return false;
  list = grown;
  list[count++] = item;
  return true;
}

}  // namespace

MissingResourceHook missingResourceHook = nullptr;

Font* GraphicsDevice::GetFont(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
  Font* font = FindOrLoadFont(name, folder, archive);
  // A null name is also reported as a miss, so the hook must cope with one.
  if (!font && missingResourceHook) missingResourceHook("font", name, folder, archive);
  return font;
}

Font* GraphicsDevice::FindOrLoadFont(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
  if (!name) return nullptr;
  // Cache identity is the name inside the font, compared as 8-bit text.
  char narrow[256];
  std::size_t n = 0;
  for (; name[n] && n < sizeof narrow - 1; ++n) narrow[n] = static_cast<char>(name[n] & 0xFF);
  narrow[n] = 0;
  // Folder and archive play no part in the match: a cached font answers a request for the same
  // name from anywhere.
  for (int i = 0; i < fontCount; ++i) {
    if (SameNameIgnoringCase(fonts[i]->Name(), narrow, 132)) {
      fonts[i]->AddRef();
      return fonts[i];
    }
  }
  // At most 256 name characters, 4 for the extension and the terminator make 261.
  WCHAR file[262];
  std::size_t k = 0;
  for (; name[k] && k < 256; ++k) file[k] = name[k];
  for (const char* ext = ".fnt"; *ext; ++ext) file[k++] = static_cast<WCHAR>(*ext);
  file[k] = 0;
  Font* font = CreateFont();
  if (!font) return nullptr;
  ByteStream* stream = OpenResource(archiveManager, file, folder, archive);
  if (!stream) {
    delete font;
    return nullptr;
  }
  font->Load(stream);
  CloseResource(stream);
  if (!Append(fonts, fontCount, font)) {
    delete font;
    return nullptr;
  }
  // A fresh font gets the caller's reference here, just as a cache hit does above.
  font->AddRef();
  return font;
}

Font* GraphicsDevice::DefaultFont() {
  if (fontCount == 0) return nullptr;
  fonts[0]->AddRef();
  return fonts[0];
}

// Does nothing, so a font stays cached after its users are done with it.
void GraphicsDevice::ReleaseFont(Font*) {}

void GraphicsDevice::AddImageToCache(Texture* texture) {
  if (!texture) return;
  // The cache takes no reference of its own, and OnImageAdded runs only once the texture is in the
  // list.
  if (Append(images, imageCount, texture)) OnImageAdded(texture);
}

void GraphicsDevice::ReleaseImage(Texture* texture) {
  if (!texture || imageCount == 0) return;
  // Release has to leave the object alive at zero, because refCount is read next and the delete
  // happens below.
  texture->Release();
  if (texture->refCount > 0) return;
  for (int i = 0; i < imageCount; ++i) {
    if (images[i] != texture) continue;
    OnImageRemoved(texture);
    // Stages and currentTexture hold bare pointers, so they are cleared before the texture is
    // deleted.
    for (int j = 0; j < kTextureStages; ++j)
      if (textureStages[j] == texture) textureStages[j] = nullptr;
    if (currentTexture == texture) currentTexture = nullptr;
    delete texture;
    for (int j = i + 1; j < imageCount; ++j) images[j - 1] = images[j];
    --imageCount;
    return;
  }
}

void GraphicsDevice::ScreenRectToPixels(Rect* out, const Rect* rect) const {
  // 64-bit products so that any fraction converts without overflow.
  out->left = static_cast<std::int32_t>((static_cast<std::int64_t>(rect->left) * longSide) >> 16);
  // Results round down: on a long side of 220, 0x8000 (one half) gives 110. Each field is read
  // before its own is written, so out and rect may be the same object.
  out->right = static_cast<std::int32_t>((static_cast<std::int64_t>(rect->right) * longSide) >> 16);
  out->top = static_cast<std::int32_t>((static_cast<std::int64_t>(rect->top) * shortSide) >> 16);
  out->bottom = static_cast<std::int32_t>((static_cast<std::int64_t>(rect->bottom) * shortSide) >> 16);
}

// The base device's display and draw stubs.
void GraphicsDevice::OnImageRemoved(Texture*) {}
Font* GraphicsDevice::CreateFont() { return new Font; }
int GraphicsDevice::OpenDisplay(HWND) { return 0; }
int GraphicsDevice::CloseDisplay() { return 0; }
int GraphicsDevice::Clear() { return 0; }
int GraphicsDevice::BeginDraw() { return 0; }
int GraphicsDevice::EndDraw() { return 0; }
int GraphicsDevice::Present() { return 0; }
int GraphicsDevice::FillPattern(void*, const Rect*, std::uint32_t, int) { return 0; }
int GraphicsDevice::FillScreenRect(const Rect*, std::uint32_t, std::uint32_t) { return 0; }
int GraphicsDevice::FillRect(const Rect*, std::uint32_t, std::uint32_t) { return 0; }
int GraphicsDevice::FillTriangle(const std::int32_t*, std::int32_t, std::uint32_t) { return 0; }
int GraphicsDevice::BlitImage(Texture*, const Rect*, const Rect*, BYTE) { return 0; }
int GraphicsDevice::OnImageAdded(Texture*) { return 0; }
int GraphicsDevice::LoadRenderState(const void* block) {
  // The block must hold at least kRenderStateBytes bytes; it is copied, so the caller may reuse it
  // afterwards. A null block keeps the state already in slot 0 and just selects it.
  if (block) std::memcpy(renderStates[0], block, kRenderStateBytes);
  currentRenderState = renderStates[0];
  return 0;
}
int GraphicsDevice::SetTexture(std::int32_t stage, Texture* texture) {
  // No reference is added for the stage. A stage out of range is ignored and still returns 0; a
  // null texture empties the stage.
  if (stage >= 0 && stage < kTextureStages) textureStages[stage] = texture;
  return 0;
}
int GraphicsDevice::DrawIndexed(std::int32_t, std::int32_t, const Vertex*, std::int32_t, const void*,
                                std::int32_t, std::int32_t) {
  return 0;
}
void GraphicsDevice::ReservedDrawOp(const TransformedVertex* const*, std::int32_t) {}
