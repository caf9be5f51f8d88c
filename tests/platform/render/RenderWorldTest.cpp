// The CPU side of rendering, run headless: camera choice, the published main view, the
// visibility notices, scene render settings and shared materials.
#include <gtest/gtest.h>

#include "platform/core/MeshData.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Outline.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

// Counts the notices sent to its object, so a test can tell a missing notice from a repeated one.
class VisibilityProbe : public Component {
 public:
  int visible = 0, invisible = 0;
  void OnBecameVisible() override { ++visible; }
  void OnBecameInvisible() override { ++invisible; }
};

SceneObject* AddBox(Scene& s, Vec3 pos) {
  SceneObject* o = s.CreateObject("box");
  o->SetPosition(pos);
  o->AddComponent<MeshFilter>();
  o->AddComponent<MeshRenderer>();
  return o;
}

// Sets no position or depth, so cameras made here tie on depth and the tag or the enabling order
// decides between them.
Camera* AddCamera(Scene& s, const std::string& name, const std::string& tag = "Untagged") {
  SceneObject* o = s.CreateObject(name);
  o->tag = tag;
  return o->AddComponent<Camera>();
}

}  // namespace

// Each test starts with a fresh headless engine, a box five units in front of the camera and a
// probe on that box. SetUp takes no step, so both counts are still 0 when the test body begins.
// The raw pointers belong to the scene and are good only while it is the active one in f.
class Visibility : public testing::Test {
 protected:
  RenderFixture f{320, 180, false};
  SceneObject* box = nullptr;
  VisibilityProbe* probe = nullptr;
  Camera* cam = nullptr;
  void SetUp() override {
    f.Build([this](Scene& s) {
      box = AddBox(s, {0, 0, 5});
      probe = box->AddComponent<VisibilityProbe>();
      cam = AddCamera(s, "cam", "MainCamera");
    });
  }
};

TEST_F(Visibility, NoticesFollowTheBoxInAndOutOfViewHeadless) {
  ASSERT_FALSE(f.hasWindow());
  f.Step(1);
  EXPECT_EQ(probe->visible, 1);
  EXPECT_TRUE(box->GetComponent<MeshRenderer>()->isVisible());
  f.Step(3);
  EXPECT_EQ(probe->visible, 1) << "one notice per change, not per frame";
  box->SetPosition({0, 0, -5});  // behind the camera
  f.Step(1);
  EXPECT_EQ(probe->invisible, 1);
  // From behind to beside is still out of view, so the count of invisible notices must stay at 1.
  box->SetPosition({40, 0, 5});  // beside the view
  f.Step(1);
  EXPECT_EQ(probe->invisible, 1);
  box->SetPosition({0, 0, 300});  // past the far plane
  f.Step(1);
  // Still 1 after three different places out of view: none of them was taken for a return into
  // view.
  EXPECT_EQ(probe->visible, 1);
  box->SetPosition({1, 1, 5});
  f.Step(1);
  EXPECT_EQ(probe->visible, 2);
}

TEST_F(Visibility, DisablingAVisibleRendererOrTheCameraTellsInvisible) {
  f.Step(1);
  ASSERT_EQ(probe->visible, 1);
  // Switching the renderer off has to count as leaving view although the box has not moved, and
  // switching it on again as coming back.
  box->GetComponent<MeshRenderer>()->SetEnabled(false);
  f.Step(1);
  EXPECT_EQ(probe->invisible, 1);
  box->GetComponent<MeshRenderer>()->SetEnabled(true);
  f.Step(1);
  EXPECT_EQ(probe->visible, 2);
  cam->SetEnabled(false);
  f.Step(1);
  // The first of the two came from the disabled renderer, the second from the camera.
  EXPECT_EQ(probe->invisible, 2) << "with no camera nothing is in view";
}

TEST_F(Visibility, AListenerAddedToAShownBoxLaterHearsHeadless) {
  // Headless, a box nobody listens to is not decided at all; one that gets a listener while
  // the game runs is, from the next pass on.
  SceneObject* quiet = AddBox(f.scene(), {1, 0, 5});
  // The quiet box stands in view all this time, so a false isVisible() shows that it was skipped,
  // not that it was culled.
  f.Step(2);
  EXPECT_FALSE(quiet->GetComponent<MeshRenderer>()->isVisible());
  auto* late = quiet->AddComponent<VisibilityProbe>();
  f.Step(1);
  EXPECT_EQ(late->visible, 1);
  quiet->SetPosition({0, 0, -5});
  f.Step(1);
  EXPECT_EQ(late->invisible, 1);
  EXPECT_EQ(probe->visible, 1) << "the first box is still decided as before";
}

