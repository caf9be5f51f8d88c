#include "platform/core/TaskPool.h"

#include <algorithm>
#include <cerrno>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fd {

void YieldToTheFrameThread() {
#if defined(__linux__)
  // Linux takes a thread id here and lets a thread lower its own priority. Only matters when
  // the cores are all busy: then the frame thread, which the start waits on, runs first.
  const id_t self = static_cast<id_t>(::gettid());
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, self);
  if (errno == 0 && nice < 10) ::setpriority(PRIO_PROCESS, self, 10);
#endif
}

TaskPool::TaskPool(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i)
    threads_.emplace_back([this] {
      YieldToTheFrameThread();
      Work();
    });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    urgent_.clear();
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TaskPool::Post(std::function<void()> task, bool urgent) {
  {
    std::lock_guard lock(mutex_);
    (urgent ? urgent_ : queue_).push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::Work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !urgent_.empty() || !queue_.empty(); });
      if (stop_) return;
      auto& from = urgent_.empty() ? queue_ : urgent_;
      task = std::move(from.front());
      from.pop_front();
    }
    task();
  }
}

TaskPool& Workers() {
  // The loading thread keeps working too, so one core is left to it.
  static TaskPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 2, 8));
  return pool;
}

}  // namespace fd
