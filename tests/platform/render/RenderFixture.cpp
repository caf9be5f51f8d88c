/*
 * Runs a real engine for render tests and measures the pixels it draws. The constructor sets up
 * process-wide state, then the optional window, then the engine that draws into it; the destructor
 * takes engine and window down before it resets that state. Scenes come from JSON or from code,
 * become the active scene and are stepped frame by frame. The last frame is then read back as an
 * RGBA image for the free functions to measure or compare; without an open window that image is
 * empty.
 */
#include "tests/platform/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/render/Render.h"
#include "platform/render/Screenshot.h"

namespace fd::test {

RenderFixture::RenderFixture(int width, int height, bool window, bool gles) {
  std::random_device rd;
  // Two random numbers give each fixture its own home, so test processes running side by side do
  // not share files.
  home_ = std::filesystem::temp_directory_path() / ("fivedays-render-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(home_);
  paths::SetHome(home_.string());
  GameClock().Reset();
  RegisterRenderComponents(Types());
  if (window) {
    window_ = std::make_unique<Window>();
    Window::Options o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.gles = gles;
    std::string error;
    if (!window_->Create(o, &error)) ADD_FAILURE() << error;
  } else {
    Screen::Set(width, height);
  }
  Engine::Options eo;
  // Asks hasWindow() rather than the window argument, so a window that failed to open leaves a
  // headless engine once the failure is recorded.
  eo.headless = !hasWindow();
  engine_ = std::make_unique<Engine>(eo);
  InstallRender(*engine_, hasWindow() ? window_.get() : nullptr);
}

RenderFixture::~RenderFixture() {
  // The engine was handed a raw pointer to the window, so it has to go first.
  engine_.reset();
  window_.reset();
  GameClock().Reset();
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
  paths::SetHome("");
}

Scene& RenderFixture::Load(const std::string& json) {
  std::string error;
  auto doc = engine_->loader().ParseText(json, "render-test.json", &error);
  std::unique_ptr<Scene> s = doc ? engine_->Build(*doc, 1, &error) : nullptr;
  if (!s) {
    ADD_FAILURE() << error;
    // ADD_FAILURE does not end the test, so an empty scene stands in to keep the returned
    // reference valid.
    s = engine_->NewScene(1);
  }
  engine_->SetActiveScene(std::move(s));
  return scene();
}

Scene& RenderFixture::Build(const std::function<void(Scene&)>& fill) {
  auto s = engine_->NewScene(1);
  fill(*s);
  engine_->SetActiveScene(std::move(s));
  return scene();
}

Scene& RenderFixture::LoadFile(const std::string& name) {
  std::ifstream in(std::string(FIVEDAYS_SOURCE_DIR) + "/tests/platform/render/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return Load(ss.str());
}

void RenderFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step();
}

Image2D RenderFixture::Frame() const { return hasWindow() ? ReadFrame() : Image2D{}; }

void RenderFixture::Keep(const Image2D& frame, const std::string& name) const {
  const char* dir = std::getenv("FIVEDAYS_RENDER_SHOTS");
  if (dir && *dir) WritePng(frame, std::string(dir) + "/" + name + ".png");
}

Px PixelAt(const Image2D& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {0, 0, 0};
  // Rows follow each other, four bytes a pixel: in a 320-wide image (10, 2) starts at (2 * 320 +
  // 10) * 4 = 2600.
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

// x1 and y1 are exclusive. Pixels outside the image count as black and pull the mean down; an
// empty rectangle gives 0.
float MeanLuma(const Image2D& img, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) sum += PixelAt(img, x, y).luma();
  return n ? static_cast<float>(sum / n) : 0.0f;
}

int CountNear(const Image2D& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tol) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Px p = PixelAt(img, x, y);
      if (std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol) ++n;
    }
  return n;
}

int DifferingPixels(const Image2D& a, const Image2D& b, int tolerance) {
  EXPECT_EQ(a.rgba.size(), b.rgba.size());
  int n = 0;
  // EXPECT_EQ lets the test go on, so the loop also stops at the shorter image. Alpha is not
  // compared.
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > tolerance) {
        ++n;
        break;
      }
  return n;
}

std::string EditedScene(const std::string& name, std::initializer_list<SceneEdit> edits, bool instanced) {
  std::ifstream in(std::string(FIVEDAYS_SOURCE_DIR) + "/tests/platform/render/" + name);
  std::string out, line;
  while (std::getline(in, line)) {
    // Edits apply in the order given, so a later one on the same line sees the text the earlier
    // one left.
    for (const SceneEdit& e : edits)
      if (line.find(std::string("\"") + e.object + "\"") != std::string::npos) {
        const auto at = line.find(e.from);
        EXPECT_NE(at, std::string::npos) << e.object;
        if (at != std::string::npos) line.replace(at, std::string(e.from).size(), e.to);
      }
    const std::string renderer = R"("type": "MeshRenderer", )";
    // The matched text ends in a comma and space, so the new field lands between two existing ones
    // and the JSON stays valid.
    if (const auto at = line.find(renderer); instanced && at != std::string::npos)
      line.insert(at + renderer.size(), R"("enableInstancing": true, )");
    out += line + "\n";
  }
  return out;
}

}  // namespace fd::test
