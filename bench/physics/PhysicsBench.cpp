// Physics timings on the house fixture: a step with the items asleep and awake, a ray across
// the house, and a frame of capsule moves. Instruction counts come from PhysicsInstructions.
#include <benchmark/benchmark.h>

#include "bench/physics/PhysicsHouse.h"

namespace fd {
namespace {

bench::PhysicsHouse& TheHouse() {
  static bench::PhysicsHouse h;
  return h;
}

void BM_PhysicsStepItemsAsleep(benchmark::State& state) {
  auto& h = TheHouse();
  for (int i = 0; i < 200; ++i) h.physics->FixedStep(0.02f);
  for (auto _ : state) h.physics->FixedStep(0.02f);
  state.counters["asleep"] = h.sleeping();
}
BENCHMARK(BM_PhysicsStepItemsAsleep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PhysicsStepItemsAwake(benchmark::State& state) {
  auto& h = TheHouse();
  for (auto _ : state) {
    h.WakeAll();
    h.physics->FixedStep(0.02f);
  }
  state.counters["asleep"] = h.sleeping();
}
BENCHMARK(BM_PhysicsStepItemsAwake)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RaycastAcrossHouse(benchmark::State& state) {
  auto& h = TheHouse();
  bool hit = false;
  for (auto _ : state) benchmark::DoNotOptimize(hit = h.Ray());
  state.counters["hit"] = hit;
}
BENCHMARK(BM_RaycastAcrossHouse)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_CapsulePlayerFrame(benchmark::State& state) {
  auto& h = TheHouse();
  int frame = 0;
  for (auto _ : state) h.PlayerFrame(frame++);
}
BENCHMARK(BM_CapsulePlayerFrame)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace fd
