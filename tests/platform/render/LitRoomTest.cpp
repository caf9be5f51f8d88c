/*
 * Draws the LitRoom.json scene at three quality levels and judges the frames by their mean
 * brightness instead of comparing them with stored pictures. One test also compares regions of a
 * frame with and without fog. The other repeats the levels on GLES with an outline, instancing,
 * fog and raised brightness switched on, and treats any new log warning as a failure. Quality,
 * brightness and fog are global settings, so both tests finish at level 1 with fog off.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

TEST(LitRoom, DrawsLitTexturedRoomOnEveryPreset) {
  RenderFixture f(640, 360);
  f.LoadFile("LitRoom.json");
  for (int level : {0, 1, 2}) {
    QualitySettings::SetQualityLevel(level);
    f.Step(2);
    Image2D img = f.Frame();
    f.Keep(img, "litroom_q" + std::to_string(level));
    float mean = MeanLuma(img, 0, 0, img.width, img.height);
    // The wide limits only catch frames that are nearly black or washed out, so the levels may
    // differ in look.
    EXPECT_GT(mean, 20.0f) << "preset " << level;
    EXPECT_LT(mean, 200.0f) << "preset " << level;
  }
  // Dark mode: the far wall sinks into the fog, the table in front stays.
  QualitySettings::SetQualityLevel(1);
  f.Step(1);
  Image2D clear = f.Frame();
  RenderSettings::fog = true;
  f.Step(1);
  Image2D foggy = f.Frame();
  f.Keep(foggy, "litroom_fog");
  const int w = clear.width, h = clear.height;
  // Dividing by the clear frame cancels the room's own lighting and leaves only the fog's share.
  // At 640 x 360 this region is x 288 to 352 and y 72 to 126.
  float farWall = MeanLuma(foggy, w * 45 / 100, h * 20 / 100, w * 55 / 100, h * 35 / 100) /
                  MeanLuma(clear, w * 45 / 100, h * 20 / 100, w * 55 / 100, h * 35 / 100);
  float nearFloor = MeanLuma(foggy, w * 40 / 100, h * 90 / 100, w * 60 / 100, h) / MeanLuma(clear, w * 40 / 100, h * 90 / 100, w * 60 / 100, h);
  EXPECT_LT(farWall, 0.7f);
  EXPECT_GT(nearFloor, 0.85f);
  RenderSettings::fog = false;
}

// The phone build runs the same shaders on GLES 3.0: every pass must build and draw there too.
TEST(LitRoom, EveryPassBuildsAndDrawsOnGles3) {
  // Counted before the fixture exists, so that warnings from building shaders during its setup are
  // included.
  int warnings = log::WarningCount();
  RenderFixture f(320, 180, true, true);
  ASSERT_TRUE(f.hasWindow());
  ASSERT_TRUE(f.window()->isGles()) << f.window()->glRenderer();
  f.LoadFile("LitRoom.json");
  SceneObject* ball = f.scene().Find("ball");
  ASSERT_NE(ball, nullptr);
  ball->AddComponent<Outline>()->mode = Outline::Mode::VisibleOnly;
  for (MeshRenderer* r : f.scene().FindObjectsOfType<MeshRenderer>()) r->sharedMaterial()->enableInstancing = true;
  RenderSettings::fog = true;
  QualitySettings::SetBrightness(1.2f);
  for (int level : {0, 1, 2}) {
    QualitySettings::SetQualityLevel(level);
    f.Step(1);
    Image2D img = f.Frame();
    f.Keep(img, "gles_q" + std::to_string(level));
    EXPECT_GT(MeanLuma(img, 0, 0, img.width, img.height), 15.0f) << "preset " << level;
  }
  QualitySettings::SetBrightness(1.0f);
  QualitySettings::SetQualityLevel(1);
  RenderSettings::fog = false;
  EXPECT_EQ(log::WarningCount(), warnings) << "a shader or GL call failed on GLES";
}
