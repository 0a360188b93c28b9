// The device's image and font caches over real files: loose files in the
// program folder and members of an archive, through the archive manager.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "engine/io/archive_writer.h"
#include "platform/files.h"
#include "tests/engine/images/font_fixture.h"
#include "tests/platform/host_folders.h"
#include "tools/content/tga_writer.h"

namespace {

std::vector<std::uint8_t> SmallTga(std::uint32_t colour) {
  std::vector<std::uint32_t> px(4 * 2, colour);
  return WriteTga(px.data(), 4, 2, 32, false);
}

// A base device started as the game starts one, over the scratch program folder.
struct CacheTest : testing::Test {
  ScratchFolders folders;
  std::unique_ptr<GraphicsDevice> device;

  void Start() {
    device = std::make_unique<GraphicsDevice>();
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
  }
};

}  // namespace

TEST_F(CacheTest, FontsAreFoundByTheNameInTheirHeaderAndNeverReleased) {
  folders.PutData("UI/Cornerstone10.fnt", WriteFnt(TestFontStrip("Cornerstone10")));
  folders.PutData("Small Fonts7.fnt", WriteFnt(TestFontStrip("SMALL FONTS7")));
  folders.PutData("Alias.fnt", WriteFnt(TestFontStrip("Something Else")));
  Start();
  // Init loaded the default font into the first place.
  ASSERT_EQ(device->fontCount, 1);
  Font* def = device->DefaultFont();
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->Name(), "Cornerstone10");
  // Asked for in lower case from another folder, it is still the cached one.
  EXPECT_EQ(device->GetFont(u"cornerstone10", u"", u"res.ark"), def);

  Font* a = device->GetFont(u"Small Fonts7", u"", u"res.ark");
  Font* b = device->GetFont(u"small fonts7", u"UI", u"res.ark");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(device->fontCount, 2);
  device->ReleaseFont(a);
  device->ReleaseFont(a);
  device->ReleaseFont(a);
  EXPECT_EQ(device->fontCount, 2) << "fonts stay until the device goes";
  EXPECT_EQ(a->refCount, 2);

  // A file whose header names another font is loaded again on every request.
  Font* x = device->GetFont(u"Alias", u"", u"");
  Font* y = device->GetFont(u"Alias", u"", u"");
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x, y);
  EXPECT_EQ(device->GetFont(u"Something Else", u"", u""), x) << "found by its header name";
  EXPECT_EQ(device->fontCount, 4);

  // A font that cannot be opened: NULL, nothing cached.
  EXPECT_EQ(device->GetFont(u"Missing", u"", u"res.ark"), nullptr);
  EXPECT_EQ(device->fontCount, 4);
}

TEST_F(CacheTest, NoDefaultFontWhenNoneWasFound) {
  Start();
  EXPECT_EQ(device->fontCount, 0);
  EXPECT_EQ(device->DefaultFont(), nullptr);
}

TEST_F(CacheTest, ImagesAreSharedByNameFolderAndArchive) {
  std::vector<BYTE> ark;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"Ball.tga", SmallTga(0xFF00FF00u)}, {"Other.tga", SmallTga(0xFFFF0000u)}}, &ark, &error))
      << error;
  folders.PutData("res.ark", ark);
  folders.PutData("UI/Ball.tga", SmallTga(0xFF0000FFu));  // a loose copy in UI
  Start();
  Texture* a = device->GetImage(u"Ball.tga", u"", u"res.ark", 7, 0);
  Texture* b = device->GetImage(u"Ball.tga", u"", u"res.ark", 7, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(reinterpret_cast<std::uint16_t*>(a->pixels)[0], 0x07E0) << "the member of the archive";
  EXPECT_EQ(std::u16string(a->name), u"Ball.tga");
  EXPECT_EQ(std::u16string(a->archive), u"res.ark");
  // Another folder or archive, or another letter case, is another picture.
  Texture* c = device->GetImage(u"Ball.tga", u"UI", u"res.ark", 7, 0);
  Texture* d = device->GetImage(u"ball.tga", u"", u"res.ark", 7, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(d, a);
  EXPECT_EQ(reinterpret_cast<std::uint16_t*>(c->pixels)[0], 0x001F) << "the loose file in UI";
  EXPECT_EQ(device->imageCount, 3);
  // Format and orientation play no part: the first load is handed out.
  Texture* e = device->GetImage(u"Ball.tga", u"", u"res.ark", 6, 1);
  EXPECT_EQ(e, a);
  EXPECT_EQ(e->format, kFormatKeyed565);

  // Released by count: deleted at 0 and the cache closes up.
  Texture* other = device->GetImage(u"Other.tga", u"", u"res.ark", 7, 0);
  ASSERT_EQ(device->imageCount, 4);
  device->ReleaseImage(a);
  device->ReleaseImage(a);
  EXPECT_EQ(device->imageCount, 4) << "one reference left";
  device->ReleaseImage(a);
  ASSERT_EQ(device->imageCount, 3);
  EXPECT_EQ(device->images[0], c);
  EXPECT_EQ(device->images[1], d);
  EXPECT_EQ(device->images[2], other);
  device->ReleaseImage(nullptr);
  // Asked for again, it is loaded afresh.
  Texture* again = device->GetImage(u"Ball.tga", u"", u"res.ark", 7, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->refCount, 1);
  EXPECT_EQ(device->imageCount, 4);
}

TEST_F(CacheTest, APictureThatDoesNotDecodeIsCachedAnyway) {
  folders.PutData("Broken.tga", std::string("\x00\x00\x02 short", 9));
  Start();
  Texture* t = device->GetImage(u"Broken.tga", u"", u"", 7, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->HasPixels());
  EXPECT_EQ(device->imageCount, 1);
  EXPECT_EQ(device->GetImage(u"Broken.tga", u"", u"", 7, 1), t);
  // One that cannot be opened is not.
  EXPECT_EQ(device->GetImage(u"Nowhere.tga", u"", u"res.ark", 7, 1), nullptr);
  EXPECT_EQ(device->imageCount, 1);
}
