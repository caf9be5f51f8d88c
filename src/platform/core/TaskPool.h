#pragma once
// A few worker threads for load-time work that is pure CPU (texture and sound generators, file
// decoding): the loading thread hands it over and picks the results up when it needs them.
// Tasks run in the order they are posted, urgent ones first. Nothing posted here may touch GL
// or OpenAL.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fd {

class TaskPool {
 public:
  /// threads < 1 is taken as 1. A pool survives fork(): the fork waits until no task runs and
  /// no worker holds the pool's lock, and the child starts threads of its own for the queue.
  explicit TaskPool(int threads);
  /// Drops tasks not started yet, waits for the running ones.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  /// Queues a task; it must not throw. Urgent: what the loading thread will wait for first
  /// (a scene's sounds are read while it is built, its textures only after).
  void Post(std::function<void()> task, bool urgent = false);
  /// Waits until every task posted so far has run, and those they posted (not from a task).
  void WaitIdle();
  int threads() const { return static_cast<int>(threads_.size()); }

 private:
  void Work();
  void Start(int threads);
  static void BeforeFork();
  static void AfterForkInParent();
  static void AfterForkInChild();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> urgent_, queue_;
  bool stop_ = false;
  bool forking_ = false;  // no task starts while a fork waits for the running ones
  int running_ = 0;
  std::vector<std::thread> threads_;
};

/// Lowers the calling thread's priority below the frame thread's (workers and the scene
/// reader call it once): on a machine whose cores are all busy the main thread goes first.
void YieldToTheFrameThread();

/// The process's pool: one thread per spare core, two to eight; its threads yield to the
/// frame thread.
TaskPool& Workers();

}  // namespace fd
