// Navigation benchmarks on the house fixture: path queries (against a grid A*), switching a
// door's carving, and building the mesh cold and from the cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "bench/nav/GridAStar.h"
#include "tests/fixtures/nav/HouseFixture.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

// Times path queries, door carving and mesh building on one house. House builds the scene with
// physics and navigation, keeps the navigation system and picks four long routes; TheHouse creates
// it on first use and hands the same one to every benchmark. State therefore carries over from one
// benchmark and repetition to the next, which is why the door benchmark puts its door back. The
// grid search gets its cell size and agent radius from the navigation settings, so both methods
// work at the same scale.
struct House {
  test::TestWorld world{[](Engine& e) {
                          InstallPhysics(e);
                          InstallNav(e);
                        },
                        0.02f};
  fixtures::HouseFixture house;
  NavMeshSystem* nav = nullptr;
  std::vector<std::pair<Vec3, Vec3>> pairs;
  House() {
    // The house must be built first: the room centres used for the pairs come from it.
    world.Build([&](Scene& s) { house = fixtures::BuildHouse(s); });
    nav = world.scene().System<NavMeshSystem>();
    // Corner to corner, both ways, across the whole house.
    const auto& c = house.roomCentres;
    pairs = {{c[0], c[11]}, {c[11], c[0]}, {c[8], c[3]}, {c[3], c[8]}};
  }
};

House& TheHouse() {
  static House h;
  return h;
}

void BM_NavPathAcrossHouse(benchmark::State& state) {
  House& h = TheHouse();
  NavPath path;
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the four pairs, so the time is an average over routes in both directions.
    const auto& [a, b] = h.pairs[i++ % h.pairs.size()];
    h.nav->CalculatePath(a, b, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  // Describes the last query only, not the whole run.
  state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPathAcrossHouse)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_GridAStarAcrossHouse(benchmark::State& state) {
  House& h = TheHouse();
  // Static, so the nine repetitions share one grid and its setup stays out of the timed loop. It
  // is made from the solids alone and knows nothing of carving.
  static bench::GridAStar grid(h.house, h.nav->settings().cellSize, h.nav->settings().agentRadius);
  std::size_t i = 0;
  float len = 0;
  for (auto _ : state) {
    const auto& [a, b] = h.pairs[i++ % h.pairs.size()];
    len = grid.Find(a, b);
    benchmark::DoNotOptimize(len);
  }
  state.counters["length"] = len;
}
BENCHMARK(BM_GridAStarAcrossHouse)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Both on the same point pairs in one run; the medians of single queries and their ratio.
void BM_PathQueryAgainstGridAStar(benchmark::State& state) {
  House& h = TheHouse();
  bench::GridAStar grid(h.house, h.nav->settings().cellSize, h.nav->settings().agentRadius);
  using Clock = std::chrono::steady_clock;
  std::vector<double> mesh, astar;
  float meshLen = 0, gridLen = 0;
  for (auto _ : state) {
    // Samples are dropped at the start of a pass, so the medians describe the last pass: 100
    // rounds of 4 pairs, 400 samples a side.
    mesh.clear();
    astar.clear();
    // One method after the other, so that neither runs on caches the other has just filled.
    for (int round = 0; round < 100; ++round) {
      for (const auto& [a, b] : h.pairs) {
        NavPath path;
        // The path object is created before the clock starts and its length is taken after it
        // stops, so only the query is timed.
        auto t0 = Clock::now();
        h.nav->CalculatePath(a, b, path);
        mesh.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        meshLen = path.Length();
      }
    }
    for (int round = 0; round < 100; ++round) {
      for (const auto& [a, b] : h.pairs) {
        auto t0 = Clock::now();
        gridLen = grid.Find(a, b);
        astar.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      }
    }
  }
  auto median = [](std::vector<double>& v) {
    // Puts just the middle element in place, which is cheaper than a full sort, and reorders the
    // samples. With 400 of them it takes index 200, the upper of the two middle values. The vector
    // must not be empty.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double m = median(mesh), a = median(astar);
  state.counters["navmesh_us"] = m;
  state.counters["grid_astar_us"] = a;
  // Above 1 the navigation mesh is the faster one.
  state.counters["ratio"] = a / m;
  state.counters["navmesh_len"] = meshLen;
  state.counters["grid_len"] = gridLen;
}
BENCHMARK(BM_PathQueryAgainstGridAStar)->Iterations(1)->Unit(benchmark::kMillisecond);

// One door on the best route across the house: switch its carving, then ask for the path
// again, which must have changed.
void BM_SwitchDoorCarving(benchmark::State& state) {
  House& h = TheHouse();
  NavObstacle* door = h.house.doors[4].obstacle;
  const auto& c = h.house.roomCentres;
  NavPath before, after;
  h.nav->CalculatePath(c[0], c[11], before);
  int changed = 0, runs = 0;
  for (auto _ : state) {
    door->carving = !door->carving;
    // The query comes straight after the switch, so the time covers bringing the mesh up to date
    // as well as finding the path.
    h.nav->CalculatePath(c[0], c[11], after);
    changed += after.corners != before.corners;
    ++runs;
    // The next pass compares with the newest path, so each switch is checked against the state
    // just before it.
    std::swap(before, after);
  }
  // The loop may stop on either setting. Carving is switched off and applied here so that later
  // benchmarks on the shared house do not depend on the number of passes.
  door->carving = false;
  h.nav->UpdateObstacles();
  state.counters["changed"] = static_cast<double>(changed) / runs;
}
BENCHMARK(BM_SwitchDoorCarving)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NavMeshBuildCold(benchmark::State& state) {
  House& h = TheHouse();
  for (auto _ : state) {
    state.PauseTiming();
    // Removed before each build, with the clock paused, so that no pass can load an earlier
    // result. A file that is not there is no error.
    std::filesystem::remove(h.nav->cachePath());
    state.ResumeTiming();
    h.nav->Build();
  }
  state.counters["tiles"] = h.nav->tileCount();
  // Tells whether the last build was loaded from the cache, which shows that the intended route
  // was timed.
  state.counters["cached"] = h.nav->loadedFromCache();
}
BENCHMARK(BM_NavMeshBuildCold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NavMeshBuildFromCache(benchmark::State& state) {
  House& h = TheHouse();
  // An untimed build first, so that the timed ones can find a cache even when this benchmark runs
  // alone.
  h.nav->Build();
  for (auto _ : state) h.nav->Build();
  state.counters["cached"] = h.nav->loadedFromCache();
}
BENCHMARK(BM_NavMeshBuildFromCache)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace fd
