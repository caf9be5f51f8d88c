#include <gtest/gtest.h>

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
    EXPECT_GT(mean, 20.0f) << "preset " << level;
    EXPECT_LT(mean, 200.0f) << "preset " << level;
  }
  RenderSettings::fog = true;
  f.Step(1);
  f.Keep(f.Frame(), "litroom_fog");
  QualitySettings::SetQualityLevel(1);
}
