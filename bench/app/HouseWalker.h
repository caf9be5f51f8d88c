#pragma once
// The real house, headless, past the intro, with a player who walks the bedroom: holds W and
// turns a little every frame, so the capsule, the ray, the doors' triggers, the Wife and the
// navigation all run. A standing player keeps still and only the house and the Wife run.
#include <memory>

#include "tests/support/TestWorld.h"

namespace fd::bench {

class HouseWalker {
 public:
  explicit HouseWalker(bool walk = true);
  /// One frame of walking.
  void Step();
  test::TestWorld& world() { return *world_; }

 private:
  std::unique_ptr<test::TestWorld> world_;
  int frame_ = 0;
  bool walk_;
};

}  // namespace fd::bench
