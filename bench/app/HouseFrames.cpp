// What a frame of the house costs under Mesa llvmpipe at 1280 x 720, from every named spot:
// wall time against a bare clear and swap (interleaved, so both see the same machine), and the
// renderer's own counters (draw calls, binds, visible renderers). Run with LP_NUM_THREADS=2
// (set here when missing) and SDL_VIDEODRIVER=offscreen; FIVEDAYS_QUALITY=0, 1 or 2 picks the
// graphics preset (Medium when unset).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <memory>
#include <vector>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Gl.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"
#include "tools/house/HouseSpots.h"

using namespace fd;

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_house_frames: %s\n", why.c_str());
  std::exit(1);
}

struct HouseRig {
  Window window;
  std::unique_ptr<Engine> engine;
  SceneObject* player = nullptr;

  HouseRig() {
    log::SetStderr(false);
    auto home = std::filesystem::temp_directory_path() / "fivedays-house-frames";
    paths::SetHome(home.string());
    names::RegisterLayers();
    app::RegisterAllComponents();
    Window::Options wo;
    wo.vsync = false;
    std::string error;
    if (!window.Create(wo, &error)) Fail(error);
    app::Options options;
    options.ads = false;  // no interstitial card over the views
    engine = std::make_unique<Engine>(Engine::Options{false, 1.0f / 60.0f});
    app::InstallPlatform(*engine, options, &window);
    engine->RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
    engine->RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
    if (!engine->LoadSceneNow(names::scene::kHouse, &error)) Fail(error);
    for (int i = 0; i < 60 * 40 && !(player = engine->activeScene()->FindWithTag(names::tag::kPlayer)); ++i) Frame();
    if (!player) Fail("the intro never handed over control");
    if (const char* q = std::getenv("FIVEDAYS_QUALITY")) QualitySettings::SetQualityLevel(std::atoi(q));
  }
  void Frame() {
    engine->Step();
    window.Swap();
    glFinish();
  }
  void ClearFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
    glFinish();
  }
  void Place(const house::Spot& s) {
    auto* pc = player->GetComponent<PlayerController>();
    player->SetPosition(s.at);
    pc->cameraSettings.MouseX = s.yaw;
    pc->cameraSettings.MouseY = -s.pitch;
    player->SetRotation(Quat::Euler(0, s.yaw, 0));
    if (auto* cam = pc->cameraSettings.CameraTransform.Get()) cam->SetLocalRotation(Quat::Euler(s.pitch, 0, 0));
  }
};

HouseRig& Rig() {
  setenv("LP_NUM_THREADS", "2", 0);
  static HouseRig rig;
  return rig;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of the whole process, llvmpipe's threads included: steadier than wall time when
// other work shares the machine.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One view: house frames and clear frames in turn; the ratio of their medians.
void BM_HouseView(benchmark::State& state) {
  HouseRig& rig = Rig();
  const house::Spot& spot = house::kSpots[state.range(0)];
  state.SetLabel(spot.name);
  rig.Place(spot);
  for (int i = 0; i < 3; ++i) rig.Frame();
  std::vector<double> house, clear, houseCpu, clearCpu;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = ProcessSeconds();
    rig.Frame();
    auto t1 = std::chrono::steady_clock::now();
    double c1 = ProcessSeconds();
    rig.ClearFrame();
    auto t2 = std::chrono::steady_clock::now();
    double c2 = ProcessSeconds();
    house.push_back(Seconds(t1 - t0));
    clear.push_back(Seconds(t2 - t1));
    houseCpu.push_back(c1 - c0);
    clearCpu.push_back(c2 - c1);
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const RenderStats& s = LastFrameRenderStats();
  double h = median(house), c = median(clear);
  state.counters["frame_ms"] = h * 1e3;
  state.counters["clear_ms"] = c * 1e3;
  state.counters["ratio"] = h / c;
  state.counters["cpu_ratio"] = median(houseCpu) / median(clearCpu);
  state.counters["draws"] = s.drawCalls;
  state.counters["prog_binds"] = s.programBinds;
  state.counters["tex_binds"] = s.textureBinds;
  state.counters["visible"] = s.visibleRenderers;
  state.counters["tris"] = s.triangles;
}
BENCHMARK(BM_HouseView)->DenseRange(0, static_cast<int>(std::size(house::kSpots)) - 1)->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
