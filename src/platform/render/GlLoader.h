#pragma once
// A second GL context sharing the window's objects, current on a thread of its own: a load's
// texture uploads run there while the frame thread builds the scene. Made where the window's
// context is EGL and the display can make a context current without a surface (offscreen,
// Wayland, a phone); elsewhere there is none and the uploads stay on the frame thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace fd {

class GlLoader {
 public:
  struct Job;
  using Ticket = std::shared_ptr<Job>;

  /// Starts a loader sharing with the context current on the calling thread; null when the
  /// platform cannot make one. Its context is made on its own thread, so this returns at once.
  static std::shared_ptr<GlLoader> Start();
  ~GlLoader();
  GlLoader(const GlLoader&) = delete;
  GlLoader& operator=(const GlLoader&) = delete;

  /// Queues a job to run with the loader's context current; it ends with glFinish, so what it
  /// made is complete for every context once Wait returns.
  Ticket Post(std::function<void()> job);
  /// Returns once the job has run. A job the loader has not begun (its context not made yet,
  /// or it could not be made, or the loader stopped) runs here, on the calling thread, whose
  /// context shares the same objects.
  void Wait(const Ticket& ticket);
  /// Waits until the loader has begun the job (true), or until it is clear it never will: its
  /// context could not be made or it stopped (false; Wait then runs the job itself).
  bool WaitBegun(const Ticket& ticket);
  /// Waits until the loader's context is made; false when it could not be (or it stopped).
  bool WaitReady();
  /// Ends the thread and its context; queued jobs are left to their Wait. The window calls it
  /// before it drops its own context.
  void Stop();

 private:
  struct Native;
  GlLoader() = default;
  void Run();

  std::unique_ptr<Native> native_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Ticket> queue_;
  bool stopping_ = false;
  enum class Ready { Pending, Yes, No } ready_ = Ready::Pending;
  std::unique_ptr<std::thread> thread_;
  int pid_ = 0;  // a fork's child has no loader thread: it runs every job itself
};

}  // namespace fd
