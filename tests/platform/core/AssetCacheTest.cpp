// Data assets made once per path: a thread asking while another makes the same asset waits for
// that read, a failure is read again by whoever asks next, and a prefetch on the pool is the
// asset a later ask gets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/core/AssetCache.h"
#include "platform/core/TaskPool.h"

using namespace fd;

namespace {
const std::string kFile = "animations/Trap.controller.json";
}

TEST(AssetCacheTest, AnAskWhileTheAssetIsMadeElsewhereWaitsForThatReadAndAFailureIsReadAgain) {
  struct Case {
    const char* what;
    bool firstFails;
    int wantMakes;
  };
  const Case cases[] = {{"made", false, 1}, {"refused", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetCache<int> cache(FileKind::Controller);
    std::mutex m;
    std::condition_variable cv;
    int makes = 0;
    std::promise<void> firstStarted;
    auto make = [&](const Json&) {
      std::unique_lock lock(m);
      int n = ++makes;
      cv.notify_all();
      if (n == 1) {
        firstStarted.set_value();
        // Long enough for the second ask to arrive; it ends at once if that ask makes its own.
        cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return makes > 1; });
        if (c.firstFails) throw SceneDataError("/layers", "refused");
      }
      return std::make_shared<const int>(n);
    };
    std::shared_ptr<const int> first;
    std::string firstError;
    std::thread other([&] {
      try {
        first = cache.Get(kFile, make);
      } catch (const SceneDataError& e) {
        firstError = e.what();
      }
    });
    firstStarted.get_future().wait();
    std::shared_ptr<const int> second = cache.Get(kFile, make);
    other.join();
    EXPECT_EQ(makes, c.wantMakes);
    ASSERT_TRUE(second);
    if (c.firstFails) {
      EXPECT_EQ(*second, 2);
      EXPECT_NE(firstError.find(kFile + ":/layers"), std::string::npos) << firstError;
    } else {
      EXPECT_EQ(first, second);
    }
    EXPECT_EQ(cache.Get(kFile, make), second);
  }
}

TEST(AssetCacheTest, APrefetchIsTheAssetALaterAskGets) {
  AssetCache<int> cache(FileKind::Controller);
  std::atomic<int> makes{0};
  auto make = [&](const Json&) { return std::make_shared<const int>(++makes); };
  cache.Prefetch(kFile, make);
  std::shared_ptr<const int> got = cache.Get(kFile, make);
  Workers().WaitIdle();
  EXPECT_EQ(makes.load(), 1);
  EXPECT_EQ(cache.Get(kFile, make), got);
  // A file that cannot be read is dropped by the prefetch and reported by the ask.
  cache.Prefetch("animations/None.controller.json", make);
  Workers().WaitIdle();
  EXPECT_THROW(cache.Get("animations/None.controller.json", make), SceneDataError);
}
