// Cold starts, as whole processes: fivedays --scene 1 --frames 1 (start to the first presented
// house frame, and exit) against an empty window that presents one frame. "cached" keeps one
// home, so its caches are warm as on a player's second run; "first_run" starts from an empty
// home every time. Beside the whole-process times (game_ms, empty_ms, ratio), the time from the
// spawn to the first presented frame (game_frame_ms, empty_frame_ms, frame_ratio): each process
// writes the monotonic clock then into FIVEDAYS_FIRST_FRAME_CLOCK. Run with LP_NUM_THREADS=2
// (set here when missing).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double whole = 0;        // spawn to exit, seconds
  double firstFrame = 0;   // spawn to the first presented frame, seconds
};

const std::filesystem::path& ClockFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fivedays-start-clock-" + std::to_string(getpid()));
  return file;
}

Run RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::filesystem::remove(ClockFile());
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  long long presented = 0;
  std::ifstream in(ClockFile());
  if (!(in >> presented)) std::abort();  // the process never presented a frame
  auto frame = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(presented));
  return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(frame - t0).count()};
}

void Setup() {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("FIVEDAYS_FIRST_FRAME_CLOCK", ClockFile().c_str(), 1);
}

// Game and empty window in turn; reports both medians and their ratio.
void BM_ColdStart(benchmark::State& state) {
  Setup();
  const bool fresh = state.range(0) != 0;
  state.SetLabel(fresh ? "first_run" : "cached");
  auto home = std::filesystem::temp_directory_path() / "fivedays-start-bench";
  std::filesystem::remove_all(home);
  std::vector<std::string> game = {FIVEDAYS_BIN, "--scene", "1", "--frames", "1", "--no-vsync", "--home", home.string()};
  if (!fresh) RunProcess(game);  // fills the caches
  std::vector<double> g, e, gf, ef;
  for (auto _ : state) {
    if (fresh) std::filesystem::remove_all(home);
    Run game_run = RunProcess(game);
    Run empty_run = RunProcess({EMPTY_WINDOW_BIN});
    g.push_back(game_run.whole);
    gf.push_back(game_run.firstFrame);
    e.push_back(empty_run.whole);
    ef.push_back(empty_run.firstFrame);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["game_ms"] = median(g) * 1e3;
  state.counters["empty_ms"] = median(e) * 1e3;
  state.counters["ratio"] = median(g) / median(e);
  state.counters["game_frame_ms"] = median(gf) * 1e3;
  state.counters["empty_frame_ms"] = median(ef) * 1e3;
  state.counters["frame_ratio"] = median(gf) / median(ef);
  std::filesystem::remove_all(home);
  std::filesystem::remove(ClockFile());
}
BENCHMARK(BM_ColdStart)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
