// One headless frame of the house with the player walking. Simulated seconds per wall second
// is (1/60) / (seconds per frame): the counter sim_per_wall.
#include <benchmark/benchmark.h>

#include "bench/app/HouseWalker.h"

static void BM_HouseWalkingFrame(benchmark::State& state) {
  fd::bench::HouseWalker walker;
  for (int i = 0; i < 120; ++i) walker.Step();  // past the first frames and the mesh build
  for (auto _ : state) walker.Step();
  state.counters["sim_per_wall"] =
      benchmark::Counter(state.iterations() / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HouseWalkingFrame)->Unit(benchmark::kMicrosecond);
