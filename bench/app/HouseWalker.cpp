#include "bench/app/HouseWalker.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/input/InputDevices.h"
#include "tests/support/GameWorld.h"

namespace fd::bench {

HouseWalker::HouseWalker(bool walk) : walk_(walk) {
  log::SetStderr(false);
  world_ = test::MakeGameWorld();
  std::string error;
  if (!test::LoadHouseAndWake(*world_, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  world_->Step();
  if (walk_) InputDevices::Get()->virtualDevices().PressKey(Key::W);
}

void HouseWalker::Step() {
  // Sweep the view left and right so the walk bounces around the room.
  float turn = (frame_++ / 120) % 2 ? 6.0f : -6.0f;
  if (walk_) InputDevices::Get()->virtualDevices().MoveMouse({turn, 0});
  world_->Step();
}

}  // namespace fd::bench
