// Instruction counts under callgrind: runs one section n times with collection switched on
// around it only. Use bench/physics/callgrind.sh, which divides the total by n.
//   valgrind --tool=callgrind --collect-atstart=no physics_instructions step-asleep 200
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/physics/PhysicsHouse.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s step-asleep|step-awake|raycast|capsule-move n\n", argv[0]);
    return 2;
  }
  const std::string section = argv[1];
  const int n = std::atoi(argv[2]);
  fd::bench::PhysicsHouse h;
  auto run = [&](auto&& body) {
    for (int i = 0; i < 20; ++i) body(i);  // warm
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < n; ++i) body(i);
    CALLGRIND_TOGGLE_COLLECT;
  };
  if (section == "step-asleep") {
    run([&](int) { h.physics->FixedStep(0.02f); });
  } else if (section == "step-awake") {
    // Waking is outside the count: only the step is measured.
    for (int i = 0; i < 20; ++i) {
      h.WakeAll();
      h.physics->FixedStep(0.02f);
    }
    for (int i = 0; i < n; ++i) {
      h.WakeAll();
      CALLGRIND_TOGGLE_COLLECT;
      h.physics->FixedStep(0.02f);
      CALLGRIND_TOGGLE_COLLECT;
    }
  } else if (section == "raycast") {
    run([&](int) { h.Ray(); });
  } else if (section == "capsule-move") {
    // Counts both moves of a player frame.
    run([&](int i) { h.PlayerFrame(i); });
  } else {
    std::fprintf(stderr, "unknown section %s\n", section.c_str());
    return 2;
  }
  std::printf("%s: %d items asleep of %zu\n", section.c_str(), h.sleeping(), h.house.items.size());
  return 0;
}
