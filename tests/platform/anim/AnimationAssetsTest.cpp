/*
 * Loads the controllers and clips in the animations folder, then plays four of the controllers and
 * checks the states, rotations, positions and alpha values they produce. The fixture reads a
 * controller, creates the child objects that its curves and bone map name, and puts an
 * AnimationController on the root; a test then sets parameters, runs the world and looks at the
 * result. Load has to come first, since root, group and anim are null until it has run. The asset
 * directory is global state, so it is pointed at the source tree for a test and emptied again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneObject.h"
#include "tests/support/TestWorld.h"

namespace fd::test {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets";

// Every controller and clip the game ships loads without a complaint.
TEST(AnimationAssets, EveryShippedControllerAndClipLoads) {
  paths::SetAssetDir(kAssets.string());
  int controllers = 0;
  for (const auto& e : std::filesystem::directory_iterator(kAssets / "animations")) {
    std::string file = e.path().filename().string();
    std::string asset = "animations/" + file;
    if (file.ends_with(".controller.json")) {
      ++controllers;
      // A load error arrives as an exception; catching it per file lets one run report all the
      // broken ones.
      EXPECT_NO_THROW(LoadControllerAsset(asset)) << asset;
    } else if (file.ends_with(".clip.json")) {
      EXPECT_NO_THROW(LoadAnimClip(asset)) << asset;
    }
  }
  // Without a minimum, an empty folder or a changed file suffix would pass with nothing loaded.
  EXPECT_GE(controllers, 5);
  paths::SetAssetDir("");
}

// Stands in for the UI's canvas group: the fades animate its "alpha" setting.
class CanvasGroup : public Component {
 public:
  // Starts at 1, so the 0 that the fade test reads after its first frame must have been written by
  // the animation.
  float alpha = 1.0f;
  static void Describe(TypeBuilder<CanvasGroup>& t) { t.Field("alpha", &CanvasGroup::alpha); }
};

// Builds the object tree a controller's clips and bone map name, then plays it.
class ShippedController : public ::testing::Test {
 protected:
  void Load(const std::string& asset) {
    paths::SetAssetDir(kAssets.string());
    RegisterAnimComponents(Types());
    Types().Register<CanvasGroup>("CanvasGroup");
    auto a = LoadControllerAsset(asset);
    // A set, because many curves and the bone map name the same object. An empty path means the
    // root itself and creates nothing below.
    std::set<std::string> paths(a->humanoid.begin(), a->humanoid.end());
    for (const LayerDef& l : a->layers)
      for (const StateDef& s : l.states)
        for (const AnimCurve& c : s.clip->curves) paths.insert(c.path);
    world.Build([&](Scene& s) {
      root = s.CreateObject("Model");
      group = root->AddComponent<CanvasGroup>();
      for (const std::string& p : paths) {
        SceneObject* at = root;
        std::size_t from = 0;
        // Walks one path segment per pass, reusing children that exist: "Hips/Spine/ArmR" is cut
        // at 4 and 10 into Hips, Spine and ArmR, and the last, with no slash after it, ends the
        // loop.
        while (!p.empty() && from <= p.size()) {
          std::size_t slash = p.find('/', from);
          std::string name = p.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
          SceneObject* next = at->FindChild(name);
          // Fade clips also drive canvas groups below the overlay.
          if (!next) (next = s.CreateObject(name, at))->AddComponent<CanvasGroup>();
          at = next;
          if (slash == std::string::npos) break;
          from = slash + 1;
        }
      }
      anim = root->AddComponent<AnimationController>();
      anim->controller.path = asset;
      anim->controller.asset = a;
    });
    // Taken after the build, so the tests compare only the warnings that playing adds.
    warnings = log::WarningCount();
  }
  // Done in the destructor so that a failed ASSERT, which leaves the test early, still resets the
  // directory.
  ~ShippedController() override { paths::SetAssetDir(""); }
  int State(int layer = 0) { return anim->currentStateHash(layer); }
  static int H(const char* n) { return AnimationController::StringToHash(n); }

  TestWorld world{[](Engine& e) { InstallAnimation(e); }};
  SceneObject* root = nullptr;
  CanvasGroup* group = nullptr;
  AnimationController* anim = nullptr;
  int warnings = 0;
};

TEST_F(ShippedController, WifeWalksLooksAroundAndStrikesOnLayerOne) {
  Load("animations/Wife.controller.json");
  SceneObject* arm = root->FindChild("Hips/Spine/ArmR");
  ASSERT_NE(anim->GetBoneTransform(HumanBone::Head), nullptr);
  ASSERT_NE(anim->GetBoneTransform(HumanBone::RightThumbProximal), nullptr);
  world.Step();
  anim->SetBool("Move", true);
  world.RunFor(0.5f);
  EXPECT_EQ(State(), H("Walk"));
  anim->SetBool("Move", false);
  anim->SetTrigger("LookAround");
  world.RunFor(0.5f);
  EXPECT_EQ(State(), H("LookAround"));
  // No parameter changes here: LookAround has to find its own way back to Idle.
  world.RunFor(3.0f);
  EXPECT_EQ(State(), H("Idle"));
  // A copy of the idle pose, taken before layer 1 gets its weight, for the raised arm to be
  // measured against.
  Quat rest = arm->localRotation();
  anim->SetLayerWeight(1, 1.0f);
  anim->SetTrigger("Bate");
  world.RunFor(0.4f);
  EXPECT_EQ(State(1), H("Strike"));
  EXPECT_GT(Angle(arm->localRotation(), rest), 90.0f) << "the arm is raised for the blow";
  EXPECT_EQ(log::WarningCount(), warnings) << "every path and parameter resolved";
}

TEST_F(ShippedController, FadeOverlayFadesInAndOutByCrossFade) {
  Load("animations/FadeScreen.controller.json");
  world.Step();
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  anim->CrossFade(H("FadeEnter"), 1.0f);
  world.RunFor(1.1f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  anim->CrossFade(H("FadeExit"), 1.0f);
  world.RunFor(1.1f);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  anim->CrossFade(H("FadeInOut"), 1.0f);
  world.RunFor(2.0f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(log::WarningCount(), warnings);
}

TEST_F(ShippedController, TrapJawsCloseAndOpenOnTheCloseParameter) {
  Load("animations/Trap.controller.json");
  SceneObject* jaw = root->FindChild("JawL");
  world.Step(2);
  EXPECT_NEAR(jaw->localEulerAngles().z, 80.0f, 0.5f) << "set open from the start";
  anim->SetBool("Close", true);
  // At 2.2 times the speed, the 0.2 s below play about 0.44 s of animation.
  anim->speed = 2.2f;
  world.RunFor(0.2f);
  EXPECT_NEAR(Angle(jaw->localRotation(), Quat::Identity()), 0.0f, 0.5f);
  anim->SetBool("Close", false);
  anim->speed = 1.0f;
  world.RunFor(0.6f);
  EXPECT_NEAR(jaw->localEulerAngles().z, 80.0f, 0.5f);
}

TEST_F(ShippedController, PlayerWalkAsksForFootsteps) {
  Load("animations/Player.controller.json");
  struct Steps : Component {
    int steps = 0;
    static void Describe(TypeBuilder<Steps>& t) { t.Op("PlayStepp", &Steps::PlayStepp); }
    void PlayStepp() { ++steps; }
  };
  Types().Register<Steps>("TestSteps");
  auto* steps = root->AddComponent<Steps>();
  anim->SetInteger("Move", 1);
  // That makes four steps at most; the lower bound of 3 leaves room for one lost at either end of
  // the run.
  world.RunFor(1.8f);  // two cycles of 0.9 s, two steps each
  EXPECT_EQ(State(), H("Walk"));
  EXPECT_GE(steps->steps, 3);
  EXPECT_LE(steps->steps, 4);
  anim->SetBool("Fall", true);
  world.RunFor(1.5f);
  EXPECT_EQ(State(), H("Fall"));
  EXPECT_LT(root->FindChild("Body")->localPosition().y, -1.0f);
}

}  // namespace
}  // namespace fd::test
