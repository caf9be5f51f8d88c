#include "platform/core/TaskPool.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>

#if defined(__linux__)
#include <pthread.h>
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

namespace {
// Every live pool, so a fork can quiet them all. Leaked: a pool may outlive static teardown.
struct PoolList {
  std::mutex mutex;
  std::set<TaskPool*> pools;
};
PoolList& Pools() {
  static PoolList* list = new PoolList;
  return *list;
}
}  // namespace

TaskPool::TaskPool(int threads) {
#if defined(__linux__)
  static const int registered =
      ::pthread_atfork(&TaskPool::BeforeFork, &TaskPool::AfterForkInParent, &TaskPool::AfterForkInChild);
  (void)registered;
#endif
  {
    std::lock_guard lock(Pools().mutex);
    Pools().pools.insert(this);
  }
  Start(threads);
}

void TaskPool::Start(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i)
    threads_.emplace_back([this] {
      YieldToTheFrameThread();
      Work();
    });
}

// A child of fork() has only the forking thread: a worker that held a pool's lock, or was
// half-way through a task whose result someone waits for, would hang the child for good.
// So the fork waits until every pool is idle and keeps the locks until it is done.
void TaskPool::BeforeFork() {
  Pools().mutex.lock();
  for (TaskPool* p : Pools().pools) {
    std::unique_lock lock(p->mutex_);
    p->forking_ = true;
    p->idle_.wait(lock, [p] { return p->running_ == 0; });
    lock.release();  // held across the fork
  }
}

void TaskPool::AfterForkInParent() {
  for (TaskPool* p : Pools().pools) {
    p->forking_ = false;
    p->mutex_.unlock();
    p->wake_.notify_all();
  }
  Pools().mutex.unlock();
}

void TaskPool::AfterForkInChild() {
  // The locks and waits belong to threads that do not exist here: made afresh. The old
  // threads' handles are left behind (joining or dropping them would touch dead threads).
  new (&Pools().mutex) std::mutex;
  for (TaskPool* p : Pools().pools) {
    new (&p->mutex_) std::mutex;
    new (&p->wake_) std::condition_variable;
    new (&p->idle_) std::condition_variable;
    p->forking_ = false;
    const int threads = static_cast<int>(p->threads_.size());
    new (&p->threads_) std::vector<std::thread>;
    p->Start(threads);
  }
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
  std::lock_guard lock(Pools().mutex);
  Pools().pools.erase(this);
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
      wake_.wait(lock, [this] { return stop_ || (!forking_ && (!urgent_.empty() || !queue_.empty())); });
      if (stop_) return;
      auto& from = urgent_.empty() ? queue_ : urgent_;
      task = std::move(from.front());
      from.pop_front();
      ++running_;
    }
    task();
    task = nullptr;  // what the task holds goes before the pool counts it finished
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  }
}

void TaskPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (running_ == 0 && urgent_.empty() && queue_.empty()); });
}

TaskPool& Workers() {
  // The loading thread keeps working too, so one core is left to it.
  static TaskPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 2, 8));
  return pool;
}

}  // namespace fd
