/*
 * Keeps one process-wide record of screen size, focus and main view, which the setters overwrite
 * and the getters and the projection read back.
 */
#include "platform/core/Screen.h"

namespace fd {
namespace {

struct State {
  int width = 1280, height = 720;
  float dpi = 96.0f;
  bool focused = true;
  MainView view;
};

State& S() {
  // Built on the first call, so even another file's static initialiser can use it.
  static State s;
  return s;
}

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }

void Screen::Set(int width, int height, float dpi) {
  // Sizes stay at least 1: Set(0, 720, 0) stores 1 x 720 at 96 dpi.
  S().width = width > 0 ? width : 1;
  S().height = height > 0 ? height : 1;
  S().dpi = dpi > 0 ? dpi : 96.0f;
}

bool Screen::hasFocus() { return S().focused; }
void Screen::SetFocus(bool focused) { S().focused = focused; }

const MainView& Screen::mainView() { return S().view; }
void Screen::SetMainView(const MainView& view) { S().view = view; }

Vec3 Screen::WorldToScreenPoint(Vec3 world) {
  const MainView& v = S().view;
  Mat4 vp = v.projection * v.view;
  float x = vp.At(0, 0) * world.x + vp.At(0, 1) * world.y + vp.At(0, 2) * world.z + vp.At(0, 3);
  float y = vp.At(1, 0) * world.x + vp.At(1, 1) * world.y + vp.At(1, 2) * world.z + vp.At(1, 3);
  float w = vp.At(3, 0) * world.x + vp.At(3, 1) * world.y + vp.At(3, 2) * world.z + vp.At(3, 3);
  // Keeps the divide finite near the camera plane while preserving the sign of w.
  if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
  float nx = x / w, ny = y / w;
  float sx = (nx * 0.5f + 0.5f) * static_cast<float>(S().width);
  // Clip y points up, pixel y down: ny = 1 gives row 0.
  float sy = (1.0f - (ny * 0.5f + 0.5f)) * static_cast<float>(S().height);
  return {sx, sy, w};
}

}  // namespace fd
