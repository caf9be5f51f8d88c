// Screenshot tests: each draws a small scene under the offscreen driver and checks pixels.
#include <gtest/gtest.h>

#include "platform/core/MeshData.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

// Self-lit, so a shape shows its own colour whatever the lights do.
SceneObject* AddShape(Scene& s, const std::string& name, const std::string& mesh, Vec3 pos, Vec3 scale, Rgba color,
                      float emission = 1.0f) {
  // The returned object is placed and coloured but nothing is drawn yet; the caller must still run
  // a Step before reading pixels.
  SceneObject* o = s.CreateObject(name);
  o->SetPosition(pos);
  o->SetLocalScale(scale);
  o->AddComponent<MeshFilter>()->mesh = mesh;
  auto* r = o->AddComponent<MeshRenderer>();
  r->color = color;
  // Only a positive emission is stored. Passing 0 leaves the shape to the scene's lights, which
  // the shadow test needs for its floor and block.
  if (emission > 0) r->floats.items.emplace_back("_Emission", emission);
  return o;
}

// The default tag matters when a scene has several cameras: at equal depth the one tagged
// MainCamera renders, so a second camera should be given another tag.
Camera* AddCamera(Scene& s, const std::string& name, Vec3 pos, Vec3 euler, const std::string& tag = "MainCamera") {
  SceneObject* o = s.CreateObject(name);
  o->tag = tag;
  o->SetPosition(pos);
  o->SetEulerAngles(euler);
  return o->AddComponent<Camera>();
}

void Dark() {
  // These settings are static and outlive a test, so the reset clears what an earlier one left
  // behind, such as fog. It has to come before the ambient colour is set, or it would overwrite
  // it.
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0, 0, 0, 1};
}

// The screen rectangle of a world box, from the published main view.
struct Rect {
  // Pixel coordinates with y growing downwards, so y0 is the top edge and y1 the bottom.
  int x0, y0, x1, y1;
};
Rect ScreenRect(Vec3 lo, Vec3 hi) {
  // Starts inside out, so the first corner replaces all four values. The view it projects through
  // is published by a frame, so a Step must have run before this is called.
  Rect r{100000, 100000, -100000, -100000};
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the corner: i = 5 is binary 101 and takes hi.x, lo.y and hi.z.
    Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    Vec3 s = Screen::WorldToScreenPoint(p);
    r.x0 = std::min(r.x0, static_cast<int>(s.x));
    r.y0 = std::min(r.y0, static_cast<int>(s.y));
    r.x1 = std::max(r.x1, static_cast<int>(s.x));
    r.y1 = std::max(r.y1, static_cast<int>(s.y));
  }
  return r;
}

}  // namespace

// Draws the same scene with and without fog and compares each box with itself. By the usual
// exponential-squared formula, exp(-(density * distance)^2), a density of 0.1 leaves about 0.97 of
// the light at distance 1.75 and about 0.33 at 10.5, the front faces of the two boxes. The limits
// of 0.9 and 0.6 leave room around those values.
TEST(Fog, DarkensFarObjectButNotNearOne) {
  RenderFixture f(320, 180);
  f.Build([](Scene& s) {
    Dark();
    AddShape(s, "near", "box", {-0.6f, 0, 2}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.9f, 0.9f});
    AddShape(s, "far", "box", {3.5f, 0, 12}, {3, 3, 3}, {0.9f, 0.9f, 0.9f});
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0})->backgroundColor = {0, 0, 0, 1};
  });
  f.Step(1);
  // The corners are position plus and minus half the scale: -0.6 with a width of 0.5 gives -0.85
  // to -0.35.
  Rect nearR = ScreenRect({-0.85f, -0.25f, 1.75f}, {-0.35f, 0.25f, 2.25f});
  Rect farR = ScreenRect({2, -1.5f, 10.5f}, {5, 1.5f, 13.5f});
  auto centre = [](const Image2D& img, Rect r) {
    int cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    // A patch of 6 by 6 pixels, as the end coordinates are not included.
    return MeanLuma(img, cx - 3, cy - 3, cx + 3, cy + 3);
  };
  // Taken before the fog is switched on, since the next Step draws over this picture.
  Image2D clear = f.Frame();
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::ExponentialSquared;
  RenderSettings::fogDensity = 0.1f;
  RenderSettings::fogColor = {0, 0, 0, 1};
  f.Step(1);
  Image2D foggy = f.Frame();
  f.Keep(clear, "fog_off");
  f.Keep(foggy, "fog_on");
  // The ratios below are measured against these values, so the test stops here if either box is
  // not clearly lit without fog.
  ASSERT_GT(centre(clear, nearR), 150.0f);
  ASSERT_GT(centre(clear, farR), 150.0f);
  EXPECT_GT(centre(foggy, nearR), 0.9f * centre(clear, nearR));
  EXPECT_LT(centre(foggy, farR), 0.6f * centre(clear, farR));
}

