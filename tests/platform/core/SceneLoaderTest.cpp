/*
 * Feeds scene JSON to the loader and checks the objects that come out, or the message when it is
 * refused. Text is first parsed into a document, with prefabs expanded, and then built into a
 * scene where ids become handles and events become calls. A small component records what reaches
 * it, so settings, references and operations can be read back after the build. The refusal tests
 * run both stages, since a problem may be found in either, and the last one checks that a failed
 * load leaves the open scene in place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/SceneLoader.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

// Has one field for each kind of setting the tests use: number, flag, vector, object reference,
// list of references, event and asset path.
class Door : public Component {
 public:
  float speed = 1.5f;
  bool isLocked = false;
  Vec3 axis{0, 1, 0};
  Handle<SceneObject> leaf;
  std::vector<Handle<SceneObject>> points;
  SceneEvent onOpen;
  AssetPath clip;
  // This counter and lockedArg are not described to the registry, so a scene cannot set them; they
  // change only when an operation runs.
  int opened = 0;
  bool lockedArg = false;
  // The strings are the names the JSON must use: fields as keys of the component, operations as
  // the op of an event. A misspelt one such as "sped" is refused.
  static void Describe(TypeBuilder<Door>& t) {
    t.Field("speed", &Door::speed);
    t.Field("isLocked", &Door::isLocked);
    t.Field("axis", &Door::axis);
    t.Field("leaf", &Door::leaf);
    t.Field("points", &Door::points);
    t.Field("onOpen", &Door::onOpen);
    t.Field("clip", &Door::clip);
    t.Op("Open", &Door::Open);
    t.Op("LockOrDeslock", &Door::LockOrDeslock);
  }
  void Open() { ++opened; }
  // Takes a bool, so an event naming it must pass one: true is accepted and 3 is refused.
  void LockOrDeslock(bool v) { lockedArg = v; }
};

class SceneLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    Types().Register<Door>("Door");
    root = world.home() / "assets";
    std::filesystem::create_directories(root / "prefabs");
    loader = std::make_unique<SceneLoader>(Types(), root.string());
  }
  // Creates no folders, so a path must lie directly in the asset folder or in prefabs, which SetUp
  // makes.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  // Returns the message of whichever stage refused the text, or an empty string if both accepted
  // it. An empty result fails the callers' searches, so a bad file that slips through is noticed.
  std::string Refusal(const std::string& text) {
    std::string error;
    auto doc = loader->ParseText(text, "bad.json", &error);
    if (doc) {
      auto scene = world.engine().NewScene();
      if (loader->Build(*doc, *scene, &error)) return "";
    }
    return error;
  }
  test::TestWorld world;
  std::filesystem::path root;
  std::unique_ptr<SceneLoader> loader;
};

}  // namespace

TEST_F(SceneLoaderTest, ReadsSettingsReferencesAndEvents) {
  std::string error;
  ASSERT_TRUE(world.LoadText(R"({"name": "Fixture", "objects": [
      {"id": "door", "name": "Door", "tag": "Gaveta", "layer": "Interactive", "position": [1, 2, 3],
       "rotation": [0, 90, 0],
       "components": [{"type": "Door", "speed": 3, "leaf": "leaf", "points": ["door", "leaf"],
                       "onOpen": [{"target": "other", "component": "Door", "op": "LockOrDeslock", "arg": true},
                                  {"target": "other", "component": "Door", "op": "Open"}]}],
       "children": [{"id": "leaf", "name": "Leaf", "active": false}]},
      {"id": "other", "components": [{"type": "Door", "enabled": false}]}]})",
                             &error))
      << error;
  Scene& s = world.scene();
  SceneObject* door = s.Find("Door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->tag, "Gaveta");
  // The file gives the layer by name, and the object holds its number, 9 for Interactive.
  EXPECT_EQ(door->layer(), 9);
  // A turn of 90 degrees about y takes forward to the right. The small tolerance allows for
  // rounding in the rotation.
  EXPECT_NEAR(Distance(door->forward(), Vec3::Right()), 0, 1e-4f);
  Door* d = door->GetComponent<Door>();
  EXPECT_EQ(d->speed, 3.0f);
  EXPECT_EQ(d->isLocked, false) << "unset settings keep the code's default";
  // The component names leaf before the child with that id appears in the file, so references must
  // be resolved after the objects exist.
  EXPECT_EQ(d->leaf.Get(), door->GetChild(0));
  EXPECT_FALSE(door->GetChild(0)->activeSelf());
  ASSERT_EQ(d->points.size(), 2u);
  EXPECT_EQ(d->points[0].Get(), door);
  // Runs both listed calls: the first passes true to LockOrDeslock, the second adds one to opened.
  d->onOpen.Invoke();
  // This object has no name in the file, so it is reached by its place: roots keep the file's
  // order.
  Door* other = s.roots()[1]->GetComponent<Door>();
  // The component is disabled, yet the two checks below show that event calls still reach it.
  EXPECT_FALSE(other->enabled());
  EXPECT_TRUE(other->lockedArg);
  EXPECT_EQ(other->opened, 1);
}

TEST_F(SceneLoaderTest, PrefabsExpandWithOverridesAndScopedIds) {
  // The reference and the child's id are both inside the prefab, so using it twice puts the same
  // id in the scene's source twice without a duplicate id error.
  Write("prefabs/Door.json", R"({"object": {"name": "DoorPrefab", "components": [{"type": "Door", "leaf": "leaf"}],
      "children": [{"id": "leaf", "name": "Leaf", "scale": [1, 2, 0.1]}]}})");
  std::string error;
  auto doc = loader->ParseText(R"({"objects": [
      {"id": "d1", "prefab": "prefabs/Door.json", "position": [1, 0, 0], "components": [{"type": "Door", "speed": 4}]},
      {"id": "d2", "prefab": "prefabs/Door.json", "overrides": {"leaf": {"name": "Glass"}}}]})",
                               "house.json", &error);
  ASSERT_TRUE(doc) << error;
  auto scene = world.engine().Build(*doc, 1, &error);
  ASSERT_TRUE(scene) << error;
  // The scene is moved into the world, so from here on it is reached through the returned
  // reference.
  Scene& s = world.Activate(std::move(scene));
  ASSERT_EQ(s.roots().size(), 2u);
  Door* d1 = s.roots()[0]->GetComponent<Door>();
  Door* d2 = s.roots()[1]->GetComponent<Door>();
  // The instance gives only speed, and the leaf check below still holds, so its settings are
  // merged into the prefab's Door instead of replacing it.
  EXPECT_EQ(d1->speed, 4.0f);
  EXPECT_EQ(d2->speed, 1.5f);
  EXPECT_EQ(d1->leaf.Get(), s.roots()[0]->GetChild(0)) << "each instance's reference stays inside it";
  EXPECT_EQ(d2->leaf.Get(), s.roots()[1]->GetChild(0));
  EXPECT_EQ(d2->leaf->name, "Glass");
  // The override on d2 must change its own copy alone; d1 keeps the prefab's name.
  EXPECT_EQ(d1->leaf->name, "Leaf");
}

TEST_F(SceneLoaderTest, HostileFilesAreRefusedWithPathAndProblem) {
  // Loop names itself as a child's prefab. The three after it are valid JSON with the wrong kind
  // of value, so the fault lies in a prefab while the message must also give the place in the
  // scene.
  Write("prefabs/Loop.json", R"({"object": {"children": [{"prefab": "prefabs/Loop.json"}]}})");
  Write("prefabs/Kids.json", R"({"object": {"children": {"wrapped": [{"name": "c"}]}}})");
  Write("prefabs/Parts.json", R"({"object": {"components": {"type": "Door"}}})");
  Write("prefabs/Word.json", R"({"object": "x"})");
  // The brackets balance, 200 each way, so the text is well formed and only its depth can be the
  // reason for refusal.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  // The expected text is a part of the message. Paths count from zero: 1e30 as the second number
  // of the first object's position gives /objects/0/position/1.
  struct Case {
    const char* name;
    std::string text;
    std::string expect;
  } cases[] = {
      {"empty", "", "file is empty"},
      {"truncated", R"({"objects": [{"id": "a")", "not valid JSON"},
      {"not an object", "[1, 2]", "must be a JSON object"},
      {"deep nesting", "{\"objects\": " + deep + "}", "nesting deeper than 64"},
      {"1e400", R"({"objects": [{"position": [1e400, 0, 0]}]})", "a number is out of range"},
      {"huge number", R"({"objects": [{"position": [0, 1e30, 0]}]})", "/objects/0/position/1: number 1e+30 is out of bounds"},
      {"NaN-ish string", R"({"objects": [{"position": [0, 0, "NaN"]}]})", "/objects/0/position/2: expected a number"},
      {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id: duplicate id 'a'"},
      {"dangling reference", R"({"objects": [{"components": [{"type": "Door", "leaf": "ghost"}]}]})",
       "/objects/0/components/0/leaf: no object with id 'ghost'"},
      {"unknown type", R"({"objects": [{"components": [{"type": "Teleporter"}]}]})", "unknown component type 'Teleporter'"},
      {"unknown field", R"({"objects": [{"components": [{"type": "Door", "sped": 2}]}]})", "unknown setting 'sped' of Door"},
      {"unknown member", R"({"objects": [{"nmae": "x"}]})", "unknown object member 'nmae'"},
      {"wrong type", R"({"objects": [{"components": [{"type": "Door", "speed": "fast"}]}]})", "expected a number"},
      {"prefab cycle", R"({"objects": [{"prefab": "prefabs/Loop.json"}]})", "includes itself"},
      {"missing prefab", R"({"objects": [{"prefab": "prefabs/Nope.json"}]})", "cannot read"},
      {"prefab children not a list", R"({"objects": [{"prefab": "prefabs/Kids.json"}]})",
       "/objects/0/children: in prefab 'prefabs/Kids.json': expected a list of objects"},
      {"prefab components not a list", R"({"objects": [{"prefab": "prefabs/Parts.json"}]})",
       "/objects/0/components: in prefab 'prefabs/Parts.json': expected a list of components"},
      {"prefab object not an object", R"({"objects": [{"prefab": "prefabs/Word.json"}]})",
       "/objects/0: in prefab 'prefabs/Word.json': expected an object, found \"x\""},
      {"escaping path", R"({"objects": [{"prefab": "../../etc/passwd"}]})", "leaves the asset folder"},
      {"absolute path", R"({"objects": [{"components": [{"type": "Door", "clip": "/etc/passwd"}]}]})", "must be relative"},
      {"bad event op", R"({"objects": [{"id": "a", "components": [{"type": "Door", "onOpen": [{"target": "a", "component": "Door", "op": "Explode"}]}]}]})",
       "Door has no operation 'Explode'"},
      {"bad event arg", R"({"objects": [{"id": "a", "components": [{"type": "Door", "onOpen": [{"target": "a", "component": "Door", "op": "LockOrDeslock", "arg": 3}]}]}]})",
       "takes a bool"},
      {"unknown layer", R"({"objects": [{"layer": "Nowhere"}]})", "unknown layer 'Nowhere'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = Refusal(c.text);
    // The name given to ParseText must appear too, even when the fault is inside a prefab.
    EXPECT_NE(error.find("bad.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

TEST_F(SceneLoaderTest, OversizeFileIsRefusedBeforeParsing) {
  // Nine times 2 to the 20th is 9,437,184 characters in one name. The JSON is otherwise valid, so
  // size is the only ground for refusing it.
  std::string big = "{\"objects\": [], \"name\": \"" + std::string(9u << 20, 'x') + "\"}";
  Write("big.json", big);
  std::string error;
  EXPECT_FALSE(loader->Parse("big.json", &error));
  EXPECT_NE(error.find("more than the limit"), std::string::npos) << error;
  // The limit holds for text passed in directly as well as for a file.
  EXPECT_FALSE(loader->ParseText(big, "big.json", &error));
}

TEST_F(SceneLoaderTest, AFailedLoadKeepsTheOpenScene) {
  // The named object is the witness: it can be found later only if this scene is still the open
  // one.
  world.Build([](Scene& s) { s.CreateObject("survivor"); });
  Write("scenes_bad.json", R"({"objects": [{"components": [{"type": "Door", "leaf": "nobody"}]}]})");
  // Registering only ties the index to a path. The path leads out of the asset folder, and the
  // refusal is expected when the scene is loaded.
  world.engine().RegisterScene(7, "../outside.json");
  std::string error;
  EXPECT_FALSE(world.engine().LoadSceneNow(7, &error));
  EXPECT_NE(world.scene().Find("survivor"), nullptr);
  // Index 42 was not registered in this test, so the load fails before there is a file to read,
  // and the message names the index.
  EXPECT_FALSE(world.engine().LoadSceneNow(42, &error));
  EXPECT_NE(error.find("no scene with build index 42"), std::string::npos);
}
