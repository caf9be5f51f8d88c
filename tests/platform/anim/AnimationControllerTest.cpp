/*
 * Runs the animation controller on a small JSON-defined rig and checks what comes out on real
 * scene objects. The fixture builds a new object tree for each test, whose names match the curve
 * paths in the rig. A test then sets parameters, or calls Play or CrossFade, steps the world, and
 * reads back the arm's pitch, the state hash or the counters on the probe component. The probe
 * also takes part in the IK pass, so values set on it before a step shape the pose of that step.
 * Controller documents with faults are parsed at the end without a world.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/SceneObject.h"
#include "tests/support/TestWorld.h"

namespace fd::test {
namespace {

// Counts footsteps from animation events and poses the head from the IK pass.
class RigProbe : public Component {
 public:
  // Walk's curve with the empty path writes this field. The initial 1.0 is what a state without
  // that curve must show again.
  float alpha = 1.0f;
  int footsteps = 0;
  int ikPasses = 0;
  float lookWeight = 0.0f;
  Vec3 lookAt;
  bool poseRing = false;
  // The rig JSON refers to these two strings as "field" and "op", so a rename here has to be made
  // there too.
  static void Describe(TypeBuilder<RigProbe>& t) {
    t.Field("alpha", &RigProbe::alpha);
    t.Op("Footstep", &RigProbe::Footstep);
  }
  void Footstep() { ++footsteps; }
  // Called because the Base layer sets "ik". Weight and target are handed over afresh in each
  // pass, so a test only changes the fields and steps. The controller pointer is used unchecked:
  // the probe must sit on the same object as the controller.
  void OnAnimatorIK(int) override {
    ++ikPasses;
    auto* a = gameObject().GetComponent<AnimationController>();
    a->SetLookAtWeight(lookWeight);
    a->SetLookAtPosition(lookAt);
    if (poseRing) a->SetBoneLocalRotation(HumanBone::RightRingDistal, Quat::Euler(0, 0, 30));
  }
};

// Each state poses ArmR differently so that its angle tells which one shows: pitch 0 in Idle, 40
// in Walk, 90 in Strike, while Hit turns it about z instead. Transition durations are fractions of
// the state being left: 0.125 of Idle's 2 s and 0.25 of Walk's 1 s both come to 0.25 s. Strike
// starts at weight 0, so the Base layer alone shows until a test raises it.
const char* kRig = R"({
  "parameters": [ {"name": "Move", "type": "bool"}, {"name": "Speed", "type": "int"},
                  {"name": "Bate", "type": "trigger"} ],
  "humanoid": { "Head": "Body/Neck/Head", "RightRingDistal": "Body/ArmR/Ring3" },
  "layers": [
    { "name": "Base", "ik": true, "default": "Idle",
      "states": [
        { "name": "Idle", "clip": { "length": 2, "loop": true,
            "curves": [ {"path": "Body/ArmR", "property": "rotation", "keys": [[0, [0,0,0]]]} ] } },
        { "name": "Walk", "clip": { "length": 1, "loop": true,
            "curves": [ {"path": "Body/ArmR", "property": "rotation", "keys": [[0, [40,0,0]], [1, [40,0,0]]]},
                        {"path": "Body", "property": "position", "keys": [[0, [0,1,0]], [0.5, [0,1.2,0]], [1, [0,1,0]]]},
                        {"path": "", "component": "RigProbe", "field": "alpha", "keys": [[0, 0], [1, 1]]} ],
            "events": [ {"time": 0.25, "op": "Footstep"}, {"time": 0.75, "op": "Footstep"} ] } },
        { "name": "Hit", "clip": { "length": 0.5,
            "curves": [ {"path": "Body/ArmR", "property": "rotation", "keys": [[0, [0,0,60]]]} ] } } ],
      "transitions": [
        { "from": "Idle", "to": "Walk", "duration": 0.125, "conditions": [ {"param": "Move", "mode": "if"} ] },
        { "from": "Walk", "to": "Idle", "duration": 0.25, "conditions": [ {"param": "Move", "mode": "ifNot"} ] },
        { "from": "Idle", "to": "Walk", "duration": 0, "conditions": [ {"param": "Speed", "mode": "greater", "value": 2} ] },
        { "from": "any", "to": "Hit", "duration": 0, "conditions": [ {"param": "Bate", "mode": "if"} ] },
        { "from": "Hit", "to": "Idle", "duration": 0, "exitTime": 1 } ] },
    { "name": "Strike", "weight": 0,
      "states": [ { "name": "Strike", "clip": { "length": 1, "loop": true,
            "curves": [ {"path": "Body/ArmR", "property": "rotation", "keys": [[0, [90,0,0]]]} ] } } ] } ] })";

class AnimationControllerTest : public ::testing::Test {
 protected:
  // Component types are registered before the scene is built, and the object names below have to
  // spell the paths in kRig, such as Body/ArmR/Ring3.
  AnimationControllerTest() : world([](Engine& e) { InstallAnimation(e); }) {
    RegisterAnimComponents(Types());
    Types().Register<RigProbe>("RigProbe");
    world.Build([&](Scene& s) {
      SceneObject* root = s.CreateObject("Wife");
      SceneObject* body = s.CreateObject("Body", root);
      arm = s.CreateObject("ArmR", body);
      ring = s.CreateObject("Ring3", arm);
      SceneObject* neck = s.CreateObject("Neck", body);
      // Puts Head 1.5 above the root while Body is at the origin, level with the points the
      // look-at test aims for.
      neck->SetLocalPosition({0, 1.5f, 0});
      head = s.CreateObject("Head", neck);
      probe = root->AddComponent<RigProbe>();
      anim = root->AddComponent<AnimationController>();
      anim->controller = ControllerRef::FromJson(Json::parse(kRig), "rig");
    });
  }
  float ArmPitch() const { return arm->localRotation().EulerAngles().x; }
  // During a transition this is already the state being entered: the first test sees Walk while
  // IsInTransition is still true.
  int State() { return anim->currentStateHash(0); }
  SceneObject* root() const { return &anim->gameObject(); }

  TestWorld world;
  // Filled by the constructor body, which runs after these initialisers. The scene owns the
  // objects, so a pointer is no longer usable once a test destroys its object.
  SceneObject *arm = nullptr, *ring = nullptr, *head = nullptr;
  RigProbe* probe = nullptr;
  AnimationController* anim = nullptr;
};

const int kIdle = AnimationController::StringToHash("Idle");
const int kWalk = AnimationController::StringToHash("Walk");
const int kHit = AnimationController::StringToHash("Hit");

TEST(AnimationHash, IsTheCrc32OfTheName) {
  // The cast is needed because the hash is a signed int and this value has its top bit set.
  EXPECT_EQ(static_cast<std::uint32_t>(AnimationController::StringToHash("123456789")), 0xCBF43926u);
  EXPECT_NE(AnimationController::StringToHash("FadeEnter"), AnimationController::StringToHash("FadeExit"));
}

TEST_F(AnimationControllerTest, ParametersDriveTransitions) {
  world.Step();
  EXPECT_EQ(State(), kIdle);
  anim->SetBool("Move", true);
  world.Step();
  EXPECT_EQ(State(), kWalk);
  EXPECT_TRUE(anim->IsInTransition());
  world.RunFor(0.3f);  // 0.125 of Idle's 2 s
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(ArmPitch(), 40.0f, 0.01f);
  anim->SetBool("Move", false);
  // Longer than the 0.25 s that Walk takes to fade back, so the pitch is Idle's alone.
  world.RunFor(0.3f);
  EXPECT_EQ(State(), kIdle);
  EXPECT_NEAR(ArmPitch(), 0.0f, 0.01f);
  anim->SetInteger("Speed", 2);  // greater than 2 is needed
  world.Step(2);
  EXPECT_EQ(State(), kIdle);
  anim->SetInteger("Speed", 3);
  // Just one step: this transition has duration 0, and with Move still false Walk's own exit
  // condition already holds.
  world.Step();
  EXPECT_EQ(State(), kWalk);
}

TEST_F(AnimationControllerTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
  world.Step();
  anim->SetTrigger("Bate");
  world.Step();
  EXPECT_EQ(State(), kHit);
  world.RunFor(0.55f);  // Hit leaves at its end
  EXPECT_EQ(State(), kIdle);
  // Gives a trigger that was still set time to take the any-state transition again.
  world.RunFor(0.5f);
  EXPECT_EQ(State(), kIdle) << "a consumed trigger does not fire again";
}

TEST_F(AnimationControllerTest, CrossFadeOfNormalisedDurationOneLastsOneLengthOfTheCurrentState) {
  world.Step();
  anim->CrossFade(kWalk, 1.0f);  // Idle is 2 s long
  anim->SetBool("Move", true);   // so Walk stays once reached
  // The fade lasts 1.0 x 2 s. After 1 s the pitch is half of 40, after 1.9 s the fade still runs,
  // and after 2.05 s it is over.
  world.RunFor(1.0f);
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_NEAR(ArmPitch(), 20.0f, 1.0f) << "half-way through the blend";
  world.RunFor(0.9f);
  EXPECT_TRUE(anim->IsInTransition());
  world.RunFor(0.15f);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(ArmPitch(), 40.0f, 0.01f);
}

TEST_F(AnimationControllerTest, SpeedScalesTheCrossFade) {
  world.Step();
  // Double speed halves the 2 s fade to 1 s of game time, so it is running at 0.9 s and done at
  // 1.05 s.
  anim->speed = 2.0f;
  anim->CrossFade("Walk", 1.0f);
  anim->SetBool("Move", true);
  world.RunFor(0.9f);
  EXPECT_TRUE(anim->IsInTransition());
  world.RunFor(0.15f);
  EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimationControllerTest, InterruptedCrossFadeBlendsOnFromThePoseShownNow) {
  world.Step();
  anim->CrossFade(kWalk, 1.0f);
  world.RunFor(1.0f);
  // About 20 degrees, half-way through the 2 s fade.
  float mid = ArmPitch();
  anim->CrossFade(kIdle, 0.5f);  // half of Walk's 1 s
  world.Step();
  // One frame covers 1/30 of the new 0.5 s fade, roughly 0.7 degrees, which the tolerance allows.
  // Starting from Walk's full pose would show nearly 40.
  EXPECT_NEAR(ArmPitch(), mid, 2.0f) << "no jump at the interruption";
  world.RunFor(0.55f);
  EXPECT_NEAR(ArmPitch(), 0.0f, 0.01f);
}

TEST_F(AnimationControllerTest, DisabledControllerLeavesBonesButKeepsParameters) {
  world.Step();
  anim->SetEnabled(false);
  anim->SetBool("Move", true);
  // Four times the length of the Idle to Walk fade, so a controller that still ran would have
  // raised the arm.
  world.RunFor(1.0f);
  EXPECT_NEAR(ArmPitch(), 0.0f, 0.01f);
  EXPECT_EQ(State(), kIdle);
  EXPECT_TRUE(anim->GetBool("Move"));
  anim->SetEnabled(true);
  world.RunFor(0.3f);
  EXPECT_EQ(State(), kWalk);
  EXPECT_NEAR(ArmPitch(), 40.0f, 0.01f);
}

TEST_F(AnimationControllerTest, LayerWeightBlendsTheUpperLayerOverTheBase) {
  struct Case {
    float weight, pitch;
  };
  for (Case c : {Case{0.0f, 0.0f}, Case{0.5f, 45.0f}, Case{1.0f, 90.0f}}) {
    // Layer 1 is Strike at pitch 90 over Idle's 0, so weight 0.5 gives 45.
    anim->SetLayerWeight(1, c.weight);
    world.Step();
    EXPECT_NEAR(ArmPitch(), c.pitch, 0.5f) << "weight " << c.weight;
  }
  EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 1.0f);
}

TEST_F(AnimationControllerTest, EventCallsItsOperationOncePerPassThroughItsKey) {
  // Without Move, Walk's exit condition would hold and take the controller back to Idle.
  anim->SetBool("Move", true);
  anim->Play(kWalk);
  // The run ends a quarter second away from the nearest event, so one frame more or less cannot
  // change the count.
  world.RunFor(2.0f);  // two loops of two footsteps
  EXPECT_EQ(probe->footsteps, 4);
  GameClock().timeScale = 0.0f;
  world.Step(30);
  EXPECT_EQ(probe->footsteps, 4) << "a paused clip passes no keys";
  GameClock().timeScale = 1.0f;
}

TEST_F(AnimationControllerTest, FieldCurveSetsAComponentSetting) {
  anim->SetBool("Move", true);
  anim->Play(kWalk);
  world.RunFor(0.5f);
  // Alpha climbs from 0 to 1 over one second; the tolerance covers one frame, 1/60.
  EXPECT_NEAR(probe->alpha, 0.5f, 0.02f);
  anim->SetBool("Move", false);
  anim->Play(kIdle);
  world.Step();
  EXPECT_FLOAT_EQ(probe->alpha, 1.0f) << "a state that leaves the field alone shows its bind-time value";
}

TEST_F(AnimationControllerTest, LookAtTurnsTheHeadTowardsThePointAndWeightZeroLeavesItAlone) {
  probe->lookAt = {3, 1.5f, 3};  // ahead and to the right, at head height
  world.Step();
  Vec3 toPoint = (probe->lookAt - head->position()).Normalized();
  EXPECT_NEAR(Angle(head->forward(), Vec3::Forward()), 0.0f, 0.01f) << "weight 0";
  // Shows that the pass did run, since the weight 0 check would also hold without it.
  EXPECT_GT(probe->ikPasses, 0);
  probe->lookWeight = 1.0f;
  world.Step();
  EXPECT_LT(Angle(head->forward(), toPoint), 0.5f);
  // No curve drives Head, so the controller itself must start each pass from the unturned pose.
  // Adding to the last result would turn the head further each frame.
  world.Step(5);
  EXPECT_LT(Angle(head->forward(), toPoint), 0.5f) << "no build-up over frames";
  probe->lookWeight = 0.5f;
  world.Step();
  // The point lies at equal x and z, 45 degrees to the right, and half the weight gives 22.5.
  EXPECT_NEAR(Angle(head->forward(), Vec3::Forward()), 22.5f, 1.0f);
  probe->lookWeight = 0.0f;
  world.Step();
  EXPECT_NEAR(Angle(head->forward(), Vec3::Forward()), 0.0f, 0.01f);
  probe->lookWeight = 1.0f;
  probe->lookAt = {0, 1.5f, -5};  // straight behind: the clamp holds the turn to 90 degrees
  world.Step();
  EXPECT_NEAR(Angle(head->forward(), Vec3::Forward()), 90.0f, 1.0f);
}

TEST_F(AnimationControllerTest, BoneRotationOverrideHoldsOnlyForThePassThatSetsIt) {
  probe->poseRing = true;
  world.Step();
  EXPECT_NEAR(Angle(ring->localRotation(), Quat::Euler(0, 0, 30)), 0.0f, 0.1f);
  EXPECT_EQ(anim->GetBoneTransform(HumanBone::RightRingDistal), ring);
  probe->poseRing = false;
  world.Step();
  // No curve touches Ring3 either, so the return to its rest rotation is the controller's doing.
  EXPECT_NEAR(Angle(ring->localRotation(), Quat::Identity()), 0.0f, 0.1f);
}

TEST_F(AnimationControllerTest, BoneDestroyedAtRunTimeIsLeftOutAndTheRestAnimates) {
  anim->SetBool("Move", true);
  world.Step();
  // Takes the child Ring3 along and leaves Walk's rotation curve without a target. Neither arm nor
  // ring may be used after this.
  Component::Destroy(arm);
  world.Step();
  // Outlasts the 0.25 s fade and brings Walk near the middle of its loop, where Body peaks at 1.2.
  world.RunFor(0.5f);
  EXPECT_EQ(anim->GetBoneTransform(HumanBone::RightRingDistal), nullptr) << "went with its arm";
  EXPECT_GT(root()->FindChild("Body")->localPosition().y, 1.0f) << "the walk's bob still plays";
}

TEST(ControllerAsset, BadDocumentsNameTheJsonPath) {
  struct Case {
    const char* doc;
    const char* path;
  };
  // Each document has one fault, so the path can only point there. A missing entry is named by the
  // path it would have had, like /layers for an empty document, while an any-state transition with
  // no condition is reported as a whole.
  const Case cases[] = {
      {R"({})", "/layers"},
      {R"({"layers":[{"states":[{"name":"A"}]}]})", "/layers/0/states/0/clip"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":-1}}]}]})", "/layers/0/states/0/clip/length"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":1,"curves":[{"property":"colour","keys":[[0,1]]}]}}]}]})",
       "/layers/0/states/0/clip/curves/0/property"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":1}}],"transitions":[{"from":"A","to":"B"}]}]})",
       "/layers/0/transitions/0/to"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":1}}],"transitions":[{"from":"A","to":"A","conditions":[{"param":"X"}]}]}]})",
       "/layers/0/transitions/0/conditions/0/param"},
      {R"({"parameters":[{"name":"M","type":"int"}],"layers":[{"states":[{"name":"A","clip":{"length":1}}],
          "transitions":[{"from":"A","to":"A","conditions":[{"param":"M","mode":"if"}]}]}]})",
       "/layers/0/transitions/0/conditions/0/mode"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":1}}],"transitions":[{"from":"any","to":"A"}]}]})",
       "/layers/0/transitions/0"},
      {R"({"humanoid":{"Tail":"x"},"layers":[{"states":[{"name":"A","clip":{"length":1}}]}]})", "/humanoid/Tail"},
      {R"({"layers":[{"states":[{"name":"A","clip":{"length":1,"events":[{"time":2,"op":"X"}]}}]}]})",
       "/layers/0/states/0/clip/events/0/time"},
  };
  for (const Case& c : cases) {
    try {
      ParseControllerAsset(Json::parse(c.doc), "bad");
      // Records the failure and carries on, so one accepted document does not hide the cases after
      // it.
      ADD_FAILURE() << c.doc << " was accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.path(), c.path) << c.doc << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace fd::test
