#pragma once
// A player who changes its mind every second or two: walk, turn, use, pick up, crouch. It
// presses virtual keys and moves the virtual mouse only; soaks use it.
#include <cstdint>

#include "platform/core/Random.h"
#include "platform/input/VirtualDevices.h"

namespace bot {

class Wanderer {
 public:
  explicit Wanderer(std::uint64_t seed) : rng_(seed) {}
  /// One frame of input.
  void Step(fd::VirtualDevices& v);

 private:
  fd::Pcg32 rng_;
  int left_ = 0;
  bool turning_ = false;
  float turn_ = 0;
};

}  // namespace bot