// Notices report changes, and a renderer counts as not visible before its first pass, so being out
// of view from the start changes nothing.
TEST_F(Visibility, ABoxThatStartsOutOfViewGetsNoNotice) {
  box->SetPosition({0, 0, -10});
  f.Step(2);
  EXPECT_EQ(probe->visible, 0);
  EXPECT_EQ(probe->invisible, 0);
}

TEST_F(Visibility, TheActiveCamerasViewIsPublishedHeadless) {
  // Moved off the origin so that a view left at default values could not pass the checks below.
  cam->gameObject().SetPosition({2, 1, 0});
  f.Step(1);
  const MainView& v = Screen::mainView();
  ASSERT_TRUE(v.valid);
  EXPECT_EQ(v.position, Vec3(2, 1, 0));
  // The camera looks along +z, so a point with its own x and y lies straight ahead and lands in
  // the middle of the 320 by 180 screen: (160, 90).
  Vec3 centre = Screen::WorldToScreenPoint({2, 1, 10});
  EXPECT_NEAR(centre.x, 160.0f, 0.5f);
  EXPECT_NEAR(centre.y, 90.0f, 0.5f);
  Vec3 above = Screen::WorldToScreenPoint({2, 3, 10});
  EXPECT_LT(above.y, 90.0f) << "up in the world is up on screen";
}

// No step is taken: current() and main() have to answer correctly right after each change. The
// changes build on each other, so their order matters.
TEST(CameraChoice, DepthThenMainCameraTagThenLastEnabledRenders) {
  RenderFixture f(160, 90, false);
  Camera *a = nullptr, *b = nullptr, *c = nullptr;
  f.Build([&](Scene& s) {
    a = AddCamera(s, "a");
    b = AddCamera(s, "b", "MainCamera");
    c = AddCamera(s, "c");
  });
  EXPECT_EQ(Camera::current(), b) << "equal depth: the one tagged MainCamera";
  c->depth = 1;
  EXPECT_EQ(Camera::current(), c) << "higher depth wins over the tag";
  EXPECT_EQ(Camera::main(), b) << "main() is the tagged camera even when another renders";
  // Back to equal depth, and with the tag gone next, only the order of enabling is left to decide.
  c->depth = 0;
  b->gameObject().tag = "Untagged";
  // c was created last and would win the tie; turning a off and on makes a the latest instead.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(Camera::current(), a) << "no tag: the camera enabled last";
  EXPECT_EQ(Camera::main(), a) << "no tagged camera: main() is the one that renders";
  // Uses both ways of taking a camera out, an inactive object and a disabled component; either
  // must remove it from the choice.
  a->gameObject().SetActive(false);
  b->SetEnabled(false);
  c->gameObject().SetActive(false);
  EXPECT_EQ(Camera::current(), nullptr);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(SceneRenderSettings, SceneFileSetsFogAndNamedMaterialsWhenActivated) {
  RenderFixture f(160, 90, false);
  // The settings are static, so fog is set to the opposite of the file's value to prove that
  // loading overwrites it.
  RenderSettings::fog = true;
  f.Load(R"({"name": "S", "settings": {"render": {
      "fog": false, "fogMode": "Linear", "fogStartDistance": 1, "fogEndDistance": 9, "ambientLight": [0.1, 0.2, 0.3],
      "materials": {"Bulb": {"color": [1, 0, 0], "enableInstancing": true, "floats": {"_Emission": 2}}}}},
    "objects": [
      {"id": "a", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "material": "Bulb"}]},
      {"id": "b", "components": [{"type": "MeshFilter", "mesh": "sphere"}, {"type": "MeshRenderer", "material": "Bulb"}]},
      {"id": "c", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "color": [0, 1, 0], "texture": "wood"}]},
      {"id": "d", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "color": [0, 1, 0], "texture": "wood"}]},
      {"id": "e", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "color": [0, 1, 0], "texture": "tiles"}]}]})");
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fogMode, FogMode::Linear);
  EXPECT_EQ(RenderSettings::fogEndDistance, 9.0f);
  EXPECT_EQ(RenderSettings::ambientLight, Rgba(0.1f, 0.2f, 0.3f));
  // The checks below index this list and rely on it following the file's order: rs[0] is object a,
  // rs[4] is object e.
  std::vector<MeshRenderer*> rs = f.scene().FindObjectsOfType<MeshRenderer>();
  ASSERT_EQ(rs.size(), 5u);
  // Objects a and b have different meshes, yet the material name alone makes them share one
  // material.
  EXPECT_EQ(rs[0]->sharedMaterial(), rs[1]->sharedMaterial());
  EXPECT_EQ(rs[0]->sharedMaterial()->color, Rgba(1, 0, 0));
  EXPECT_TRUE(rs[0]->sharedMaterial()->enableInstancing);
  EXPECT_EQ(rs[0]->sharedMaterial()->GetFloat("_Emission"), 2.0f);
  EXPECT_EQ(rs[2]->sharedMaterial(), rs[3]->sharedMaterial()) << "equal settings share one material";
  // Object e differs from c and d only in its texture, which is enough for a material of its own.
  EXPECT_NE(rs[2]->sharedMaterial(), rs[4]->sharedMaterial());
  MaterialRef ref{"Bulb"};
  EXPECT_EQ(ref.get(), rs[0]->sharedMaterial().get());

  // A scene with no render block goes back to the defaults.
  f.Load(R"({"name": "T", "objects": []})");
  EXPECT_EQ(RenderSettings::fogMode, RenderSettingsValues{}.fogMode);
  EXPECT_EQ(RenderSettings::ambientLight, RenderSettingsValues{}.ambientLight);
}

