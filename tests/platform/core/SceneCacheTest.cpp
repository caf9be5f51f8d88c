// The expanded scene kept in the baked cache: its binary form gives back the very tree, a load
// uses it only while the scene, its prefabs and the types are unchanged, and a damaged entry is
// refused with one warning while the JSON is read instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "platform/core/BakedCache.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneCache.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/SameTree.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

using test::SameTree;

// Gives the prefab a component with a setting to carry. SetUp registers it before the first parse,
// because a scene naming an unknown component type is refused.
class Lamp : public Component {
 public:
  float power = 1;
  static void Describe(TypeBuilder<Lamp>& t) { t.Field("power", &Lamp::power); }
};

// Has no settings, so registering it is the whole change: a new type alone must put a stored tree
// out of use, even one that does not mention it.
class Bulb : public Component {
 public:
  static void Describe(TypeBuilder<Bulb>&) {}
};

// Each test starts from one prefab and one scene that uses it twice. The loader is declared after
// the registry it is built with, so it is destroyed first.
class SceneCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    types.Register<Lamp>("Lamp");
    root = world.home() / "assets";
    std::filesystem::create_directories(root / "prefabs");
    std::filesystem::create_directories(root / "scenes");
    // The loader is made once per test, so a type registered later through the same registry has
    // to be noticed by this loader.
    loader = std::make_unique<SceneLoader>(types, root.string());
    Write("prefabs/Lamp.json", R"({"object": {"name": "Lamp", "components": [{"type": "Lamp", "power": 2}],
        "children": [{"id": "shade", "name": "Shade"}]}})");
    // Object a only moves the prefab and b renames its child, so the expanded tree holds two
    // different copies that the scene's own text does not spell out.
    Write("scenes/Room.json", R"({"name": "Room", "objects": [
        {"id": "a", "prefab": "prefabs/Lamp.json", "position": [1, 0, -2.5]},
        {"id": "b", "prefab": "prefabs/Lamp.json", "overrides": {"shade": {"name": "Glass"}}}]})");
  }
  void Write(const std::string& rel, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load reads it.
    std::ofstream(root / rel, std::ios::binary | std::ios::trunc) << text;
  }
  // Binary mode keeps the bytes as written, since they go into the cache key. A file that cannot
  // be opened gives an empty string.
  std::string Read(const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The key is worked out from the scene's text at the moment of the call, so after an edit this
  // may name a different entry than before.
  std::filesystem::path Entry() { return baked::PathOf("scene", loader->CacheKey("scenes/Room.json", Read("scenes/Room.json"))); }
  // The tree the JSON gives, never cached.
  Json Fresh() {
    std::string error;
    auto doc = loader->ParseText(Read("scenes/Room.json"), "scenes/Room.json", &error);
    EXPECT_TRUE(doc) << error;
    return doc ? doc->root : Json();
  }
  // Takes the path that may use the cache, unlike Fresh. A failed parse is reported and gives a
  // null tree, so the caller's comparison fails too instead of crashing.
  Json Load() {
    std::string error;
    auto doc = loader->Parse("scenes/Room.json", &error);
    EXPECT_TRUE(doc) << error;
    return doc ? doc->root : Json();
  }
  // Puts a tree of its own into the entry, so a load that reads the cache shows it.
  void PlantMarker() {
    std::string payload;
    // Needs an entry for the present scene text, so a Load must come first. A failed ASSERT leaves
    // only this helper; the test goes on.
    ASSERT_TRUE(baked::Read("scene", loader->CacheKey("scenes/Room.json", Read("scenes/Room.json")), payload));
    Json tree;
    std::vector<scenecache::Input> inputs;
    ASSERT_TRUE(scenecache::Decode(payload, tree, inputs, nullptr));
    tree["name"] = "from the cache";
    // The inputs go back unchanged under the same key, so the entry stays as valid as it was and
    // only the name tells it from the JSON's tree.
    baked::Write("scene", loader->CacheKey("scenes/Room.json", Read("scenes/Room.json")), scenecache::Encode(tree, inputs));
  }

  test::TestWorld world;
  TypeRegistry types;
  std::filesystem::path root;
  std::unique_ptr<SceneLoader> loader;
};

}  // namespace