class OutlineTest : public testing::Test {
 protected:
  RenderFixture f{320, 180};
  // Plain pointers into the scene, which SetUp fills in. The tests change the objects through them
  // between frames.
  Outline* outline = nullptr;
  SceneObject* wall = nullptr;

  void SetUp() override {
    f.Build([this](Scene& s) {
      Dark();
      SceneObject* item = AddShape(s, "item", "box", {0, 0, 5}, {1, 1, 1}, {0.5f, 0.5f, 0.5f});
      outline = item->AddComponent<Outline>();
      outline->color = {0, 1, 0, 1};
      outline->width = 16;  // 4 pixels at this 180-line picture
      // Stands at z 3 between the camera and the item, and is large enough to cover the item and
      // its outline. It starts inactive, so a test that wants it must switch it on.
      wall = AddShape(s, "wall", "box", {0, 0, 3}, {4, 4, 0.2f}, {0.3f, 0.2f, 0.2f});
      wall->SetActive(false);
      AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0})->backgroundColor = {0, 0, 0, 1};
    });
  }
  // Tolerance 40 means red and blue of at most 40 and green of at least 215. The grey item has
  // equal channels and the wall has no more green than red, so neither is counted.
  int GreenPixels(const Image2D& img) { return CountNear(img, 0, 0, img.width, img.height, 0, 255, 0, 40); }
};

TEST_F(OutlineTest, VisibleOnlyOutlineRingsTheVisibleObject) {
  outline->mode = Outline::Mode::VisibleOnly;
  f.Step(1);
  Image2D img = f.Frame();
  f.Keep(img, "outline_visible");
  // Used for the centre of the item. The front face at z 4.5 is nearest the camera and so sets the
  // outer edges of the whole box on screen.
  Rect r = ScreenRect({-0.5f, -0.5f, 4.5f}, {0.5f, 0.5f, 5.5f});
  int cy = (r.y0 + r.y1) / 2, cx = (r.x0 + r.x1) / 2;
  // A band just outside each edge of the front face is green; the face itself is not.
  Rect face = ScreenRect({-0.5f, -0.5f, 4.5f}, {0.5f, 0.5f, 4.5f});
  // (4 rows or columns of probe, the band is 3 to 4 pixels wide)
  EXPECT_GE(CountNear(img, face.x0 - 6, cy - 2, face.x0, cy + 2, 0, 255, 0, 40), 8);
  // Starts one pixel further out because x1 is rounded down and that pixel can still belong to the
  // face. The probe is 6 by 4 pixels, and 8 green ones mean an average of two in each of its four
  // rows, below the expected band width.
  EXPECT_GE(CountNear(img, face.x1 + 1, cy - 2, face.x1 + 7, cy + 2, 0, 255, 0, 40), 8);
  EXPECT_GE(CountNear(img, cx - 2, face.y0 - 6, cx + 2, face.y0, 0, 255, 0, 40), 8);
  EXPECT_GE(CountNear(img, cx - 2, face.y1 + 1, cx + 2, face.y1 + 7, 0, 255, 0, 40), 8);
  // A 10 by 10 patch in the middle of the face, where a single green pixel fails the test.
  EXPECT_EQ(CountNear(img, cx - 5, cy - 5, cx + 5, cy + 5, 0, 255, 0, 40), 0);
  EXPECT_EQ(LastFrameRenderStats().outlines, 1);
}

