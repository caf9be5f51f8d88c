// Cold starts, as whole processes: fivedays --scene 1 --frames 1 (start to the first presented
// house frame, and exit) against an empty window that presents one frame. "cached" keeps one
// home, so its caches are warm as on a player's second run; "first_run" starts from an empty
// home every time. Run with LP_NUM_THREADS=2 (set here when missing).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double RunSeconds(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Setup() {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
}

// Game and empty window in turn; reports both medians and their ratio.
void BM_ColdStart(benchmark::State& state) {
  Setup();
  const bool fresh = state.range(0) != 0;
  state.SetLabel(fresh ? "first_run" : "cached");
  auto home = std::filesystem::temp_directory_path() / "fivedays-start-bench";
  std::filesystem::remove_all(home);
  std::vector<std::string> game = {FIVEDAYS_BIN, "--scene", "1", "--frames", "1", "--no-vsync", "--home", home.string()};
  if (!fresh) RunSeconds(game);  // fills the caches
  std::vector<double> g, e;
  for (auto _ : state) {
    if (fresh) std::filesystem::remove_all(home);
    g.push_back(RunSeconds(game));
    e.push_back(RunSeconds({EMPTY_WINDOW_BIN}));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["game_ms"] = median(g) * 1e3;
  state.counters["empty_ms"] = median(e) * 1e3;
  state.counters["ratio"] = median(g) / median(e);
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_ColdStart)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
