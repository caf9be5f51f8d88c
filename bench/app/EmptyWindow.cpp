// The baseline of a cold start: an SDL window with a GL context that clears and presents
// one frame, then exits. What fivedays --frames 1 is compared with.
#include "platform/render/Gl.h"
#include "platform/render/Window.h"

int main() {
  fd::Window window;
  fd::Window::Options o;
  o.vsync = false;
  if (!window.Create(o)) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  window.Swap();
  glFinish();
  return 0;
}
