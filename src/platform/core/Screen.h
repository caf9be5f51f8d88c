#pragma once
// The screen and the main view: set by the window and the renderer each frame, read by the UI,
// the sound listener and game code. Headless runs keep a 1280 x 720 screen.
#include "platform/core/Math.h"

namespace fd {

struct MainView {
  bool valid = false;
  Vec3 position;
  Quat rotation;
  Mat4 view, projection;    ///< world -> camera, camera -> clip
  float fieldOfView = 60.0f;
};

class Screen {
 public:
  /// Drawable size in pixels.
  static int width();
  static int height();
  /// Dots per inch (96 on a desktop when unknown).
  static float dpi();
  static void Set(int width, int height, float dpi = 96.0f);
  /// The window holds the keyboard focus (headless runs: always).
  static bool hasFocus();
  static void SetFocus(bool focused);
  /// The active camera's view this frame.
  static const MainView& mainView();
  static void SetMainView(const MainView& view);
  /// Projects a world point to screen pixels (origin top-left); z < 0 when behind the camera.
  static Vec3 WorldToScreenPoint(Vec3 world);
};

}  // namespace fd
