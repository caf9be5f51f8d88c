// The worker pool: queued work runs in order, urgent work first.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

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
