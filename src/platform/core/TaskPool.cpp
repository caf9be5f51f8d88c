#include "platform/core/TaskPool.h"

#include <algorithm>

namespace fd {

TaskPool::TaskPool(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Work(); });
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