TEST_F(OutlineTest, VisibleOnlyOutlineDoesNotShowThroughAWall) {
  outline->mode = Outline::Mode::VisibleOnly;
  wall->SetActive(true);
  f.Step(1);
  Image2D img = f.Frame();
  f.Keep(img, "outline_behind_wall");
  EXPECT_EQ(GreenPixels(img), 0);

  // The same object outlined in the show-through mode proves the outline was there to hide.
  outline->mode = Outline::Mode::All;
  // The mode change shows only in a newly drawn frame, so the picture is read again after this
  // Step.
  f.Step(1);
  EXPECT_GT(GreenPixels(f.Frame()), 100);
}

TEST_F(OutlineTest, DisabledOutlineDrawsNothing) {
  // Switched off before the first Step, so no frame has been drawn with the outline on.
  outline->SetEnabled(false);
  f.Step(1);
  EXPECT_EQ(GreenPixels(f.Frame()), 0);
}

TEST(ActiveCamera, SwitchingTheActiveCameraChangesThePicture) {
  RenderFixture f(160, 90);
  Camera* playerCam = nullptr;
  Camera* hideCam = nullptr;
  f.Build([&](Scene& s) {
    Dark();
    // Each box sits straight ahead of one camera, 20 units apart, so the colour at the centre
    // pixel tells which camera drew the frame.
    AddShape(s, "red", "box", {0, 0, 5}, {3, 3, 1}, {1, 0, 0});
    AddShape(s, "blue", "box", {20, 0, 5}, {3, 3, 1}, {0, 0, 1});
    playerCam = AddCamera(s, "player", {0, 0, 0}, {0, 0, 0});
    hideCam = AddCamera(s, "hide", {20, 0, 0}, {0, 0, 0}, "Untagged");
    hideCam->gameObject().SetActive(false);
  });
  // Reads the frame anew on each call, so it shows the state as of the last Step.
  auto centre = [&] { return PixelAt(f.Frame(), 80, 45); };
  f.Step(1);
  EXPECT_GT(centre().r, 200);
  EXPECT_LT(centre().b, 50);
  // A hiding place: the player's camera object goes off, the hiding camera's comes on.
  playerCam->gameObject().SetActive(false);
  hideCam->gameObject().SetActive(true);
  // Both switches are made before this Step, so no frame is drawn with both cameras off or both
  // on.
  f.Step(1);
  EXPECT_GT(centre().b, 200);
  EXPECT_LT(centre().r, 50);
  EXPECT_EQ(Camera::current(), hideCam);
  // Both on: the higher depth renders.
  playerCam->gameObject().SetActive(true);
  playerCam->depth = 5;
  f.Step(1);
  EXPECT_GT(centre().r, 200);
}

TEST(Shadows, KeyLightCastsAShadowOnlyOnTheHighPreset) {
  RenderFixture f(320, 180);
  f.Build([](Scene& s) {
    Dark();
    // Emission is 0 here and on the block: a self-lit floor would hide the shadow.
    AddShape(s, "floor", "plane", {0, 0, 0}, {20, 1, 20}, {0.8f, 0.8f, 0.8f}, 0.0f);
    AddShape(s, "block", "box", {0, 0.5f, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f}, 0.0f);
    SceneObject* lo = s.CreateObject("key");
    lo->SetPosition({0, 6, -3});
    // From height 6 and z -3, the ray over the block's far top edge (height 1, z 0.5) drops 5
    // while moving 3.5 forward, so it reaches the floor at z 1.2. The shadow therefore covers z
    // 0.5 to 1.2.
    lo->SetEulerAngles({60, 0, 0});
    auto* l = lo->AddComponent<Light>();
    l->type = LightType::Spot;
    l->intensity = 3;
    l->range = 20;
    l->spotAngle = 70;
    l->shadows = true;
    AddCamera(s, "cam", {0, 6, -0.01f}, {90, 0, 0});
  });
  // Straight down: the shadow falls on the floor just past the block's far edge (+Z, up on screen).
  auto shade = [&] {
    // z 0.8 lies inside that shadow and near the middle of the light cone. The camera sees it past
    // the block too: its line of sight is at about z 0.67 at the height of the block's top, beyond
    // the edge at 0.5.
    Vec3 p = Screen::WorldToScreenPoint({0, 0, 0.8f});
    return MeanLuma(f.Frame(), static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 2, static_cast<int>(p.x) + 2,
                    static_cast<int>(p.y) + 2);
  };
  QualitySettings::SetQualityLevel(2);
  f.Step(1);
  float high = shade();
  f.Keep(f.Frame(), "shadow_high");
  // Only the quality level changes between the two pictures, so a difference at the probe comes
  // from the preset.
  QualitySettings::SetQualityLevel(1);
  f.Step(1);
  float medium = shade();
  EXPECT_LT(high, 0.6f * medium);
  // The floor must be lit without the shadow; otherwise a dark value on the high preset would
  // prove nothing.
  EXPECT_GT(medium, 60.0f);
}

