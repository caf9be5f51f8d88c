// The 2D pass the UI draws through, the window and the screenshot.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/core/DrawList2D.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

// N is never read inside the class; it only makes each instantiation a type of its own. Systems
// are added under their typeid, so a scene can hold TestOverlay<1> and TestOverlay<2> side by
// side.
template <int N>
class TestOverlay : public Overlay2D {
 public:
  explicit TestOverlay(int order) : order_(order) {}
  DrawList2D list;
  const DrawList2D* drawList() const override { return &list; }
  int order() const override { return order_; }

  // Appends one quad as four vertices, two triangles and a batch of its own, so every call adds
  // exactly one batch. Corners run clockwise on screen from (x0, y0), with uv 0 to 1 across the
  // picture. The default clip size of -1 leaves the quad unclipped. The batch stores only the
  // image's address, so the caller must keep the picture alive while frames are drawn.
  void Rect(float x0, float y0, float x1, float y1, std::array<std::uint8_t, 4> c, const Image2D* image = nullptr,
            int clipX = 0, int clipY = 0, int clipW = -1, int clipH = -1) {
    // Taken before the pushes, because indices count from the start of the whole vertex list. A
    // second quad gets base 4 and indices 4, 5, 6, 4, 6, 7, and its batch starts at index 6.
    auto base = static_cast<std::uint32_t>(list.vertices.size());
    list.vertices.push_back({x0, y0, 0, 0, c[0], c[1], c[2], c[3]});
    list.vertices.push_back({x1, y0, 1, 0, c[0], c[1], c[2], c[3]});
    list.vertices.push_back({x1, y1, 1, 1, c[0], c[1], c[2], c[3]});
    list.vertices.push_back({x0, y1, 0, 1, c[0], c[1], c[2], c[3]});
    auto first = static_cast<std::uint32_t>(list.indices.size());
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + i);
    list.batches.push_back({image, first, 6, clipX, clipY, clipW, clipH});
  }

 private:
  int order_;
};

}  // namespace

