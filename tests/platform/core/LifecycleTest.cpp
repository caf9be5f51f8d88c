/*
 * Runs small scenes frame by frame and checks which component hooks run, how often and in what
 * order. Probe components append "label.Hook" lines to one shared log, which the fixture empties
 * before each test. Scenes come from JSON text or from a build callback, then Step or RunFor moves
 * time on and the test compares the log or looks objects up again. Further tests cover
 * destruction, copying and reparenting, where handles and poses matter more than the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

// Global because the scene creates the probes, also from JSON and by copying, so no test could
// hand each one its own log.
std::vector<std::string> gLog;

// Records every hook, and checks that no first frame runs before its peers exist.
class Probe : public Component {
 public:
  // Read afresh by each hook, so a label set after AddComponent affects only the hooks that run
  // later.
  std::string label = "probe";
  Handle<SceneObject> peer;
  bool peerSeenAtStart = false;
  // These keys are what the JSON scene uses. A peer is written there as an object id and arrives
  // as a handle.
  static void Describe(TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label);
    t.Field("peer", &Probe::peer);
  }
  void Awake() override { gLog.push_back(label + ".Awake"); }
  void OnEnable() override { gLog.push_back(label + ".OnEnable"); }
  void OnDisable() override { gLog.push_back(label + ".OnDisable"); }
  void Start() override {
    // Stored rather than asserted here, so the test can check it on every probe after the frame.
    peerSeenAtStart = static_cast<bool>(peer);
    gLog.push_back(label + ".Start");
  }
  void Update() override { gLog.push_back(label + ".Update"); }
  void OnDestroy() override { gLog.push_back(label + ".OnDestroy"); }
};

// Never overrides Update, so it must never be ticked.
class Quiet : public Component {};

// Makes one child per frame: child0 in its first Update, child1 in its second, where it also
// destroys its own object.
class Spawner : public Component {
 public:
  int spawned = 0;
  void Update() override {
    // Creating and destroying inside a hook while the scene iterates.
    SceneObject* o = scene().CreateObject("spawned");
    o->AddComponent<Probe>()->label = "child" + std::to_string(spawned++);
    if (spawned == 2) Destroy(&gameObject());
  }
};

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // Loading from text finds the component by this name, so it must be registered before
    // LoadText.
    Types().Register<Probe>("Probe");
  }
  int Count(const std::string& entry) { return static_cast<int>(std::count(gLog.begin(), gLog.end(), entry)); }
  // Gives -1 for an absent entry, which compares as earlier than any real one.
  int IndexOf(const std::string& entry) {
    auto it = std::find(gLog.begin(), gLog.end(), entry);
    return it == gLog.end() ? -1 : static_cast<int>(it - gLog.begin());
  }
  test::TestWorld world;
};

}  // namespace

TEST_F(LifecycleTest, EveryComponentExistsBeforeAnyFirstFrame) {
  std::string error;
  // The two objects name each other, so a's peer does not exist yet when a is read. References can
  // only be resolved once all objects are there.
  ASSERT_TRUE(world.LoadText(R"({"objects": [
      {"id": "a", "components": [{"type": "Probe", "label": "a", "peer": "b"}]},
      {"id": "b", "components": [{"type": "Probe", "label": "b", "peer": "a"}]}]})", &error))
      << error;
  // Awake and OnEnable run as a pair per object in file order during loading; Start waits for the
  // first Step.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  world.Step();
  EXPECT_LT(IndexOf("b.OnEnable"), IndexOf("a.Start"));
  for (Probe* p : world.scene().FindObjectsOfType<Probe>()) EXPECT_TRUE(p->peerSeenAtStart);
  EXPECT_EQ(Count("a.Update"), 1);
}

TEST_F(LifecycleTest, InactiveObjectAwakensOnFirstActivation) {
  Scene& s = world.Build([](Scene& scene) {
    SceneObject* o = scene.CreateObject("sleeper");
    o->AddComponent<Probe>()->label = "s";
    // Switched off inside the build callback, and still nothing is logged: hooks wait until the
    // callback is done.
    o->SetActive(false);
  });
  world.Step(3);
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(s.Find("sleeper"), nullptr) << "lookups find active objects only";
  // roots() also lists inactive objects, so it reaches the sleeper that Find passes over.
  s.roots()[0]->SetActive(true);
  world.Step();
  EXPECT_EQ(gLog, (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update"}));
}

TEST_F(LifecycleTest, DestroyedComponentGetsNoFurtherHooks) {
  Probe* probe = nullptr;
  Scene& s = world.Build([&](Scene& scene) { probe = scene.CreateObject("o")->AddComponent<Probe>(); });
  world.Step();
  // The raw pointer dangles once the component is gone, while the handle can still be asked
  // whether its target exists.
  Handle<Probe> h(probe);
  Component::Destroy(probe);
  EXPECT_TRUE(h) << "destruction takes effect at the end of the frame";
  world.Step();
  EXPECT_FALSE(h);
  EXPECT_EQ(Count("probe.OnDestroy"), 1);
  EXPECT_EQ(gLog.back(), "probe.OnDestroy");
  std::size_t n = gLog.size();
  world.Step(3);
  EXPECT_EQ(gLog.size(), n);
  // Destroying a component leaves its object in the scene, only without components.
  EXPECT_EQ(s.roots().size(), 1u);
  EXPECT_TRUE(s.roots()[0]->components().empty());
}

TEST_F(LifecycleTest, CreatingAndDestroyingInsideHooksIsSafe) {
  Scene& s = world.Build([](Scene& scene) { scene.CreateObject("spawner")->AddComponent<Spawner>(); });
  // Frames 1 and 2 create the two children and the spawner goes at the end of frame 2. Frames 3
  // and 4 alone give child0 two updates, and the lower bound leaves open whether it was already
  // ticked earlier.
  world.Step(4);
  EXPECT_EQ(s.Find("spawner"), nullptr);
  EXPECT_EQ(s.FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_GE(Count("child0.Update"), 2);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  Scene& s = world.Build([](Scene& scene) { scene.CreateObject("temp"); });
  Handle<SceneObject> h(s.roots()[0]);
  s.Destroy(h.Get(), 0.5f);
  // Checks at 0.45 and 0.55 seconds bracket the 0.5 second delay, with room for time moving in
  // whole frames.
  world.RunFor(0.45f);
  EXPECT_TRUE(h);
  world.RunFor(0.1f);
  EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, ComponentsWithoutUpdateAreNotTicked) {
  Scene& s = world.Build([](Scene& scene) {
    SceneObject* o = scene.CreateObject("o");
    o->AddComponent<Quiet>();
    o->AddComponent<Probe>();
  });
  world.Step(2);
  (void)s;
  EXPECT_EQ(Count("probe.Update"), 2);
}

TEST_F(LifecycleTest, DisableAndReenableCallHooksOnce) {
  Probe* p = nullptr;
  world.Build([&](Scene& scene) { p = scene.CreateObject("o")->AddComponent<Probe>(); });
  world.Step();
  gLog.clear();
  p->SetEnabled(false);
  // Already disabled, so this second call must log nothing.
  p->SetEnabled(false);
  world.Step();
  p->gameObject().SetActive(false);
  p->SetEnabled(true);  // object inactive: no hook yet
  // OnEnable needs both the component enabled and its object active, and this call completes the
  // pair. Awake and Start ran before the log was cleared and must not run again.
  p->gameObject().SetActive(true);
  world.Step();
  EXPECT_EQ(gLog, (std::vector<std::string>{"probe.OnDisable", "probe.OnEnable", "probe.Update"}));
}

TEST_F(LifecycleTest, CopyPointsReferencesIntoTheCopy) {
  Scene& s = world.Build([](Scene& scene) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* child = scene.CreateObject("child", root);
    Probe* p = root->AddComponent<Probe>();
    // Points inside the tree being copied, which is the case where the copy's handle must be
    // redirected to its own child.
    p->peer = Handle<SceneObject>(child);
    p->label = "orig";
    child->SetLocalPosition({1, 2, 3});
  });
  SceneObject* original = s.Find("root");
  SceneObject* copy = s.Instantiate(*original);
  ASSERT_NE(copy, original);
  Probe* cp = copy->GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->label, "orig");
  EXPECT_EQ(cp->peer.Get(), copy->GetChild(0));
  EXPECT_EQ(copy->GetChild(0)->localPosition(), (Vec3{1, 2, 3}));
  // No Step comes after Instantiate, so the second Awake must have run inside that call.
  EXPECT_EQ(Count("orig.Awake"), 2) << "the copy is awoken at once";
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseOrLocalPose) {
  Scene& s = world.Build([](Scene& scene) {
    SceneObject* a = scene.CreateObject("a");
    a->SetPosition({10, 0, 0});
    // With a yaw of 90, a's right axis points along world -Z. b lies 5 along world +Z from a, so
    // keeping its world pose gives the local position (-5, 0, 0). Detaching with false then keeps
    // those local numbers, and b moves to (-5, 0, 0) in the world.
    a->SetRotation(Quat::Euler(0, 90, 0));
    SceneObject* b = scene.CreateObject("b");
    b->SetPosition({10, 0, 5});
  });
  SceneObject* a = s.Find("a");
  SceneObject* b = s.Find("b");
  b->SetParent(a, true);
  EXPECT_NEAR(Distance(b->position(), {10, 0, 5}), 0, 1e-4f);
  EXPECT_NEAR(Distance(b->localPosition(), {-5, 0, 0}), 0, 1e-4f);
  b->SetParent(nullptr, false);
  EXPECT_NEAR(Distance(b->position(), {-5, 0, 0}), 0, 1e-4f);
  a->SetParent(a);  // refused: no cycles
  EXPECT_EQ(a->parent(), nullptr);
}
