// Replays every fuzz seed of every asset kind through the fuzz targets' own entry, and loads
// every registered component type with each of its settings given a value of the wrong type:
// each is read or refused with a message, none crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "app/Platform.h"
#include "fuzz/AssetFuzzEntry.h"
#include "fuzz/SceneFuzzEntry.h"
#include "platform/core/Reflection.h"

using namespace fd;

namespace {

// Replays every file of every kind folder under root; returns the kinds seen.
std::set<std::string> Replay(const char* root) {
  std::set<std::string> kinds;
  for (const auto& dir : std::filesystem::directory_iterator(root)) {
    fuzz::AssetKind kind;
    if (!dir.is_directory() || !fuzz::AssetKindByName(dir.path().filename().string(), &kind)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      fuzz::LoadAssetBytes(kind, bytes.data(), bytes.size());
      kinds.insert(dir.path().filename().string());
    }
  }
  return kinds;
}

}  // namespace

TEST(AssetCorpus, EverySeedOfEveryKindIsReadOrRefusedWithoutCrashing) {
  EXPECT_EQ(Replay(FIVEDAYS_FUZZ_CORPUS).size(), 8u) << "a seed for every asset kind";
}

TEST(AssetCorpus, CommittedHostileAssetsAreRefusedWithoutCrashing) {
  EXPECT_EQ(Replay(FIVEDAYS_HOSTILE_ASSETS).size(), 5u);
}

TEST(AssetCorpus, EveryComponentTypeRefusesEveryWrongTypedSetting) {
  app::RegisterAllComponents();
  const Json wrong[] = {Json(nullptr), Json("x"), Json(1e300), Json::array({1, "a"}), Json::object({{"a", 1}}),
                        Json(-1), Json(true)};
  int types = 0;
  for (const std::string& name : Types().Names()) {
    const TypeInfo* info = Types().Find(name);
    if (!info || !info->create) continue;
    ++types;
    for (const FieldInfo& f : info->fields)
      for (const Json& v : wrong) {
        Json scene = {{"objects", Json::array({{{"id", "a"}, {"components", Json::array({{{"type", info->name}, {f.key, v}}})}}})}};
        std::string text = scene.dump();
        SCOPED_TRACE(text);
        fuzz::LoadSceneBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      }
  }
  EXPECT_GT(types, 50);
}
