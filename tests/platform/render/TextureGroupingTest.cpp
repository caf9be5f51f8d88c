// Texture grouping: material textures of one size, format and chain share an array, so a
// program's draws bind it once. It changes how many binds a frame takes, never the picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

// The batching fixture with more kinds of texture: two grey ones (an array of their own
// format), an untextured ball, and three colour ones sharing an array, two of them on crates
// of one look in one room.
std::string MixedTextureRoom(bool instanced) {
  return EditedScene("BatchRoom.json",
                     {{"floorB", R"("texture": "wood")", R"("texture": "concrete")"},
                      {"wallBack", R"("texture": "wallpaper")", R"("texture": "plaster")"},
                      {"crateB2", R"("texture": "tiles")", R"("texture": "wallpaper")"},
                      {"ballB3", R"("texture": "tiles", )", ""}},
                     instanced);
}

}  // namespace

TEST(TextureGrouping, TexturesAlikeShareAnArrayWithFewerBindsAndTheSamePixels) {
  const struct {
    const char* name;
    bool batching, instanced;
  } cases[] = {
      {"static batches", true, false},
      {"each renderer on its own", false, false},
      {"instanced runs", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFixture f(320, 180);
    Renderer& renderer = f.engine().Module<RenderModule>()->renderer();
    renderer.SetStaticBatching(c.batching);
    f.Load(MixedTextureRoom(c.instanced));
    f.Step(2);
    Image2D grouped = f.Frame();
    const RenderStats on = LastFrameRenderStats();
    f.Keep(grouped, std::string("texgroup_on_") + (c.batching ? "b" : "") + (c.instanced ? "i" : ""));

    renderer.SetTextureGrouping(false);
    f.Step(1);
    Image2D apart = f.Frame();
    const RenderStats off = LastFrameRenderStats();
    f.Keep(apart, std::string("texgroup_off_") + (c.batching ? "b" : "") + (c.instanced ? "i" : ""));

    EXPECT_LT(on.textureBinds, off.textureBinds);
    // Textures of one array share a static batch, and an instanced run where the lights allow.
    if (c.batching) EXPECT_LT(on.drawCalls, off.drawCalls);
    else if (c.instanced) EXPECT_LT(on.drawCalls, off.drawCalls);
    else EXPECT_EQ(on.drawCalls, off.drawCalls);
    EXPECT_EQ(on.visibleRenderers, off.visibleRenderers);
    EXPECT_EQ(DifferingPixels(grouped, apart), 0);
    EXPECT_EQ(on.batchDraws > 0, c.batching);
    EXPECT_TRUE(!c.instanced || on.instancedDraws > on.batchDraws);

    // And back: the textures go up grouped again.
    renderer.SetTextureGrouping(true);
    f.Step(1);
    EXPECT_EQ(LastFrameRenderStats().textureBinds, on.textureBinds);
    EXPECT_EQ(DifferingPixels(grouped, f.Frame()), 0);
  }
}
