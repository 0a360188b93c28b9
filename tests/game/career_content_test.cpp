// The generated pictures the career screens open, found under their names in
// both copies of res.ark with the sizes the screens lay out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "game/roster.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace {

// Each test gets its own device reading from the content folder, with the personal folder under
// the system's temporary path. The host folders must be set before ProgramFolder is read for
// baseFolder, and the device is destroyed before they are cleared.
struct CareerContent : testing::Test {
  std::unique_ptr<GraphicsDevice> device;
  void SetUp() override {
    SetHostFolders(FELTMOOR_CONTENT_DIR, (std::filesystem::temp_directory_path() / "feltmoor-career-home").string());
    device = std::make_unique<GraphicsDevice>();
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
  }
  void TearDown() override {
    device.reset();
    SetHostFolders("", "");
  }
  // The picture's size as loaded upright, or {0, 0} when it is missing.
  std::pair<int, int> Size(const std::string& name, const WCHAR* folder) {
    WCHAR wide[128];
    WidenString(wide, 128, name.c_str());
    Texture* t = device->GetImage(wide, folder, u"res.ark", 6, 0);
    if (t == nullptr) return {0, 0};
    // The size is copied out first, because the texture must not be used after it has been
    // released.
    std::pair<int, int> size{t->width, t->height};
    device->ReleaseImage(t);
    return size;
  }
};

TEST_F(CareerContent, EveryCareerPictureIsInBothArchivesWithItsSize) {
  struct Want {
    std::string name;
    int w, h;
  };
  // With six halls, six small numbered pictures and roster rows 0 to 116 this makes 3 + 6 + 6 +
  // 117 = 132 pictures, each looked up twice.
  std::vector<Want> wants = {{"CareerMap.tga", 220, 176}, {"LockedRoom.tga", 16, 16}, {"Glow.tga", 24, 24}};
  for (const char* hall : {"Garage", "HawgPen", "PitStop", "DeepPockets", "HardTimes", "BeachHouse"})
    wants.push_back({std::string("Select") + hall + ".tga", 96, 64});
  for (int i = 1; i <= 6; ++i) wants.push_back({std::to_string(i) + "_small.tga", 16, 16});
  for (int row = 0; row <= 116; ++row) wants.push_back({std::string(rosterTable[row].nickname) + ".tga", 48, 64});
  // A control: a name in neither archive gives {0, 0}, so a missing picture fails the size
  // comparison below.
  EXPECT_EQ(Size("NoSuchPicture.tga", u""), std::make_pair(0, 0));
  for (const Want& w : wants) {
    for (const WCHAR* folder : {u"", u"UI"}) {
      std::pair<int, int> size = Size(w.name, folder);
      EXPECT_EQ(size, std::make_pair(w.w, w.h)) << w.name << (folder[0] ? " in UI" : "");
    }
  }
}

}  // namespace