TEST(Brightness, FinalPassBrightensShadowsAndKeepsBlack) {
  RenderFixture f(160, 90);
  f.Build([](Scene& s) {
    Dark();
    AddShape(s, "grey", "box", {0, 0, 5}, {3, 3, 1}, {0.35f, 0.35f, 0.35f});
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0})->backgroundColor = {0, 0, 0, 1};
  });
  f.Step(1);
  Px normal = PixelAt(f.Frame(), 80, 45);
  QualitySettings::SetBrightness(1.6f);
  f.Step(1);
  Image2D bright = f.Frame();
  // Brightness is static, so it is put back as soon as the bright frame has been copied, ahead of
  // the checks, and does not carry into later tests.
  QualitySettings::SetBrightness(1.0f);
  EXPECT_GT(PixelAt(bright, 80, 45).r, normal.r + 20);
  // A corner pixel shows the black background, which a brightness step that added a constant would
  // lift.
  EXPECT_LT(PixelAt(bright, 2, 2).r, 3);
}

// Debug geometry first asked for after some frames (the nav mesh view) draws in its colour
// over the scene and leaves the rest of the picture as it was.
TEST(DebugGeometry, TrianglesAddedAfterTheFirstFramesDrawOverTheScene) {
  RenderFixture f(160, 90);
  Scene& scene = f.Build([](Scene& s) {
    Dark();
    AddShape(s, "grey", "box", {0, 0, 5}, {6, 3, 1}, {0.35f, 0.35f, 0.35f});
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0})->backgroundColor = {0, 0, 0, 1};
  });
  f.Step(2);
  const Image2D before = f.Frame();
  scene.System<RenderWorld>()->AddDebugTriangles({{-0.5f, -0.5f, 3}, {0, 0.5f, 3}, {0.5f, -0.5f, 3}}, {1, 0, 0, 1});
  f.Step(1);
  const Image2D after = f.Frame();
  const Px centre = PixelAt(after, 80, 45);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 20);
  // The box beside the triangle is drawn as before.
  const Px side = PixelAt(before, 40, 45);
  EXPECT_GT(side.r, 50);
  EXPECT_EQ(PixelAt(after, 40, 45).r, side.r);
  EXPECT_EQ(PixelAt(after, 40, 45).g, side.g);
}

