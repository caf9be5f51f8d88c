// Look merging: materials that differ in highlight, emission or uv settings as well as colour
// share an instanced run or a static batch, their looks carried per instance or per vertex.
// It changes how many draws the frame takes, never the picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

// The batching fixture with a look of its own on nearly every prop and on the back wall; the
// two rooms' props share meshes but not lamps, so a run over both would light them wrongly.
std::string MixedLookRoom(bool instanced) {
  const char* gloss = R"("floats": {"_Glossiness": 0.7, "_Specular": 0.5})";
  return EditedScene(
      "BatchRoom.json",
      {{"crateA1", gloss, R"("floats": {"_Glossiness": 0.2, "_Specular": 0.9})"},
       {"crateA2", gloss, R"("floats": {"_Glossiness": 0.7, "_Specular": 0.5, "_Emission": 0.3})"},
       {"drumA4", gloss, R"("floats": {"_Glossiness": 0.9, "_Specular": 0.5, "_UVScale": 0.8})"},
       {"crateB1", gloss, R"("floats": {"_Glossiness": 0.5, "_Specular": 0.2, "_Tiling": 2})"},
       {"ballB3", gloss, R"("floats": {"_Glossiness": 0.1, "_Specular": 0.7})"},
       {"wallBack", R"("_UVScale": 0.6)", R"("_UVScale": 0.9)"}},
      instanced);
}

}  // namespace

TEST(LookMerging, LooksShareRunsAndBatchesWithFewerDrawsAndTheSamePixels) {
  // The reference: every renderer drawn on its own, its look in uniforms.
  Image2D plain;
  {
    RenderFixture f(320, 180);
    f.engine().Module<RenderModule>()->renderer().SetStaticBatching(false);
    f.Load(MixedLookRoom(false));
    f.Step(2);
    plain = f.Frame();
    f.Keep(plain, "looks_plain");
  }
  const struct {
    const char* name;
    bool batching, instanced;
  } cases[] = {
      {"static batches", true, false},
      {"instanced runs", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFixture f(320, 180);
    Renderer& renderer = f.engine().Module<RenderModule>()->renderer();
    renderer.SetStaticBatching(c.batching);
    f.Load(MixedLookRoom(c.instanced));
    f.Step(2);
    Image2D merged = f.Frame();
    const RenderStats on = LastFrameRenderStats();
    f.Keep(merged, std::string("looks_on_") + (c.batching ? "b" : "i"));

    renderer.SetLookMerging(false);
    f.Step(1);
    Image2D apart = f.Frame();
    const RenderStats off = LastFrameRenderStats();
    f.Keep(apart, std::string("looks_off_") + (c.batching ? "b" : "i"));

    EXPECT_LT(on.drawCalls, off.drawCalls);
    EXPECT_EQ(on.visibleRenderers, off.visibleRenderers);
    if (c.batching) EXPECT_GT(on.batchDraws, 0);
    else EXPECT_EQ(on.batchDraws, 0);
    EXPECT_GT(on.instancedDraws, 0);
    // Exact for instances; a batch's world positions come from the CPU, a rounding off the
    // shader's, so a prop that joins one may move a channel by one.
    const int tolerance = c.batching ? 1 : 0;
    EXPECT_EQ(DifferingPixels(merged, apart, tolerance), 0);
    EXPECT_EQ(DifferingPixels(merged, plain, tolerance), 0);
    EXPECT_EQ(DifferingPixels(apart, plain, tolerance), 0);

    // And back: the same merged draws again.
    renderer.SetLookMerging(true);
    f.Step(1);
    EXPECT_EQ(LastFrameRenderStats().drawCalls, on.drawCalls);
    EXPECT_EQ(DifferingPixels(merged, f.Frame(), 0), 0);
  }
}
