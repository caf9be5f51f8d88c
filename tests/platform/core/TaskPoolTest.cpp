// The worker pool: queued work runs in order, urgent work first, and a fork leaves it working.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <mutex>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/TaskPool.h"

using namespace fd;

TEST(TaskPool, RunsUrgentTasksFirstThenTheRestInOrder) {
  std::vector<int> order;
  std::mutex mutex;
  std::promise<void> release, finished;
  {
    TaskPool pool(1);
    std::shared_future<void> gate = release.get_future().share();
    pool.Post([gate] { gate.wait(); });  // holds the one thread while the rest is queued
    auto note = [&](int i) {
      return [&, i] {
        std::lock_guard lock(mutex);
        order.push_back(i);
      };
    };
    pool.Post(note(1));
    pool.Post(note(2));
    pool.Post(note(3), true);
    pool.Post(note(4), true);
    pool.Post([&] { finished.set_value(); });
    release.set_value();
    finished.get_future().wait();
  }
  EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 2}));
}

// A child of fork() has only the forking thread. The fork waits for the task that is running,
// and the child runs what is queued and what it posts on threads of its own; before, a worker
// holding the pool's lock at the fork hung the child's first post for good.
TEST(TaskPool, AForkWaitsForTheRunningTaskAndTheChildKeepsWorking) {
  TaskPool pool(1);
  std::atomic<bool> ran{false}, queuedRan{false};
  std::promise<void> started;
  pool.Post([&] {
    started.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ran = true;
  });
  pool.Post([&] { queuedRan = true; });
  started.get_future().wait();
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);  // a hang ends the child by a signal, which fails the test
    if (!ran) ::_exit(2);
    std::promise<void> done;
    pool.Post([&] { done.set_value(); });
    done.get_future().wait();
    ::_exit(queuedRan ? 0 : 3);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the fork did not wait for the running task; 3: the queued task never ran";
  std::promise<void> after;
  pool.Post([&] { after.set_value(); });
  after.get_future().wait();  // the parent's pool works on
}

// Nothing a load started may still run once main returns (it would fill caches after their
// static teardown), so an engine's end waits for the pool, and the wait covers queued tasks
// and the tasks they post.
TEST(TaskPool, WaitIdleCoversQueuedTasksAndTheirFollowUpsAndAnEngineEndWaitsForIt) {
  auto slowly = [](std::atomic<int>& done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++done;
  };
  std::atomic<int> done{0};
  TaskPool pool(1);
  pool.Post([&] {
    slowly(done);
    pool.Post([&] { slowly(done); });
  });
  pool.Post([&] { slowly(done); });
  pool.WaitIdle();
  EXPECT_EQ(done, 3);

  std::atomic<int> loaded{0};
  {
    Engine engine(Engine::Options{});
    Workers().Post([&] { slowly(loaded); });
  }
  EXPECT_EQ(loaded, 1) << "the engine ended with a pool task still running";
}