TEST(Overlay, DrawsColouredTexturedAndClippedTrianglesOverTheScene) {
  RenderFixture f(160, 90);
  Image2D checker;
  checker.width = checker.height = 2;
  // Without filtering, a probe inside a texel reads that texel's exact colour and no blend with
  // its neighbours.
  checker.linearFilter = false;
  // Rows run from the top: green, blue, then blue, green. The probe at (90, 20) has uv (0.25,
  // 0.25) and hits the first texel; (110, 40) has uv (0.75, 0.75) and hits the last.
  checker.rgba = {0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
  TestOverlay<0>* ui = nullptr;
  f.Build([&](Scene& s) {
    auto o = std::make_unique<TestOverlay<0>>(0);
    // The raw pointer is taken before the move hands ownership to the scene; the test goes on
    // filling the list through it.
    ui = o.get();
    s.AddSystem(typeid(TestOverlay<0>), std::move(o));
    s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {1, 1, 1, 1};
  });
  ui->Rect(10, 10, 60, 40, {255, 0, 0, 255});
  ui->Rect(80, 10, 120, 50, {255, 255, 255, 255}, &checker);
  // The quad spans the full width, but its clip covers only x 0 to 40, so x = 20 is black and x =
  // 60 keeps the white background.
  ui->Rect(0, 60, 160, 80, {0, 0, 0, 255}, nullptr, 0, 60, 40, 20);
  ui->Rect(130, 10, 150, 30, {0, 0, 0, 128});
  f.Step(1);
  Image2D img = f.Frame();
  f.Keep(img, "overlay");
  EXPECT_GT(PixelAt(img, 30, 25).r, 240);
  EXPECT_LT(PixelAt(img, 30, 25).g, 15);
  EXPECT_GT(PixelAt(img, 5, 5).g, 240) << "the 3D picture (white background) shows around";
  EXPECT_GT(PixelAt(img, 90, 20).g, 240) << "top-left texel";
  EXPECT_GT(PixelAt(img, 110, 20).b, 240) << "top-right texel";
  EXPECT_GT(PixelAt(img, 110, 40).g, 240) << "bottom-right texel";
  EXPECT_LT(PixelAt(img, 20, 70).luma(), 10) << "inside the clip";
  EXPECT_GT(PixelAt(img, 60, 70).luma(), 240) << "outside the clip";
  // 255 * (1 - 128/255) = 127.
  EXPECT_NEAR(PixelAt(img, 140, 20).r, 127, 4) << "half-transparent black over white";

  // A new version of the picture is uploaded again.
  checker.rgba[0] = 255;
  checker.rgba[1] = 0;
  // The pixels changed in place behind the same address, so the version is what marks the picture
  // as new. Its first texel goes from green to red.
  ++checker.version;
  f.Step(1);
  EXPECT_GT(PixelAt(f.Frame(), 90, 20).r, 240);
  EXPECT_EQ(LastFrameRenderStats().drawCalls, 4 + 0) << "one call per batch, no 3D objects";
}

TEST(Overlay, ACoverageOnlyPictureDrawsAsWhiteWithThatAlphaTintedByTheVertexColour) {
  // Glyph atlases keep one byte a texel; on screen they must match the RGBA picture they replace.
  RenderFixture f(160, 90);
  Image2D coverage, rgba;
  coverage.width = coverage.height = rgba.width = rgba.height = 2;
  coverage.linearFilter = rgba.linearFilter = false;
  coverage.format = PixelFormat::Alpha8;
  coverage.rgba = {255, 0, 128, 64};
  // Builds the reference by widening each coverage byte to a white texel with that alpha.
  for (std::uint8_t a : coverage.rgba) rgba.rgba.insert(rgba.rgba.end(), {255, 255, 255, a});
  TestOverlay<3>* ui = nullptr;
  f.Build([&](Scene& s) {
    auto o = std::make_unique<TestOverlay<3>>(0);
    ui = o.get();
    s.AddSystem(typeid(TestOverlay<3>), std::move(o));
    s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
  });
  ui->Rect(0, 0, 40, 40, {255, 64, 0, 255}, &coverage);
  // Same size and tint, 80 pixels to the right, so each probe compares with the one at x + 80. A
  // texel covers 20 pixels, which puts the probes at 10 and 30 on texel centres.
  ui->Rect(80, 0, 120, 40, {255, 64, 0, 255}, &rgba);
  f.Step(1);
  Image2D img = f.Frame();
  for (auto [x, y] : {std::pair{10, 10}, {30, 10}, {10, 30}, {30, 30}}) {
    SCOPED_TRACE(testing::Message() << "texel at " << x << "," << y);
    Px a = PixelAt(img, x, y), b = PixelAt(img, x + 80, y);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
  }
  EXPECT_GT(PixelAt(img, 10, 10).r, 240) << "full coverage shows the vertex colour";
  EXPECT_GT(PixelAt(img, 30, 10).b, 240) << "no coverage shows the background";
}

TEST(Overlay, ListsDrawInAscendingOrderEvenWithoutACamera) {
  RenderFixture f(160, 90);
  TestOverlay<1>* top = nullptr;
  TestOverlay<2>* bottom = nullptr;
  f.Build([&](Scene& s) {
    // The higher order is added first, so drawing in order of registration would let the red quad
    // cover the blue one and fail the test.
    auto a = std::make_unique<TestOverlay<1>>(10);
    auto b = std::make_unique<TestOverlay<2>>(-5);
    top = a.get();
    bottom = b.get();
    s.AddSystem(typeid(TestOverlay<1>), std::move(a));
    s.AddSystem(typeid(TestOverlay<2>), std::move(b));
  });
  top->Rect(0, 0, 80, 90, {0, 0, 255, 255});
  bottom->Rect(0, 0, 160, 90, {255, 0, 0, 255});
  f.Step(1);
  Image2D img = f.Frame();
  EXPECT_GT(PixelAt(img, 40, 45).b, 240);
  EXPECT_GT(PixelAt(img, 120, 45).r, 240);

  // An index past the vertices is refused, not drawn from outside the buffer.
  top->list.indices.push_back(999);
  top->list.indices.push_back(0);
  top->list.indices.push_back(1);
  // Points at the three indices just added, after the quad's six. The left half then turns red:
  // one bad index drops the whole list, its valid blue quad included.
  top->list.batches.push_back({nullptr, 6, 3});
  f.Step(1);
  EXPECT_GT(PixelAt(f.Frame(), 40, 45).r, 240);
}

TEST(Window, PublishesTheDrawableSizeAndFollowsResizes) {
  Window w;
  Window::Options o;
  o.width = 200;
  o.height = 100;
  ASSERT_TRUE(w.Create(o));
  EXPECT_EQ(w.drawableWidth(), 200);
  EXPECT_EQ(Screen::width(), 200);
  EXPECT_EQ(Screen::height(), 100);
  SDL_SetWindowSize(w.sdlWindow(), 240, 120);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w.sdlWindow());
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // The event is built by hand with its size fields left at zero, so the 240 x 120 expected below
  // has to come from the window itself.
  w.HandleEvent(e);
  EXPECT_EQ(Screen::width(), 240);
  EXPECT_EQ(Screen::height(), 120);
}

