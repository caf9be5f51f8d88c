/*
 * Opens an SDL window with a GL or GLES 3 context, presents frames and keeps the drawable size
 * published to Screen. Create must succeed before the rest has an effect, because most methods
 * return at once without a window. It also sets gEs, which the helpers in namespace gl read for
 * the whole process. Size changes from events and fullscreen switches both end in
 * RefreshDrawableSize. Swap limits queued frames with two fences and then applies the frame-rate
 * cap. Close undoes everything, whether called by the destructor or by a Create that failed
 * halfway.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Gl.h"
#include "platform/render/GlLoader.h"

namespace fd {

namespace {

// Set by Create from the context it got; until then VersionLine gives the desktop line.
bool gEs = false;

// The offscreen and dummy drivers have nobody to show a message box to.
bool HasDesktop() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

namespace gl {
// GLSL ES has no default precision for floats in fragment shaders or for shadow samplers, so the
// ES header declares them.
const char* VersionLine() { return gEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n"; }
bool IsEs() { return gEs; }
bool CheckError(const char* where) {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return false;
  // GL can hold several error flags at once; draining them keeps old ones from being blamed on the
  // next caller. Only the first is logged.
  while (glGetError() != GL_NO_ERROR) {
  }
  log::WarnOnce(std::string("gl:") + where, "GL error " + std::to_string(e) + " in " + where);
  return true;
}
bool HasExtension(const char* name) { return epoxy_has_gl_extension(name); }
}  // namespace gl

Window::~Window() { Close(); }

// gEs keeps its value after Close, hence the test for a window.
bool Window::isGles() const { return window_ && gEs; }

bool Window::Create(const Options& options, std::string* error) {
  // The message box comes before Close, since HasDesktop needs the video driver still running.
  // Callers pass SDL_GetError() as text, so cleanup can't overwrite the reason.
  auto fail = [&](const std::string& why) {
    std::string line = std::string("No ") + (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") + " context could be created (" + why +
                       "); run with --headless to play without a window.";
    log::Error(line);
    if (HasDesktop()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Five Days", line.c_str(), nullptr);
    if (error) *error = line;
    Close();
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("video: ") + SDL_GetError());
    ownsVideo_ = true;
  }
  // SDL reads these attributes while creating the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = options.width > 0 ? options.width : 1280, h = options.height > 0 ? options.height : 720;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) return fail(std::string("window: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(SDL_GetError());
  // Asks the context itself instead of trusting options.gles. The version is major times ten plus
  // minor, so 3.3 reads as 33.
  gEs = !epoxy_is_desktop_gl();
  if (!gEs && epoxy_gl_version() < 33) return fail("the driver offers only GL " + std::to_string(epoxy_gl_version()));
  if (gEs && epoxy_gl_version() < 30) return fail("the driver offers only GLES " + std::to_string(epoxy_gl_version()));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString may return null, which std::string must not be built from.
  glRenderer_ = std::string(renderer ? renderer : "") + " (" + (version ? version : "") + ")";
  fullscreen_ = options.fullscreen;
  fpsCap_ = options.fpsCap > 0 ? options.fpsCap : 0;
  SetVsync(options.vsync);
  RefreshDrawableSize();
  log::Info("window " + std::to_string(drawableW_) + "x" + std::to_string(drawableH_) + " on " + glRenderer_);
  return true;
}

// Each slot gets one start attempt; a null result is remembered and returned until Close clears
// the flag.
std::shared_ptr<GlLoader> Window::loader(int slot) {
  if (slot < 0 || slot > 1) return nullptr;
  if (!loaderTried_[slot] && context_) loaders_[slot] = GlLoader::Start();
  loaderTried_[slot] = true;
  return loaders_[slot];
}

void Window::Close() {
  // Their contexts share this one's objects: they go first.
  for (int i = 0; i < 2; ++i) {
    if (loaders_[i]) loaders_[i]->Stop();
    loaders_[i].reset();
    loaderTried_[i] = false;
  }
  // Deleting a fence needs the context, so this precedes SDL_GL_DeleteContext.
  for (void*& f : fences_) {
    if (f && context_) glDeleteSync(static_cast<GLsync>(f));
    f = nullptr;
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  // Video is shut down only if Create started it; another user of SDL video keeps it otherwise.
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

void Window::SetVsync(bool on) {
  if (!window_) return;
  // Adaptive vsync first; plain vsync where the driver refuses it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetFullscreen(bool on) {
  if (!window_) return;
  // Saved only on the way in, so asking for fullscreen twice doesn't replace the windowed size
  // with the desktop's. A window opened fullscreen has none saved and stays 0 x 0, which the check
  // below skips.
  if (on && !fullscreen_) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    // Without a window manager (a bare X server, the offscreen driver) leaving fullscreen
    // keeps the desktop's size; the window goes back to the size it had.
    if (!on && fullscreen_ && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    // Changes only when SDL accepted the switch, so the flag keeps matching the window.
    fullscreen_ = on;
  }
  RefreshDrawableSize();
}

void Window::RefreshDrawableSize() {
  if (!window_) return;
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  // Used when the display or its DPI can't be determined.
  float dpi = 96.0f;
  int display = SDL_GetWindowDisplayIndex(window_);
  float ddpi = 0;
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi = ddpi;
  Screen::Set(drawableW_, drawableH_, dpi);
}

void Window::HandleEvent(const SDL_Event& event) {
  if (!window_) return;
  if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window_)) {
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED ||
        event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
      RefreshDrawableSize();
  } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    SDL_Keycode key = event.key.keysym.sym;
    bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) SetFullscreen(!fullscreen_);
  }
}

namespace {
// FIVEDAYS_FIRST_FRAME_CLOCK=FILE: the steady clock (CLOCK_MONOTONIC, shared by every process)
// in nanoseconds once the first frame is finished and presented, so a start benchmark can take
// the time from its spawn to the first picture, without the exit.
void NoteFirstPresent() {
  const char* file = std::getenv("FIVEDAYS_FIRST_FRAME_CLOCK");
  if (!file || !*file) return;
  // Waits for the GPU, so the time read next includes drawing the frame.
  glFinish();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  if (std::FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(ns.count()));
    std::fclose(f);
  }
}
}  // namespace

void Window::Swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  if (!presented_) {
    presented_ = true;
    NoteFirstPresent();
  }
  // At most two frames in flight: with nothing to wait on (no vsync, an offscreen driver) the
  // driver would otherwise queue frames, and memory, without end.
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The third swap waits for the first frame's fence, the fourth for the second's. The wait ends
  // after two seconds at most and its result is ignored, so a stalled GPU slows the loop without
  // blocking it forever.
  if (fences_[0]) {
    glClientWaitSync(static_cast<GLsync>(fences_[0]), GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000ull);
    glDeleteSync(static_cast<GLsync>(fences_[0]));
  }
  fences_[0] = fences_[1];
  fences_[1] = fence;
  if (fpsCap_ > 0) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 frame = freq / static_cast<Uint64>(fpsCap_);
    Uint64 now = SDL_GetPerformanceCounter();
    if (lastSwapTicks_ != 0 && now - lastSwapTicks_ < frame) {
      // With 10,000,000 ticks a second and a cap of 60, a frame is 166,666 ticks. If 40,000 have
      // passed, 126,666 remain, which rounds down to a 12 ms sleep; the loop below spins away the
      // other 0.67 ms.
      Uint64 waitMs = (frame - (now - lastSwapTicks_)) * 1000 / freq;
      if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
      // Spin the last fraction of a millisecond so the cap is even.
      while (SDL_GetPerformanceCounter() - lastSwapTicks_ < frame) {
      }
    }
    // Read after the wait, so each frame is timed from the actual end of the last one and a late
    // frame isn't made up by shorter ones.
    lastSwapTicks_ = SDL_GetPerformanceCounter();
  }
}

}  // namespace fd
