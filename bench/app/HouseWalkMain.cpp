// Runs the walking house for N frames (default 600): the program callgrind measures.
#include <cstdlib>

#include "bench/app/HouseWalker.h"

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  fd::bench::HouseWalker walker;
  for (int i = 0; i < frames; ++i) walker.Step();
  return 0;
}
