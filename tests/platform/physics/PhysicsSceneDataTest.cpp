// Physics in scene files: settings, and refusal of shapes that cannot exist.
#include <gtest/gtest.h>

#include "platform/core/Reflection.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

// Loads scene descriptions from JSON text and checks either the error they produce or the physics
// world they set up. Load gives back an empty string on success and the error message otherwise,
// so the refusal tests search that message for the slash-separated path of the offending value.
// The component types must be registered before a scene is loaded, which SetUp does for every
// test.
struct PhysicsSceneData : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, 0.02f};
  void SetUp() override { RegisterPhysicsComponents(Types()); }
  std::string Load(const std::string& json) {
    std::string error;
    return world.LoadText(json, &error) ? "" : error;
  }
};

// One invalid component as a JSON fragment, with the path that the error has to mention.
struct BadShape {
  const char* component;
  const char* path;
};

class BadShapes : public PhysicsSceneData, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadShapes, AreRefusedWithTheSettingsPath) {
  const BadShape c = GetParam();
  // The bad component comes second on a child of the second object, after valid neighbours. The
  // expected prefix /objects/1/children/0/components/1 thus checks the index at each level, which
  // a scene with a single object could not do.
  std::string json = std::string(R"({"objects": [{"id": "ok", "components": [{"type": "BoxCollider"}]},
    {"id": "bad", "children": [{"id": "child", "components": [{"type": "SphereCollider"}, )") +
                     c.component + "]}]}]}";
  std::string error = Load(json);
  EXPECT_NE(error.find(c.path), std::string::npos) << error;
}

// Covers zero and negative sizes, a direction outside its range and a MeshCollider with no mesh at
// all. The missing mesh is reported under the path the field would have had.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadShapes,
    ::testing::Values(BadShape{R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/objects/1/children/0/components/1/size"},
                      BadShape{R"({"type": "BoxCollider", "size": [1, 1, -2]})", "/objects/1/children/0/components/1/size"},
                      BadShape{R"({"type": "SphereCollider", "radius": 0})", "/objects/1/children/0/components/1/radius"},
                      BadShape{R"({"type": "CapsuleCollider", "height": -1})", "/objects/1/children/0/components/1/height"},
                      BadShape{R"({"type": "CapsuleCollider", "direction": 3})", "/objects/1/children/0/components/1/direction"},
                      BadShape{R"({"type": "CharacterCapsule", "radius": 0})", "/objects/1/children/0/components/1/radius"},
                      BadShape{R"({"type": "MeshCollider"})", "/objects/1/children/0/components/1/mesh"},
                      BadShape{R"({"type": "Rigidbody", "mass": 0})", "/objects/1/children/0/components/1/mass"}));

TEST_F(PhysicsSceneData, ObjectsWithCollidersCannotBeScaledToZero) {
  // The collider itself is valid here; it is the zero in the object's scale that would flatten it,
  // so the path must name the scale and not the component.
  std::string error = Load(R"({"objects": [{"id": "flat", "scale": [1, 0, 1], "components": [{"type": "BoxCollider"}]}]})");
  EXPECT_NE(error.find("/objects/0/scale"), std::string::npos) << error;
}

TEST_F(PhysicsSceneData, NonFiniteNumbersNeverReachPhysics) {
  // 1e400 is beyond the largest double, about 1.8e308. Only the presence of an error is checked,
  // so it does not matter which stage of loading refuses the number.
  std::string error = Load(R"({"objects": [{"id": "a", "components": [{"type": "SphereCollider", "radius": 1e400}]}]})");
  EXPECT_FALSE(error.empty());
}

TEST_F(PhysicsSceneData, SettingsSetGravityTriggerQueriesAndTheLayerMatrix) {
  // Layer pairs are given once by name and once by number, so both forms are read in the same
  // load.
  std::string error = Load(R"({"settings": {"physics": {"gravity": [0, -3, 0], "queriesHitTriggers": false,
      "ignoreLayerCollisions": [["Interactive", "Default"], [8, 10]]}},
    "objects": [{"id": "ball", "position": [0, 5, 0], "components": [{"type": "SphereCollider", "radius": 0.2},
                                                               {"type": "Rigidbody"}]}]})");
  ASSERT_EQ(error, "");
  PhysicsWorld* physics = world.scene().System<PhysicsWorld>();
  EXPECT_FALSE(physics->queriesHitTriggers);
  EXPECT_EQ(physics->gravity(), (Vec3{0, -3, 0}));
  // The named pair has to resolve to layers 0 and 9. Asking in both orders, and for 10 and 8 in
  // reverse of the file, checks that the matrix is symmetric, while the unlisted pair 0 and 8 must
  // still collide.
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(0, 9));
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(9, 0));
  EXPECT_TRUE(physics->GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(0, 8));
  world.RunFor(1.0f);
  // Half of 3 * t^2 after about a second; the default gravity would have dropped it 4.9.
  EXPECT_NEAR(world.scene().Find("Object")->position().y, 5.0f - 1.5f, 0.15f);
}

TEST_F(PhysicsSceneData, BadSettingsAreRefused) {
  // The misspelled key is reported by its own path and not passed over, which would leave the
  // default gravity in place unnoticed.
  EXPECT_NE(Load(R"({"settings": {"physics": {"gravty": [0, 1, 0]}}, "objects": []})").find("/settings/physics/gravty"),
            std::string::npos);
  // The two zeros in the expected path are the pair's index in the list and the position of the
  // unknown name within that pair.
  EXPECT_NE(Load(R"({"settings": {"physics": {"ignoreLayerCollisions": [["NoSuchLayer", 0]]}}, "objects": []})")
                .find("/settings/physics/ignoreLayerCollisions/0/0"),
            std::string::npos);
}

}  // namespace
}  // namespace fd