// Each block is well-formed JSON, so ParseText accepts it and the mistake comes out in Build. One
// fixture serves all cases because a failed build returns null and nothing is made active.
TEST(SceneRenderSettings, BadRenderBlocksStopTheLoadWithThePath) {
  RenderFixture f(160, 90, false);
  struct Case {
    const char* block;
    const char* path;
  } cases[] = {
      {R"({"fogg": true})", "/settings/render/fogg"},
      {R"({"fogMode": "Thick"})", "/settings/render/fogMode"},
      {R"({"fogDensity": -1})", "/settings/render/fogDensity"},
      {R"({"fogColor": "grey"})", "/settings/render/fogColor"},
      {R"({"materials": {"M": {"colour": [1, 0, 0]}}})", "/settings/render/materials/M"},
      {R"({"materials": {"M": {"floats": {"_Glossiness": "high"}}}})", "/settings/render/materials/M/floats/_Glossiness"},
  };
  for (const Case& c : cases) {
    std::string json = std::string(R"({"name": "S", "settings": {"render": )") + c.block + R"(}, "objects": []})";
    std::string error;
    // Calls the loader directly because f.Load would record the expected error as a test failure.
    auto doc = f.engine().loader().ParseText(json, "bad.json", &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(f.engine().Build(*doc, 1, &error), nullptr) << c.block;
    // A substring search, so the message may say more around the path. An unknown key directly in
    // the block is looked for under its own name, one inside a material under the path of that
    // material.
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

TEST(SceneRenderSettings, LightAndOutlineModesReadByName) {
  RenderFixture f(160, 90, false);
  f.Load(R"({"name": "S", "objects": [
      {"id": "l", "components": [{"type": "Light", "lightType": "Spot", "spotAngle": 45}]},
      {"id": "o", "components": [{"type": "Outline", "mode": "VisibleOnly", "width": 2}]}]})");
  EXPECT_EQ(f.scene().FindObjectOfType<Light>()->type, LightType::Spot);
  EXPECT_EQ(f.scene().FindObjectOfType<Outline>()->mode, Outline::Mode::VisibleOnly);
  std::string error;
  auto doc = f.engine().loader().ParseText(R"({"name": "S", "objects": [
      {"id": "l", "components": [{"type": "Light", "lightType": "Laser"}]}]})", "bad.json", &error);
  ASSERT_TRUE(doc);
  // An unknown enum name must fail the build and not fall back to some default light type.
  EXPECT_EQ(f.engine().Build(*doc, 1, &error), nullptr);
  EXPECT_NE(error.find("lightType"), std::string::npos) << error;
}

// The presets run from 0 to 2, so 7 becomes 2 and -3 becomes 0. The settings are static and need
// no engine here.
TEST(QualityPresets, LevelIsClampedToThePresetsAndBumpsTheVersion) {
  std::uint32_t v = QualitySettings::version();
  QualitySettings::SetQualityLevel(7);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_TRUE(QualitySettings::current().shadows);
  QualitySettings::SetQualityLevel(-3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_LT(QualitySettings::current().renderScale, 1.0f);
  // Compared with "greater than" so that the test does not depend on how far each change raises
  // the version.
  EXPECT_GT(QualitySettings::version(), v);
  // This level stays set after the test ends, since nothing here restores the one before.
  QualitySettings::SetQualityLevel(1);
  EXPECT_EQ(QualitySettings::current().name, "Medium");
}
