/*
 * Checks generated textures and pictures read from an asset folder. Generated ones are compared in
 * memory: opposite edges must meet smoothly, and one name must give equal bytes on repeated calls.
 * The image tests write small files into a temporary folder that the fixture registers as the
 * asset folder, then load them by relative path, so they need no stored pictures. Refusals are
 * checked by the empty result and, for size and path, by the text of the error too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Paths.h"
#include "platform/render/ProceduralTextures.h"

using namespace fd;

namespace {

// Mean absolute difference between two columns (or rows) of a picture.
float ColumnGap(const Image2D& img, int a, int b, bool rows) {
  double sum = 0;
  // The loop runs to width for rows and columns alike, so the picture must be square. Alpha is
  // left out, and the result is on the 0 to 255 scale.
  for (int i = 0; i < img.width; ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      std::size_t pa = rows ? (static_cast<std::size_t>(a) * img.width + i) : (static_cast<std::size_t>(i) * img.width + a);
      std::size_t pb = rows ? (static_cast<std::size_t>(b) * img.width + i) : (static_cast<std::size_t>(i) * img.width + b);
      sum += std::abs(static_cast<int>(img.rgba[pa * 4 + ch]) - static_cast<int>(img.rgba[pb * 4 + ch]));
    }
  }
  return static_cast<float>(sum / (img.width * 3));
}

}  // namespace

TEST(ProceduralTextures, EveryTextureTilesWithoutASeam) {
  for (const char* name : {"wood", "wallpaper", "tiles", "plaster", "stains", "concrete", "fabric", "metal"}) {
    SCOPED_TRACE(name);
    auto img = MakeProceduralTexture(name, 128);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 128);
    ASSERT_EQ(img->rgba.size(), 128u * 128u * 4u);
    // Across the wrap (last to first) the picture changes no more than between inner neighbours.
    float inner = 0;
    // Takes the largest gap among 14 sampled pairs, from columns 1 and 2 up to 118 and 119. With a
    // largest gap of 4, the wrap may differ by up to 4 * 1.5 + 2 = 8.
    for (int x = 1; x < 127; x += 9) inner = std::max(inner, ColumnGap(*img, x, x + 1, false));
    EXPECT_LE(ColumnGap(*img, 127, 0, false), inner * 1.5f + 2.0f);
    float innerRows = 0;
    for (int y = 1; y < 127; y += 9) innerRows = std::max(innerRows, ColumnGap(*img, y, y + 1, true));
    EXPECT_LE(ColumnGap(*img, 127, 0, true), innerRows * 1.5f + 2.0f);
    // Not a flat colour.
    EXPECT_GT(inner + innerRows, 0.5f);
  }
}

TEST(ProceduralTextures, SameNameGivesTheSamePictureAndUnknownNamesNone) {
  auto a = MakeProceduralTexture("wood", 64), b = MakeProceduralTexture("wood", 64);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rgba, b->rgba);
  EXPECT_FALSE(MakeProceduralTexture("marble"));
  EXPECT_FALSE(IsProceduralTexture("marble"));
  EXPECT_TRUE(IsProceduralTexture("stains"));
}

// The process id in the folder name keeps test processes running at once apart. TearDown drops the
// asset folder path before deleting the directory it pointed to.
class ImageAsset : public testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fivedays-image-test-" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir / "textures");
    paths::SetAssetDir(dir.string());
  }
  void TearDown() override {
    paths::SetAssetDir("");
    std::filesystem::remove_all(dir);
  }
};

TEST_F(ImageAsset, ReadsAPngAndRefusesHugeOrMissingOnes) {
  std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(stbi_write_png((dir / "textures/two.png").c_str(), 2, 1, 4, px.data(), 8));
  std::string error;
  auto img = GetTextureImage("textures/two.png", &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->rgba, px);

  // The header's size is checked before the pixels are decoded.
  std::vector<std::uint8_t> wide(5000 * 4, 128);
  ASSERT_TRUE(stbi_write_png((dir / "textures/wide.png").c_str(), 5000, 1, 4, wide.data(), 5000 * 4));
  EXPECT_FALSE(LoadImageAsset("textures/wide.png", &error));
  EXPECT_NE(error.find("4096"), std::string::npos) << error;

  std::ofstream(dir / "textures/junk.png") << "not a picture";
  EXPECT_FALSE(LoadImageAsset("textures/junk.png", &error));
  EXPECT_FALSE(LoadImageAsset("textures/none.png", &error));
  EXPECT_FALSE(LoadImageAsset("../secret.png", &error));
  // A missing file is refused as well, so the message is what shows that the path itself was the
  // reason.
  EXPECT_NE(error.find("leaves the asset folder"), std::string::npos) << error;
}

TEST_F(ImageAsset, ReadsWithItsMipChainOrSaysWhyNot) {
  std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(stbi_write_png((dir / "textures/two.png").c_str(), 2, 1, 4, px.data(), 8));
  TextureRead read = ReadTextureLevels("textures/two.png").get();
  ASSERT_TRUE(read.levels) << read.error;
  // A 2 x 1 picture halves to 1 x 1 and stops there, hence two levels.
  ASSERT_EQ(read.levels->levels.size(), 2u);
  EXPECT_EQ(read.levels->levels[0].rgba, px);
  EXPECT_EQ(read.levels->levels[1].width, 1);
  // Red and green each average to (255 + 0) / 2 = 127.5, rounded up to 128; alpha stays 255.
  EXPECT_EQ(read.levels->levels[1].rgba, (std::vector<std::uint8_t>{128, 128, 0, 255}));

  read = ReadTextureLevels("textures/none.png").get();
  EXPECT_FALSE(read.levels);
  EXPECT_FALSE(read.error.empty());
}
