// Baked procedural textures: what the cache gives back is byte for byte what the generator
// makes (with its mip chain), whether made on one thread or many, and a damaged entry is
// reported once and made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/core/BakedCache.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/TaskPool.h"
#include "platform/render/ProceduralTextures.h"

using namespace fd;

namespace {

class BakedTextures : public testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::temp_directory_path() / ("fd-baked-textures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    paths::SetHome(home.string());
  }
  void TearDown() override {
    paths::SetHome("");
    std::filesystem::remove_all(home);
  }
  // The one entry baked so far.
  std::filesystem::path Entry() {
    for (auto& e : std::filesystem::directory_iterator(home / "cache" / "baked")) return e.path();
    return {};
  }
  std::filesystem::path home;
};

TEST_F(BakedTextures, EveryTextureReadsBackByteIdenticalToTheGenerator) {
  for (const std::string& name : ProceduralTextureNames()) {
    SCOPED_TRACE(name);
    auto made = MakeProceduralTexture(name, 64);
    auto first = BakedProceduralTexture(name, 64);  // made and baked
    auto second = BakedProceduralTexture(name, 64);  // read from the cache
    ASSERT_TRUE(made && first && second);
    EXPECT_EQ(first->rgba, made->rgba);
    EXPECT_EQ(second->rgba, made->rgba);
    EXPECT_EQ(second->width, made->width);
  }
  EXPECT_EQ(BakedProceduralTexture("marble", 64), nullptr);
}

void ExpectSameLevels(const TextureLevels& got, const TextureLevels& want) {
  ASSERT_EQ(got.levels.size(), want.levels.size());
  for (std::size_t i = 0; i < want.levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(got.levels[i].width, want.levels[i].width);
    EXPECT_EQ(got.levels[i].height, want.levels[i].height);
    EXPECT_EQ(got.levels[i].rgba, want.levels[i].rgba);
  }
}

TEST_F(BakedTextures, LevelsAreTheGeneratorsChainMadeOrCachedWhateverThePoolSize) {
  // 160 rows: bands of 64, 64 and 32, and a chain through an odd side (5 -> 2).
  for (int threads : {1, 4}) {
    TaskPool pool(threads);
    std::filesystem::remove_all(home / "cache");
    for (const std::string& name : ProceduralTextureNames()) {
      SCOPED_TRACE(name + ", " + std::to_string(threads) + " threads");
      const TextureLevels want = MipChain(*MakeProceduralTexture(name, 160));
      auto made = BakedProceduralLevels(name, 160, pool).get();
      auto cached = BakedProceduralLevels(name, 160, pool).get();
      ASSERT_TRUE(made && cached);
      ExpectSameLevels(*made, want);
      ExpectSameLevels(*cached, want);
      EXPECT_EQ(want.levels.back().width, 1);
    }
  }
  EXPECT_EQ(BakedProceduralLevels("marble", 64).get(), nullptr);
}

TEST(MipChain, EachPixelIsTheRoundedMeanOfTheBlockAbove) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::uint8_t> red;  // of level 0, row by row; the other channels copy it
    int nextW, nextH;
    std::vector<std::uint8_t> nextRed;
  };
  const Case cases[] = {
      {"2 x 2 rounds half up", 2, 2, {0, 1, 2, 3}, 1, 1, {2}},
      {"bright stays bright", 2, 2, {255, 255, 255, 254}, 1, 1, {255}},
      {"4 x 2 halves both ways", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},
      {"a side of 1 stays 1", 1, 4, {0, 100, 200, 255}, 1, 2, {50, 228}},
      {"an odd side drops its last column", 3, 2, {0, 0, 255, 4, 4, 255}, 1, 1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image2D img;
    img.width = c.w;
    img.height = c.h;
    for (std::uint8_t v : c.red) img.rgba.insert(img.rgba.end(), {v, v, v, 255});
    Image2D next = HalveImage(img);
    EXPECT_EQ(next.width, c.nextW);
    EXPECT_EQ(next.height, c.nextH);
    std::vector<std::uint8_t> want;
    for (std::uint8_t v : c.nextRed) want.insert(want.end(), {v, v, v, 255});
    EXPECT_EQ(next.rgba, want);
  }
}

TEST_F(BakedTextures, ADamagedEntryIsMadeAgainWithOneWarning) {
  const auto made = MakeProceduralTexture("wood", 64);
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    int warnings = 1;
  };
  const Damage cases[] = {
      {"a flipped payload byte", [](std::string& b) { b[b.size() / 2] ^= 0x40; }},
      {"cut short", [](std::string& b) { b.resize(b.size() - 100); }},
      {"a foreign header", [](std::string& b) { b[0] = 'X'; }},
      {"empty", [](std::string& b) { b.clear(); }},
      // An entry an older game wrote is stale, not damaged: made again without a word.
      {"the first format", [](std::string& b) { b[6] = '1'; }, 0},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::filesystem::remove_all(home / "cache");
    BakedProceduralTexture("wood", 64);
    std::filesystem::path entry = Entry();
    ASSERT_FALSE(entry.empty());
    std::string bytes;
    {
      std::ifstream in(entry, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    d.apply(bytes);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;

    int warnings = log::WarningCount();
    auto again = BakedProceduralTexture("wood", 64);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rgba, made->rgba);
    EXPECT_EQ(log::WarningCount(), warnings + d.warnings);
    // Made again and stored sound: the next read is quiet.
    EXPECT_EQ(BakedProceduralTexture("wood", 64)->rgba, made->rgba);
    EXPECT_EQ(log::WarningCount(), warnings + d.warnings);
  }
}

TEST_F(BakedTextures, AShippedEntryIsReadAndADamagedOneIsMadeAgainIntoTheCache) {
  const std::filesystem::path shipped = home / "shipped";
  const auto made = MakeProceduralTexture("tiles", 64);
  baked::SetDir(shipped.string());
  BakedProceduralTexture("tiles", 64);
  baked::SetDir("");
  baked::SetShippedDir(shipped.string());
  struct ResetShipped {
    ~ResetShipped() { baked::SetShippedDir(std::nullopt); }
  } reset;

  // Read from the shipped folder; nothing made, nothing written to the cache.
  int warnings = log::WarningCount();
  EXPECT_EQ(BakedProceduralTexture("tiles", 64)->rgba, made->rgba);
  EXPECT_FALSE(std::filesystem::exists(home / "cache" / "baked"));
  EXPECT_EQ(log::WarningCount(), warnings);

  // Damaged: one warning, made again into the cache, which is read first from then on.
  std::filesystem::path entry;
  for (auto& e : std::filesystem::directory_iterator(shipped)) entry = e.path();
  std::string bytes;
  {
    std::ifstream in(entry, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[bytes.size() / 2] ^= 0x40;
  std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(BakedProceduralTexture("tiles", 64)->rgba, made->rgba);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_TRUE(std::filesystem::exists(entry));
  EXPECT_EQ(BakedProceduralTexture("tiles", 64)->rgba, made->rgba);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
}

}  // namespace