TEST(Window, F11AndAltEnterToggleFullscreen) {
  Window w;
  ASSERT_TRUE(w.Create({}));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  w.HandleEvent(e);
  EXPECT_TRUE(w.fullscreen());
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  w.HandleEvent(e);
  EXPECT_FALSE(w.fullscreen());
  // The key is still Return, so only the missing Alt separates this press from the one before.
  e.key.keysym.mod = KMOD_NONE;
  w.HandleEvent(e);
  EXPECT_FALSE(w.fullscreen()) << "Enter alone does nothing";
}

TEST(Window, WithoutAGlContextSaysSoInOneLineAndSuggestsHeadless) {
  // SDL picks its video driver when the video subsystem starts, so the bad name set below has an
  // effect only if video is not yet running.
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "another window is still open";
  const char* old = SDL_getenv("SDL_VIDEODRIVER");
  // Copied, because changing the environment may invalidate the pointer that SDL_getenv returned.
  std::string saved = old ? old : "";
  SDL_setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Window w;
  std::string error;
  EXPECT_FALSE(w.Create({}, &error));
  // Put back before the remaining checks, so that later tests in this process can open windows
  // again.
  SDL_setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  EXPECT_FALSE(w.isOpen());
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

TEST(Screenshot, WritesTheFrameAsAPngWithTheSamePixels) {
  RenderFixture f(96, 54);
  f.Build([](Scene& s) { s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0.2f, 0.4f, 0.6f, 1}; });
  f.Step(1);
  // Read with no step before the screenshot, so both see the same frame.
  Image2D frame = ReadFrame();
  auto file = std::filesystem::temp_directory_path() / "fivedays-shot-test.png";
  std::string error;
  ASSERT_TRUE(SaveScreenshot(file.string(), &error)) << error;
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels gives the RGBA layout of the frame whatever the file holds, which the
  // byte-by-byte comparison needs.
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px);
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 54);
  EXPECT_TRUE(std::equal(frame.rgba.begin(), frame.rgba.end(), px));
  // The background's 0.2 and 0.6 become 51 and 153 of 255. This check on red and blue would catch
  // swapped channels even if frame and file agreed.
  EXPECT_NEAR(px[0], 51, 2);
  EXPECT_NEAR(px[2], 153, 2);
  stbi_image_free(px);
  std::filesystem::remove(file);
  EXPECT_FALSE(SaveScreenshot("/nonexistent-dir/x.png", &error));
}
