#pragma once
// The game window with its GL context: SDL2 with a GL 3.3 core context (GLES 3.0 on a phone).
// The app owns the event pump and hands each event to HandleEvent.
#include <cstdint>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace fd {

class GlLoader;

class Window {
 public:
  struct Options {
    int width = 1280, height = 720;
    bool vsync = true;
    bool fullscreen = false;  ///< desktop fullscreen
    int fpsCap = 0;           ///< frames per second at most; 0: no cap
    bool resizable = true;
    bool gles = false;        ///< a GLES 3.0 context, as a phone has (tests use it on the desktop)
    std::string title = "Five Days";
  };

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and its GL context; on failure logs one line, shows a message box on a
  /// desktop (suggesting --headless) and returns false with the reason in error.
  bool Create(const Options& options, std::string* error = nullptr);
  /// Window size changes and the fullscreen keys (F11, Alt+Enter).
  void HandleEvent(const SDL_Event& event);
  /// Presents the frame and waits out the frame-rate cap.
  void Swap();
  /// Switches desktop fullscreen on or off.
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void SetVsync(bool on);
  void SetFpsCap(int fps) { fpsCap_ = fps < 0 ? 0 : fps; }

  /// Drawable size in pixels (HiDPI-aware), also published to fd::Screen.
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  bool isOpen() const { return window_ != nullptr; }
  /// True when the context is GLES.
  bool isGles() const;
  SDL_Window* sdlWindow() const { return window_; }
  /// A context sharing this one's objects on a thread of its own, for loads' uploads (slot 0)
  /// and program builds (slot 1); started on the first call, null where the platform has none
  /// (see GlLoader).
  std::shared_ptr<GlLoader> loader(int slot = 0);
  /// The GL renderer and version of the context ("llvmpipe ... (4.5 (Core Profile) Mesa ...)").
  const std::string& glRenderer() const { return glRenderer_; }

 private:
  void RefreshDrawableSize();
  void Close();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int drawableW_ = 0, drawableH_ = 0;
  bool fullscreen_ = false;
  int windowedW_ = 0, windowedH_ = 0;  // the size before fullscreen, restored after it
  int fpsCap_ = 0;
  std::uint64_t lastSwapTicks_ = 0;
  void* fences_[2] = {nullptr, nullptr};  // the last two frames' GL fences, oldest first
  bool presented_ = false;  // a frame has been swapped
  bool ownsVideo_ = false;
  std::string glRenderer_;
  std::shared_ptr<GlLoader> loaders_[2];
  bool loaderTried_[2] = {false, false};
};

}  // namespace fd
