#pragma once
// A drawing engine for render tests: an offscreen window (Mesa llvmpipe under
// SDL_VIDEODRIVER=offscreen), an engine that renders, and pixel reads of the frame.
#include <filesystem>
#include <initializer_list>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/DrawList2D.h"
#include "platform/core/Engine.h"
#include "platform/render/Window.h"

namespace fd::test {

class RenderFixture {
 public:
  /// window false: the same engine with no window and no drawing (headless); gles: a
  /// GLES 3.0 context, as on a phone.
  explicit RenderFixture(int width = 320, int height = 180, bool window = true, bool gles = false);
  ~RenderFixture();

  Engine& engine() { return *engine_; }
  Scene& scene() { return *engine_->activeScene(); }
  bool hasWindow() const { return window_ && window_->isOpen(); }
  Window* window() { return window_.get(); }

  /// Loads a scene from JSON text and makes it active; fails the test on a load error.
  Scene& Load(const std::string& json);
  /// An empty scene filled by code, then made active.
  Scene& Build(const std::function<void(Scene&)>& fill);
  /// Loads tests/platform/render/<name> from the source tree.
  Scene& LoadFile(const std::string& name);
  void Step(int frames = 1);
  /// The last drawn frame.
  Image2D Frame() const;

  /// Writes the frame to $FIVEDAYS_RENDER_SHOTS/<name>.png when that variable is set.
  void Keep(const Image2D& frame, const std::string& name) const;

 private:
  std::filesystem::path home_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_;
};

/// Pixel helpers: 0..255 channels, and the mean brightness of a rectangle.
struct Px {
  int r, g, b;
  int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};
Px PixelAt(const Image2D& img, int x, int y);
float MeanLuma(const Image2D& img, int x0, int y0, int x1, int y1);
/// Pixels in the rectangle whose colour is within tolerance of (r, g, b).
int CountNear(const Image2D& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance);
/// Pixels of two frames whose colour channels differ by more than tolerance (the rounding a
/// different draw order or instancing allows); fails the test when the sizes differ.
int DifferingPixels(const Image2D& a, const Image2D& b, int tolerance = 1);

/// One edit of a fixture scene: on the line naming object, from becomes to.
struct SceneEdit {
  const char *object, *from, *to;
};
/// A scene file of this folder with the edits made (each must match, else the test fails)
/// and, when instanced, every mesh renderer asking for instancing.
std::string EditedScene(const std::string& name, std::initializer_list<SceneEdit> edits, bool instanced);

}  // namespace fd::test
