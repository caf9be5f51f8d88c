// Baked procedural textures: what the cache gives back is byte for byte what the generator
// makes, and a damaged entry is reported once and made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/core/BakedCache.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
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

}  // namespace
