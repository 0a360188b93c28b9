// The device's image cache: pictures shared by (name, folder, archive).
#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/resource_link.h"
#include "engine/graphics/texture.h"

namespace {

bool SameString(const WCHAR* a, const WCHAR* b) {
  for (int i = 0; i < 256; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// Copies at most 255 characters and a terminator into a 256-character field.
void CopyField(WCHAR* field, const WCHAR* text) {
  int i = 0;
  for (; text && text[i] && i < 255; ++i) field[i] = text[i];
  field[i] = 0;
}

}  // namespace

Texture* GraphicsDevice::GetImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format,
                                  BYTE orient) {
  Texture* texture = FindOrLoadImage(name, folder, archive, format, orient);
  if (!texture && missingResourceHook) missingResourceHook("image", name, folder, archive);
  return texture;
}

Texture* GraphicsDevice::FindOrLoadImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format,
                                         BYTE orient) {
  static const WCHAR kEmpty[] = u"";
  if (name == nullptr) return nullptr;
  if (folder == nullptr) folder = kEmpty;
  if (archive == nullptr) archive = kEmpty;
  WCHAR key[3][256];
  CopyField(key[0], name);
  CopyField(key[1], folder);
  CopyField(key[2], archive);
  // The match leaves format and orientation out: the first load is shared.
  for (int i = 0; i < imageCount; ++i) {
    Texture* t = images[i];
    if (SameString(t->name, key[0]) && SameString(t->folder, key[1]) && SameString(t->archive, key[2])) {
      t->AddRef();
      return t;
    }
  }
  Texture* texture = new Texture;
  ByteStream* stream = OpenResource(archiveManager, name, folder, archive);
  if (stream == nullptr) {
    delete texture;
    return nullptr;
  }
  // A picture that does not decode is cached all the same, holding no pixels.
  texture->Load(stream, format);
  if (orient) texture->RotateQuarter(rotated);
  std::memcpy(texture->name, key[0], sizeof key[0]);
  std::memcpy(texture->folder, key[1], sizeof key[1]);
  std::memcpy(texture->archive, key[2], sizeof key[2]);
  CloseResource(stream);
  const std::int32_t before = imageCount;
  AddImageToCache(texture);
  if (imageCount == before) {  // the cache could not grow
    delete texture;
    return nullptr;
  }
  texture->AddRef();
  return texture;
}
