#pragma once
// The real house, headless, past the intro, with a player who walks the bedroom: holds W and
// turns a little every frame, so the capsule, the ray, the doors' triggers, the Wife and the
// navigation all run.
#include <memory>

#include "tests/support/TestWorld.h"

namespace fd::bench {

class HouseWalker {
 public:
  HouseWalker();
  /// One frame of walking.
  void Step();
  test::TestWorld& world() { return *world_; }

 private:
  std::unique_ptr<test::TestWorld> world_;
  int frame_ = 0;
};

}  // namespace fd::bench
