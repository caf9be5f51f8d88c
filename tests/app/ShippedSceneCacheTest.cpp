// Every shipped scene read back from the scene cache is the tree its JSON gives, and the entry
// names each prefab the expansion read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/BakedCache.h"
#include "platform/core/FileReader.h"
#include "platform/core/SceneCache.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/GameWorld.h"
#include "tests/support/SameTree.h"

using namespace fd;

TEST(ShippedSceneCache, EveryShippedSceneReadsBackFromTheCacheAsTheTreeItsJsonGives) {
  auto world = test::MakeGameWorld();
  const SceneLoader& loader = world->engine().loader();
  const std::string root = loader.assetRoot();
  int scenes = 0;
  for (const auto& e : std::filesystem::directory_iterator(root + "/scenes")) {
    if (e.path().extension() != ".json") continue;
    const std::string rel = "scenes/" + e.path().filename().string();
    SCOPED_TRACE(rel);
    ++scenes;
    FileRead text = ReadFile(e.path().string(), FileKind::Scene, root, rel);
    ASSERT_TRUE(text) << text.Message();
    std::string error;
    auto fresh = loader.ParseText(text.bytes, rel, &error);
    ASSERT_TRUE(fresh) << error;

    ASSERT_TRUE(loader.Parse(rel, &error)) << error;  // made and stored
    std::string payload;
    ASSERT_TRUE(baked::Read("scene", loader.CacheKey(rel, text.bytes), payload));
    Json stored;
    std::vector<scenecache::Input> inputs;
    ASSERT_TRUE(scenecache::Decode(payload, stored, inputs, &error)) << error;
    EXPECT_TRUE(test::SameTree(stored, fresh->root));
    auto cached = loader.Parse(rel, &error);
    ASSERT_TRUE(cached) << error;
    EXPECT_TRUE(test::SameTree(cached->root, fresh->root));

    // Each prefab the file names is among the inputs, each input with its file's checksum.
    ForEachString(Json::parse(text.bytes), [&](const std::string& key, const std::string& value) {
      if (key != "prefab") return;
      EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [&](const auto& in) { return in.path == value; })) << value;
    });
    for (const scenecache::Input& in : inputs) {
      FileRead prefab = ReadFile(root + "/" + in.path, FileKind::Prefab, root, in.path);
      ASSERT_TRUE(prefab) << prefab.Message();
      EXPECT_EQ(baked::Checksum(prefab.bytes), in.checksum) << in.path;
    }
  }
  EXPECT_GE(scenes, 2);
}