TEST(SceneCacheForm, EveryKindReadsBackExactlyAndEveryCutIsRefused) {
  // Covers the ends of the signed and unsigned 64-bit ranges, a negative zero, a whole number
  // written as a float, an empty key, empty containers and a string with a zero character inside.
  Json tree = Json::parse(R"({"b": [true, false, null], "a": {"": "", "z": [[], {}]},
      "n": [0, 1, -1, 127, 128, -9223372036854775808, 18446744073709551615, 9223372036854775807],
      "f": [0.5, -0.0, 1e-300, 1.7976931348623157e308, 3.0, -2.25], "s": ["\u0000x", "ünïcode", "a\"b"]})");
  // The second number has all 64 bits set, so a form that stored it narrower would not give it
  // back.
  const std::vector<scenecache::Input> inputs = {{"prefabs/A.json", 1}, {"prefabs/b/B.json", ~0ull}};
  const std::string bytes = scenecache::Encode(tree, inputs);

  Json back;
  std::vector<scenecache::Input> backInputs;
  ASSERT_TRUE(scenecache::Decode(bytes, back, backInputs, nullptr));
  EXPECT_TRUE(SameTree(back, tree)) << back.dump();
  EXPECT_EQ(backInputs, inputs);
  // Negative zero equals zero in a plain comparison, so its sign bit is checked by itself.
  EXPECT_TRUE(std::signbit(back["f"][1].get<double>()));
  EXPECT_TRUE(back["n"][1].is_number_unsigned());
  EXPECT_TRUE(back["n"][2].is_number_integer());

  // Tries each proper prefix, from no bytes up to all but the last, so a cut at any boundary
  // between values is covered as well as one inside a value.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    Json t;
    std::vector<scenecache::Input> in;
    EXPECT_FALSE(scenecache::Decode(std::string_view(bytes).substr(0, n), t, in, nullptr)) << n;
  }
  // Adding a char appends one real zero byte, where the literal "\0" would append nothing.
  // Leftover bytes are refused, so the length must match exactly.
  std::string longer = bytes + '\0';
  EXPECT_FALSE(scenecache::Decode(longer, back, backInputs, nullptr));
}