// A render scale below 1 draws the 3D picture smaller and filters it up to the window: the
// frame keeps the window's size, the scene's pixel count follows the scale, and the picture
// is the full-size one but for softened edges.
TEST(RenderScale, ASmallerScenePictureFillsTheWindowAndMatchesTheFullOne) {
  RenderFixture f(320, 180);
  f.Build([](Scene& s) {
    Dark();
    AddShape(s, "back", "plane", {0, 0, 6}, {6, 1, 4}, {0.3f, 0.5f, 0.7f}, 0.8f)->SetEulerAngles({-90, 0, 0});
    AddShape(s, "box", "box", {-0.8f, 0, 4}, {1.2f, 1.2f, 1.2f}, {0.9f, 0.6f, 0.2f});
    SceneObject* lamp = s.CreateObject("lamp");
    lamp->SetPosition({1, 1, 3});
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 6;
    l->intensity = 1.5f;
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0})->backgroundColor = {0, 0, 0, 1};
  });
  f.Step(1);
  const Image2D full = f.Frame();
  ASSERT_EQ(LastFrameRenderStats().sceneWidth, 320);
  struct Case {
    int preset;
    float playerScale;
    int w, h;
  };
  for (const Case& c : {Case{1, 0.5f, 160, 90}, Case{1, 0.75f, 240, 135}, Case{0, 1.0f, 160, 90}, Case{0, 0.5f, 80, 45}}) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " scale " + std::to_string(c.playerScale));
    QualitySettings::SetQualityLevel(c.preset);
    QualitySettings::SetRenderScale(c.playerScale);
    f.Step(1);
    const Image2D small = f.Frame();
    const RenderStats stats = LastFrameRenderStats();
    QualitySettings::SetQualityLevel(1);
    QualitySettings::SetRenderScale(1.0f);
    EXPECT_EQ(stats.sceneWidth, c.w);
    EXPECT_EQ(stats.sceneHeight, c.h);
    ASSERT_EQ(small.width, full.width);
    ASSERT_EQ(small.height, full.height);
    // Away from edges the colours agree; a filtered edge may differ a lot, but only there.
    long sum = 0;
    int far = 0;
    for (int y = 0; y < full.height; ++y)
      for (int x = 0; x < full.width; ++x) {
        Px a = PixelAt(full, x, y), b = PixelAt(small, x, y);
        int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        sum += d;
        far += d > 24;
      }
    const int pixels = full.width * full.height;
    // A quarter-size picture (80 x 45 here) blurs a band of about two window pixels round every edge.
    EXPECT_LT(static_cast<double>(sum) / pixels, 5.0);
    EXPECT_LT(far, pixels / 15);
    f.Keep(small, "render_scale_" + std::to_string(c.w));
  }
  f.Keep(full, "render_scale_full");
}

// Boxes of one mesh, with one colour (one shared material) or four (four materials that
// differ only in colour, which instancing carries per instance): one draw either way, and
// pixel for pixel the picture of one draw per box.
TEST(Instancing, RenderersSharingMeshAndInstancedMaterialsDrawInOneCall) {
  struct Case {
    const char* name;
    int colours;
    float mirror;  // -1: every box mirrored, which turns the winding
  };
  for (const Case c : {Case{"one colour", 1, 1}, Case{"four colours", 4, 1}, Case{"mirrored", 4, -1}}) {
    SCOPED_TRACE(c.name);
    RenderFixture f(160, 90);
    // Still boxes would be merged into a static batch first; this is about instancing.
    f.engine().Module<RenderModule>()->renderer().SetStaticBatching(false);
    std::vector<MeshRenderer*> boxes;
    const Rgba palette[] = {{0.7f, 0.6f, 0.2f}, {0.2f, 0.5f, 0.9f}, {0.9f, 0.2f, 0.3f}, {0.3f, 0.8f, 0.3f}};
    f.Build([&](Scene& s) {
      Dark();
      // Faces shaded by their normals, so a wrong winding (the far faces drawn) would show.
      if (c.mirror < 0) RenderSettings::ambientLight = {0.5f, 0.5f, 0.5f, 1};
      for (int i = 0; i < 40; ++i) {
        SceneObject* o = AddShape(s, "b", "box", {static_cast<float>(i % 8) - 3.5f, static_cast<float>(i / 8) - 2.0f, 10},
                                  {0.5f * c.mirror, 0.5f, 0.5f}, palette[i % c.colours]);
        auto* r = o->GetComponent<MeshRenderer>();
        r->enableInstancing = true;
        boxes.push_back(r);
      }
      AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0});
    });
    f.Step(1);
    Image2D instanced = f.Frame();
    RenderStats one = LastFrameRenderStats();
    EXPECT_EQ(one.visibleRenderers, 40);
    EXPECT_EQ(one.drawCalls, 1);
    EXPECT_EQ(one.instancedDraws, 1);

    // Switching instancing off on the materials splits every renderer again.
    for (int i = 0; i < c.colours; ++i) boxes[static_cast<std::size_t>(i)]->sharedMaterial()->enableInstancing = false;
    f.Step(1);
    RenderStats many = LastFrameRenderStats();
    EXPECT_EQ(many.drawCalls, 40);
    EXPECT_EQ(many.programBinds, one.programBinds);
    EXPECT_EQ(many.textureBinds, one.textureBinds);
    // Same picture either way.
    Image2D plain = f.Frame();
    EXPECT_EQ(CountNear(plain, 0, 0, 160, 90, 0, 0, 0, 0), CountNear(instanced, 0, 0, 160, 90, 0, 0, 0, 0));
    // Pixel for pixel, not only the same coverage.
    ASSERT_EQ(plain.rgba.size(), instanced.rgba.size());
    int differing = 0;
    for (std::size_t i = 0; i < plain.rgba.size(); ++i) differing += std::abs(plain.rgba[i] - instanced.rgba[i]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // Interned materials outlive the scene: put them back as the next case makes them.
    for (int i = 0; i < c.colours; ++i) boxes[static_cast<std::size_t>(i)]->sharedMaterial()->enableInstancing = true;
  }
}

