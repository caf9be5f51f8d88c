// The UI as the real renderer draws it: an offscreen GL window (Mesa llvmpipe under the
// offscreen video driver), the frame read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Render.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "tests/platform/ui/UiTestKit.h"

using namespace fd;
using fd::test::UiWorld;

namespace {

// SetUp brings up a scratch home, the window and then the engine that draws into it; tests fill a
// scene with Build and read frames with Shot. TearDown undoes this with the engine first.
class UiScreenshot : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random suffix keeps test processes running side by side out of one another's directory.
    home_ = std::filesystem::temp_directory_path() / ("fivedays-uishot-" + std::to_string(rd()));
    std::filesystem::create_directories(home_);
    paths::SetHome(home_.string());
    GameClock().Reset();
    Window::Options o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    std::string error;
    // A failed assertion here ends SetUp and skips the test body, yet TearDown still runs; engine_
    // is then null and its reset does nothing.
    ASSERT_TRUE(window_.Create(o, &error)) << error;
    Engine::Options eo;
    eo.headless = false;
    engine_ = std::make_unique<Engine>(eo);
    engine_->AddModule(std::make_unique<InputDevices>(false));
    RegisterRenderComponents(Types());
    // The renderer gets a plain pointer to window_, so the window has to outlive the engine.
    InstallRender(*engine_, &window_);
    InstallUi(*engine_);
    RegisterUiComponents(Types());
  }
  void TearDown() override {
    // The engine goes before the directory is removed and the home path is cleared, so it shuts
    // down with both still in place.
    engine_.reset();
    GameClock().Reset();
    std::error_code ec;
    // The error_code overload reports a failed delete without throwing, so cleanup cannot fail the
    // test.
    std::filesystem::remove_all(home_, ec);
    paths::SetHome("");
  }
  void Build(const std::function<void(Scene&)>& fill) {
    // Moving the unique_ptr leaves the Scene object where it is, so component pointers taken
    // inside fill stay usable afterwards.
    auto s = engine_->NewScene(1);
    fill(*s);
    engine_->SetActiveScene(std::move(s));
  }
  // Runs the given number of frames and reads back the last one. The name matters only when
  // FIVEDAYS_TEST_DUMP names a directory.
  Image2D Shot(const char* name, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step();
    Image2D img = ReadFrame();
    if (const char* dir = std::getenv("FIVEDAYS_TEST_DUMP"); dir && *dir) WritePng(img, std::string(dir) + "/" + name);
    return img;
  }
  // Rows are stored one after another at four bytes a pixel. There is no bounds check, so x and y
  // must lie inside the image.
  static const std::uint8_t* At(const Image2D& img, int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  }
  // The right and bottom bounds are exclusive, and the rectangle is not clipped to the image.
  static int Count(const Image2D& img, int x0, int y0, int x1, int y1, bool (*pred)(const std::uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(img, x, y)) ? 1 : 0;
    return n;
  }
  // The margins leave room for rounding in the read-back colour.
  static bool Red(const std::uint8_t* p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
  static bool Lit(const std::uint8_t* p) { return p[1] > 64; }

  std::filesystem::path home_;
  Window window_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace

TEST_F(UiScreenshot, ImageWithFillHalfCoversHalfItsRectangle) {
  ASSERT_EQ(Screen::width(), 640);
  Build([](Scene& s) {
    Image* img = UiWorld::Fill(UiWorld::Element(s, UiWorld::PixelCanvas(s), 100, 100, 200, 100), {1, 0, 0, 1});
    img->picture.name = "white";
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.5f;
  });
  Image2D shot = Shot("ui-fill.png");
  ASSERT_EQ(shot.width, 640);
  // Half of the 200 pixel width by the full 100 rows; the count over the whole frame must match
  // it.
  EXPECT_EQ(Count(shot, 100, 100, 200, 200, Red), 100 * 100);
  EXPECT_EQ(Count(shot, 0, 0, 640, 360, Red), 100 * 100);
}

TEST_F(UiScreenshot, LabelRendersWhereItShouldAndFades) {
  Text* label = nullptr;
  Build([&](Scene& s) {
    SceneObject* o = UiWorld::Element(s, UiWorld::PixelCanvas(s), 170, 100, 300, 160, "Day");
    label = o->AddComponent<Text>();
    label->text = "Last Day";
    label->fontSize = 48;
    label->alignment = TextAlignment::Center;
  });
  Image2D shot = Shot("ui-label.png");
  int inside = Count(shot, 170, 100, 470, 260, Lit);
  EXPECT_GT(inside, 800) << "the text draws inside its rectangle";
  EXPECT_EQ(Count(shot, 0, 0, 640, 360, Lit), inside) << "and nowhere else";
  // Left and right halves of the centred text carry ink alike.
  int left = Count(shot, 170, 100, 320, 260, Lit), right = Count(shot, 320, 100, 470, 260, Lit);
  // The rectangle is split at its middle, x = 170 + 150 = 320. The letters differ on the two
  // sides, so a ratio from 0.65 to 1.35 passes.
  EXPECT_NEAR(static_cast<float>(left) / static_cast<float>(right), 1.0f, 0.35f);
  int peak = 0;
  for (int y = 100; y < 260; ++y)
    for (int x = 170; x < 470; ++x) peak = std::max(peak, static_cast<int>(At(shot, x, y)[1]));
  EXPECT_GT(peak, 240);

  label->CrossFadeAlpha(0.0f, 1.0f);
  Image2D half = Shot("ui-label-half.png", 30);  // 0.5 s at 60 frames a second
  int halfPeak = 0;
  for (int y = 100; y < 260; ++y)
    for (int x = 170; x < 470; ++x) halfPeak = std::max(halfPeak, static_cast<int>(At(half, x, y)[1]));
  // Half alpha puts white near 128 of 255; the bounds are loose around that.
  EXPECT_GT(halfPeak, 90);
  EXPECT_LT(halfPeak, 200);
  // 30 + 31 = 61 frames, just past the 60 that a one-second fade takes.
  Image2D gone = Shot("ui-label-gone.png", 31);
  // A lower limit than Lit uses, so even a faint remnant of the text is caught.
  EXPECT_EQ(Count(gone, 0, 0, 640, 360, [](const std::uint8_t* p) { return p[1] > 8; }), 0);
}