TEST_F(SceneCacheTest, AnUnchangedSceneIsReadFromTheCacheAndAnyChangedInputMakesItAfresh) {
  const Json fresh = Fresh();
  // Nothing is stored yet, so this load reads the JSON and leaves the entry that the next lines
  // look for and mark.
  EXPECT_TRUE(SameTree(Load(), fresh));
  ASSERT_TRUE(std::filesystem::exists(Entry()));
  PlantMarker();
  EXPECT_EQ(Load()["name"], "from the cache");

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes build on each other. The edited prefab keeps the child shade, which object b still
  // overrides; that edit touches neither argument of CacheKey, while the scene edit changes the
  // text passed to it.
  const Change changes[] = {
      {"a prefab edited", [&] { Write("prefabs/Lamp.json", R"({"object": {"name": "Lamp2", "children": [{"id": "shade"}]}})"); }},
      {"the scene edited", [&] { Write("scenes/Room.json", R"({"name": "Room", "objects": [{"prefab": "prefabs/Lamp.json"}]})"); }},
      {"a type added", [&] { types.Register<Bulb>("Bulb"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Load();
    // With the marker in place, a load that wrongly kept the old entry would return the name "from
    // the cache" and differ from Fresh.
    PlantMarker();
    c.apply();
    int warnings = log::WarningCount();
    const Json now = Load();
    EXPECT_TRUE(SameTree(now, Fresh())) << now.dump();
    // An outdated entry is ordinary, not damaged, so replacing it must add no warning.
    EXPECT_EQ(log::WarningCount(), warnings);
    // The fresh tree is stored: the next load is the cache's again.
    PlantMarker();
    EXPECT_EQ(Load()["name"], "from the cache");
  }

  // A prefab gone: the JSON's own refusal, not the cached tree.
  Load();
  // The scene's text is unchanged and its entry was just stored, so only the check of the prefab
  // can stop the cached tree from being returned.
  std::filesystem::remove(root / "prefabs/Lamp.json");
  std::string error, fromText;
  EXPECT_FALSE(loader->Parse("scenes/Room.json", &error));
  EXPECT_FALSE(loader->ParseText(Read("scenes/Room.json"), "scenes/Room.json", &fromText));
  EXPECT_EQ(error, fromText);
  EXPECT_NE(error.find("cannot read 'prefabs/Lamp.json'"), std::string::npos) << error;
}

TEST_F(SceneCacheTest, ADamagedEntryIsRefusedWithOneWarningAndTheJsonRead) {
  const Json fresh = Fresh();
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  // Each case damages the stored file itself, header and all: one bit turned in the middle byte,
  // the last seven bytes gone, or no bytes left.
  const Damage cases[] = {
      {"a flipped byte", [](std::string& b) { b[b.size() / 2] ^= 0x40; }},
      {"cut short", [](std::string& b) { b.resize(b.size() - 7); }},
      {"empty", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // Clears what the previous case left, so the Load below stores a new, undamaged entry to
    // spoil.
    std::filesystem::remove_all(world.home() / "cache");
    Load();
    std::string bytes;
    {
      std::ifstream in(Entry(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    d.apply(bytes);
    std::ofstream(Entry(), std::ios::binary | std::ios::trunc) << bytes;
    int warnings = log::WarningCount();
    EXPECT_TRUE(SameTree(Load(), fresh));
    EXPECT_EQ(log::WarningCount(), warnings + 1);
    // Made again: the next load is quiet and the cache's.
    PlantMarker();
    EXPECT_EQ(Load()["name"], "from the cache");
    EXPECT_EQ(log::WarningCount(), warnings + 1);
  }

  // Sound as an entry but not a tree (its checksum matches): refused the same way.
  const std::uint64_t key = loader->CacheKey("scenes/Room.json", Read("scenes/Room.json"));
  // The lengths are given because a payload may hold a zero byte: without its 11 the second string
  // would end after its first 8 bytes.
  for (std::string payload : {std::string("FDSCENE\n\x01\x02", 10), std::string("FDSCENE\n\x00\x08\x09", 11),
                              std::string("not a scene at all")}) {
    baked::Write("scene", key, payload);
    int warnings = log::WarningCount();
    EXPECT_TRUE(SameTree(Load(), fresh));
    EXPECT_EQ(log::WarningCount(), warnings + 1);
    PlantMarker();
    EXPECT_EQ(Load()["name"], "from the cache");
  }
}

TEST_F(SceneCacheTest, EveryParsedSceneNamesEachDistinctStringOfItsTreeOnce) {
  // Strings under an object's key, in a list under the list's key, at several depths, repeated.
  Write("scenes/Room.json", R"({"name": "Room", "settings": {"words": ["one", "two", ["three", "one"]], "layers": {"11": "Player"}},
      "objects": [{"id": "a", "prefab": "prefabs/Lamp.json", "tag": "Lit"}, {"id": "b", "name": "Bare", "tag": "Lit"}]})");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Keeps pairs in order of first appearance, as the lists are compared in order. The pair tag and
  // Lit occurs on two objects but is kept once.
  auto distinct = [](const Json& tree) {
    Pairs out;
    ForEachString(tree, [&](const std::string& k, const std::string& v) {
      if (std::find(out.begin(), out.end(), std::pair(k, v)) == out.end()) out.emplace_back(k, v);
    });
    return out;
  };
  // Does not remove repeats, so a pair named twice by SceneStrings shows up as a mismatch.
  auto listed = [](const SceneStrings& names) {
    Pairs out;
    ForEachString(names, [&](const std::string& k, const std::string& v) { out.emplace_back(k, v); });
    return out;
  };
  std::string error;
  std::vector<Pairs> offered;
  // Adds one list per call, so the size of offered is also the number of calls.
  auto named = [&](const SceneStrings& names) { offered.push_back(listed(names)); };
  struct Case {
    const char* what;
    bool offers;  // whether named hears of it
    std::function<std::optional<SceneDocument>()> parse;
  };
  // The order matters: the first case stores the entry that PlantMarker needs in the second.
  const Case cases[] = {
      {"the JSON, stored", true, [&] { return loader->Parse("scenes/Room.json", &error, named); }},
      {"the cache", true, [&] {
         PlantMarker();
         auto doc = loader->Parse("scenes/Room.json", &error, named);
         EXPECT_EQ(doc->root["name"], "from the cache");
         return doc;
       }},
      {"text, never cached", false, [&] { return loader->ParseText(Read("scenes/Room.json"), "scenes/Room.json", &error); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    offered.clear();
    std::optional<SceneDocument> doc = c.parse();
    ASSERT_TRUE(doc) << error;
    EXPECT_TRUE(doc->strings.listed());
    // Taken from the returned tree, so the marker's changed name is expected in the cached case.
    const Pairs want = distinct(doc->root);
    EXPECT_EQ(listed(doc->strings), want);
    // Guards the expectation itself: "three" sits in a list inside the list, and still belongs to
    // the key words.
    EXPECT_NE(std::find(want.begin(), want.end(), std::pair<std::string, std::string>("words", "three")), want.end());
    if (c.offers) {
      ASSERT_EQ(offered.size(), 1u);
      EXPECT_EQ(offered[0], want);
    }
    // A copy names the same.
    SceneDocument copy = *doc;
    EXPECT_EQ(listed(copy.strings), want);
  }
  // A scene that cannot be read names nothing.
  offered.clear();
  // The broken text replaces a scene that parsed well, so neither its old entry nor its old names
  // may be offered.
  Write("scenes/Room.json", "{");
  EXPECT_FALSE(loader->Parse("scenes/Room.json", &error, named));
  EXPECT_TRUE(offered.empty());
}
