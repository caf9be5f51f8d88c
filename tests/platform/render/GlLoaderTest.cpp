// The loader: a second context on a thread of its own whose uploads the window's context uses.
#include "platform/render/GlLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

constexpr std::array<std::uint8_t, 16> kTexels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};

GLuint MakeTexture() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

std::array<std::uint8_t, 16> ReadBack(GLuint texture) {
  std::array<std::uint8_t, 16> out{};
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return out;
}

}  // namespace

TEST(GlLoader, AJobRunsOnItsThreadWhatItMakesIsUsedHereAndAStoppedLoadersJobRunsInTheWaiter) {
  for (bool gles : {false, true}) {
    SCOPED_TRACE(gles ? "GLES 3.0" : "GL 3.3");
    RenderFixture f(64, 36, true, gles);
    ASSERT_TRUE(f.hasWindow());
    std::shared_ptr<GlLoader> loader = f.window()->loader();
    ASSERT_TRUE(loader) << "the offscreen driver's EGL display makes contexts without a surface";
    // A job posted before the context is made would run in the waiter (next case).
    ASSERT_TRUE(loader->WaitReady());

    std::thread::id ranOn;
    GLuint made = 0;
    std::atomic<bool> started{false};
    GlLoader::Ticket job = loader->Post([&] {
      started = true;
      ranOn = std::this_thread::get_id();
      made = MakeTexture();
    });
    // Waited for before the loader took it up, it would run here (as below).
    for (int i = 0; i < 5000 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loader->Wait(job);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    ASSERT_NE(made, 0u);
    EXPECT_EQ(ReadBack(made), kTexels);
    loader->Wait(job);  // a second wait returns at once

    // Stopped (as the window does before closing): a job left queued runs where it is waited for.
    loader->Stop();
    EXPECT_FALSE(loader->WaitReady());
    GLuint here = 0;
    job = loader->Post([&] {
      ranOn = std::this_thread::get_id();
      here = MakeTexture();
    });
    loader->Wait(job);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(ReadBack(here), kTexels);
    glDeleteTextures(1, &made);
    glDeleteTextures(1, &here);
  }
}

TEST(GlLoader, TexturesUpOnTheLoaderDrawTheSamePixelsWithTheSameBindsAsOnTheFrameThread) {
  // Grey and colour textures in arrays of their own, batched and instanced.
  const std::string room = EditedScene("BatchRoom.json",
                                       {{"floorB", R"("texture": "wood")", R"("texture": "concrete")"},
                                        {"wallBack", R"("texture": "wallpaper")", R"("texture": "plaster")"}},
                                       true);
  Image2D frames[2];
  RenderStats stats[2];
  for (int withLoader = 0; withLoader < 2; ++withLoader) {
    if (withLoader) unsetenv("FIVEDAYS_NO_GL_LOADER");
    else setenv("FIVEDAYS_NO_GL_LOADER", "1", 1);
    RenderFixture f(320, 180);
    std::shared_ptr<GlLoader> loader = f.window()->loader();
    ASSERT_EQ(loader != nullptr, withLoader == 1);
    // The loader takes the upload up before the first frame asks for it.
    if (loader) {
      ASSERT_TRUE(loader->WaitReady());
    }
    f.Load(room);
    if (loader) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    f.Step(2);
    frames[withLoader] = f.Frame();
    stats[withLoader] = LastFrameRenderStats();
  }
  unsetenv("FIVEDAYS_NO_GL_LOADER");
  EXPECT_EQ(DifferingPixels(frames[0], frames[1], 0), 0);
  EXPECT_EQ(stats[0].textureBinds, stats[1].textureBinds);
  EXPECT_EQ(stats[0].drawCalls, stats[1].drawCalls);
  EXPECT_GT(stats[1].textureBinds, 1);
}

TEST(GlLoader, TexturesTheLoaderFindsItselfGoUpOnceWithTheOthersAlike) {
  // The scene file names wood and tiles; a model's parse (here: more) adds metal and wood again.
  // All three are 512-texel colour pictures: one array, each texture once, and the preload
  // asking for metal afterwards finds it on its way up.
  RenderFixture f(64, 36);
  std::shared_ptr<GlLoader> loader = f.window()->loader();
  ASSERT_TRUE(loader && loader->WaitReady());
  TextureCache cache;
  cache.SetLoader(loader);
  cache.ReadAndUpload({"wood", "tiles"}, [] { return std::vector<std::string>{"metal", "wood", ""}; });
  cache.Prefetch("metal");
  cache.ReadAndUpload({"metal", "wood"});
  cache.Load({"metal", "tiles"});
  const TextureSlot wood = cache.Get("wood"), tiles = cache.Get("tiles"), metal = cache.Get("metal");
  EXPECT_EQ(metal.array, wood.array);
  EXPECT_EQ(tiles.array, wood.array);
  EXPECT_FALSE(metal.white());
  std::vector<float> layers = {wood.layer, tiles.layer, metal.layer};
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, (std::vector<float>{0, 1, 2}));
}
