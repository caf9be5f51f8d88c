#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/ControllerAsset.h"
#include "platform/core/Paths.h"

namespace fd {
namespace {

// Every controller and clip the game ships loads without a complaint.
TEST(AnimationAssets, EveryShippedControllerAndClipLoads) {
  std::filesystem::path root = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets";
  paths::SetAssetDir(root.string());
  int controllers = 0;
  for (const auto& e : std::filesystem::directory_iterator(root / "animations")) {
    std::string file = e.path().filename().string();
    std::string asset = "animations/" + file;
    if (file.ends_with(".controller.json")) {
      ++controllers;
      EXPECT_NO_THROW(LoadControllerAsset(asset)) << asset;
    } else if (file.ends_with(".clip.json")) {
      EXPECT_NO_THROW(LoadAnimClip(asset)) << asset;
    }
  }
  EXPECT_GE(controllers, 4);
  paths::SetAssetDir("");
}

}  // namespace
}  // namespace fd
