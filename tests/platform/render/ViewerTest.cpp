// The scene viewer: the free-fly camera and the navigation debug view it draws.
#include <gtest/gtest.h>

#include "platform/core/MeshData.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/FreeFlyCamera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

TEST(FreeFlyCamera, FliesAlongItsViewAndTurnsWithTheMouse) {
  RenderFixture f(160, 90, false);
  FreeFlyCamera* fly = nullptr;
  f.Build([&](Scene& s) {
    SceneObject* o = s.CreateObject("viewer");
    o->AddComponent<Camera>();
    fly = o->AddComponent<FreeFlyCamera>();
  });
  f.Step(1);
  // With a time of 1 second the distance travelled equals the speed.
  fly->Fly({0, 0, 1}, {}, false, 1.0f);
  EXPECT_NEAR(fly->gameObject().position().z, fly->speed, 1e-4f);
  // A time of 0 turns the camera without moving it, so the next call starts from a known place.
  fly->Fly({0, 0, 0}, {90, 0}, false, 0.0f);  // turn right
  fly->Fly({0, 0, 1}, {}, true, 0.5f);
  Vec3 p = fly->gameObject().position();
  // Facing right, forward is now +X. The distance is the speed times the fast multiplier for half
  // a second.
  EXPECT_NEAR(p.x, fly->speed * fly->fastMultiplier * 0.5f, 1e-3f);
  // Far more pitch than a quarter turn, to run into the stop.
  fly->Fly({}, {0, 500}, false, 0.0f);
  EXPECT_LT(Angle(fly->gameObject().forward(), Vec3(0, -1, 0)), 1.5f) << "pitch stops just short of straight down";
}

TEST(FreeFlyCamera, NavigationViewDrawsTheMeshFromItsSourceOnToggle) {
  RenderFixture f(160, 90);
  // The source is static and stands in for real navigation data: three points make one triangle,
  // two make one line.
  FreeFlyCamera::SetNavSource([](Scene&, std::vector<Vec3>& tris, std::vector<Vec3>& lines) {
    tris = {{-2, -1, 4}, {0, 2, 4}, {2, -1, 4}};
    lines = {{-2, -1.5f, 4}, {2, -1.5f, 4}};
  });
  FreeFlyCamera* fly = nullptr;
  f.Build([&](Scene& s) {
    RenderSettings::Reset();
    SceneObject* o = s.CreateObject("viewer");
    o->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    fly = o->AddComponent<FreeFlyCamera>();
  });
  f.Step(1);
  // All 14400 pixels must be black first, so whatever shows after the toggle comes from the debug
  // view.
  EXPECT_EQ(CountNear(f.Frame(), 0, 0, 160, 90, 0, 0, 0, 4), 160 * 90);
  fly->ToggleNavMesh();
  f.Step(1);
  Image2D on = f.Frame();
  f.Keep(on, "navview");
  Vec3 c = Screen::WorldToScreenPoint({0, 0, 4});
  Px mid = PixelAt(on, static_cast<int>(c.x), static_cast<int>(c.y));
  EXPECT_GT(mid.b, 40) << "the translucent nav triangle";
  EXPECT_GT(mid.g, mid.r);
  Vec3 l = Screen::WorldToScreenPoint({0, -1.5f, 4});
  EXPECT_GT(MeanLuma(on, static_cast<int>(l.x) - 1, static_cast<int>(l.y) - 1, static_cast<int>(l.x) + 2, static_cast<int>(l.y) + 2), 30.0f)
      << "the path line";
  fly->ToggleNavMesh();
  // Checked without another Step: switching off must clear the batches at once.
  EXPECT_TRUE(f.scene().System<RenderWorld>()->debugBatches().empty());
  // Removes the source so that later tests do not call this one.
  FreeFlyCamera::SetNavSource({});
}

TEST(SceneViewer, TakesOverTheViewFromTheMainCamera) {
  RenderFixture f(160, 90, false);
  InstallSceneViewer(f.engine());
  Camera* main = nullptr;
  f.Build([&](Scene& s) {
    SceneObject* o = s.CreateObject("player cam");
    o->tag = "MainCamera";
    o->SetPosition({3, 1.6f, -2});
    main = o->AddComponent<Camera>();
  });
  f.Step(1);
  Camera* viewer = Camera::current();
  ASSERT_NE(viewer, nullptr);
  // The scene made only the player's camera, so a different current one must have been added by
  // the viewer.
  EXPECT_NE(viewer, main);
  EXPECT_NE(viewer->gameObject().GetComponent<FreeFlyCamera>(), nullptr);
  // The viewer starts where the main camera stands.
  EXPECT_EQ(viewer->gameObject().position(), Vec3(3, 1.6f, -2));
}