TEST(OwnMaterial, ChangesOneRendererOnlyWhileSharedChangesAll) {
  RenderFixture f(160, 90);
  MeshRenderer* left = nullptr;
  MeshRenderer* right = nullptr;
  f.Build([&](Scene& s) {
    Dark();
    left = AddShape(s, "l", "box", {-1.5f, 0, 5}, {1.5f, 1.5f, 1}, {1, 1, 1})->GetComponent<MeshRenderer>();
    right = AddShape(s, "r", "box", {1.5f, 0, 5}, {1.5f, 1.5f, 1}, {1, 1, 1})->GetComponent<MeshRenderer>();
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0});
  });
  // Equal settings give both renderers the same material. The rest of the test depends on that
  // starting point.
  ASSERT_EQ(left->sharedMaterial(), right->sharedMaterial());
  // Gives the left box a material of its own, so the red does not reach the right one.
  left->ownMaterial().SetColor({1, 0, 0});
  f.Step(1);
  Image2D a = f.Frame();
  // Aims at the front faces: the boxes are 1 deep around z 5, so these are at z 4.5.
  Vec3 lp = Screen::WorldToScreenPoint({-1.5f, 0, 4.5f}), rp = Screen::WorldToScreenPoint({1.5f, 0, 4.5f});
  // Green tells the two apart, being near 0 for red and near 255 for the white that the right box
  // keeps.
  EXPECT_LT(PixelAt(a, static_cast<int>(lp.x), static_cast<int>(lp.y)).g, 30);
  EXPECT_GT(PixelAt(a, static_cast<int>(rp.x), static_cast<int>(rp.y)).g, 200);
  right->sharedMaterial()->SetColor({0, 0, 1});
  f.Step(1);
  Image2D b = f.Frame();
  EXPECT_GT(PixelAt(b, static_cast<int>(rp.x), static_cast<int>(rp.y)).b, 200);
  // Had the left box followed the shared material to blue, its red would have dropped to near 0.
  EXPECT_GT(PixelAt(b, static_cast<int>(lp.x), static_cast<int>(lp.y)).r, 200);
}

TEST(GreyTexture, DrawsGreyWithBothOfItsShades) {
  // Opaque grey pictures go to the GPU as one channel; they must still read back as grey.
  RenderFixture f(160, 90);
  f.Build([&](Scene& s) {
    Dark();
    SceneObject* o = AddShape(s, "quad", "box", {0, 0, 3}, {4, 4, 0.1f}, {1, 1, 1});
    o->GetComponent<MeshRenderer>()->texture = "checker";
    AddCamera(s, "cam", {0, 0, 0}, {0, 0, 0});
  });
  f.Step(1);
  Image2D img = f.Frame();
  int light = 0, dark = 0;
  for (int y = 20; y < 70; ++y)
    for (int x = 40; x < 120; ++x) {
      Px p = PixelAt(img, x, y);
      EXPECT_LE(std::abs(p.r - p.g) + std::abs(p.g - p.b), 2) << "at " << x << "," << y;
      if (std::abs(p.r - p.g) + std::abs(p.g - p.b) > 2) return;
      light += p.r > 180 ? 1 : 0;
      dark += p.r < 90 ? 1 : 0;
    }
  EXPECT_GT(light, 500);
  EXPECT_GT(dark, 500);
}
