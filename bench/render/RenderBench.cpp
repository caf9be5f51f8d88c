// Frame costs of the renderer under Mesa llvmpipe at 1280 x 720:
//   - 500 boxes sharing one mesh and one material, drawn instanced and one by one;
//   - the lit test room against a bare clear-and-swap frame.
// Each pair also runs interleaved in one benchmark that reports the ratio, so both sides
// see the same machine state. Run with LP_NUM_THREADS=2 (set here when missing).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/MeshData.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Render.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace fd;

namespace {

// Draws real frames through one window and engine and compares their cost, instanced against
// single draws and a lit room against a bare clear. Rig owns the window and the engine, and TheRig
// creates it on first use, after main has set the environment the driver reads. BuildBoxes and
// LoadRoom each replace the active scene and draw one frame, after which a benchmark times further
// frames. The paired benchmarks alternate sides through TimeFrames and report medians. The scene,
// the quality level and the render statistics are shared, so each benchmark sets up what it needs
// first.
struct Rig {
  // Declared before the engine, so it is destroyed after it; the renderer is given a pointer to
  // this window.
  Window window;
  std::unique_ptr<Engine> engine;

  Rig() {
    Window::Options o;
    o.width = 1280;
    o.height = 720;
    // With vsync on, the swap could wait for the display and hide the real frame cost.
    o.vsync = false;
    if (!window.Create(o)) std::abort();
    RegisterRenderComponents(Types());
    Engine::Options eo;
    eo.headless = false;
    engine = std::make_unique<Engine>(eo);
    InstallRender(*engine, &window);
    QualitySettings::SetQualityLevel(1);
  }
  // One whole frame: the engine's frame, presenting, and waiting for the rasteriser.
  void Frame() {
    engine->Step();
    window.Swap();
    glFinish();
  }
  // Goes around the engine and draws nothing, which gives the floor that the room is compared
  // with. It binds framebuffer 0 itself, so it does not depend on what the last engine frame left
  // bound.
  void ClearFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
    glFinish();
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

// Plain pointers into the scene made by BuildBoxes. They are good only while that scene lives, so
// use them after BuildBoxes and before another scene takes its place.
std::vector<MeshRenderer*> gBoxes;

void BuildBoxes() {
  Rig& rig = TheRig();
  auto s = rig.engine->NewScene(1);
  gBoxes.clear();
  SceneObject* floor = s->CreateObject("floor");
  floor->SetLocalScale({40, 1, 40});
  floor->AddComponent<MeshFilter>()->mesh = "plane";
  floor->AddComponent<MeshRenderer>()->texture = "wood";
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = s->CreateObject("box");
    // 25 columns, 5 rows and 4 layers. Box 137 is column 12, row 0, layer 1, which puts it at x 0,
    // y 1.1, z 4.
    o->SetPosition({static_cast<float>(i % 25) * 0.8f - 9.6f, 0.3f + static_cast<float>(i / 125) * 0.8f,
                    4.0f + static_cast<float>((i / 25) % 5) * 1.2f});
    o->SetLocalScale({0.5f, 0.5f, 0.5f});
    o->AddComponent<MeshFilter>();
    auto* r = o->AddComponent<MeshRenderer>();
    // The same texture on each box lets them share one material, which instancing needs and
    // SetInstancing relies on.
    r->texture = "tiles";
    gBoxes.push_back(r);
  }
  for (int i = 0; i < 3; ++i) {
    SceneObject* l = s->CreateObject("lamp");
    l->SetPosition({static_cast<float>(i) * 6.0f - 6.0f, 3.0f, 5.0f});
    auto* light = l->AddComponent<Light>();
    light->range = 10;
    light->intensity = 1.5f;
  }
  SceneObject* cam = s->CreateObject("cam");
  cam->tag = "MainCamera";
  cam->SetPosition({0, 2.2f, -6});
  cam->SetEulerAngles({12, 0, 0});
  cam->AddComponent<Camera>();
  rig.engine->SetActiveScene(std::move(s));
  // The first frame of a new scene carries one-time setup, so it is drawn here, outside the
  // timing.
  rig.Frame();
}

// Changing the material of the first box is enough, as the others share it.
void SetInstancing(bool on) { gBoxes[0]->sharedMaterial()->enableInstancing = on; }

void Report(benchmark::State& state) {
  // These are the numbers of the latest engine frame, so call this before anything else is drawn.
  RenderStats st = LastFrameRenderStats();
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["programBinds"] = st.programBinds;
  state.counters["textureBinds"] = st.textureBinds;
  state.counters["visible"] = st.visibleRenderers;
}

void BM_500Boxes(benchmark::State& state) {
  BuildBoxes();
  SetInstancing(state.range(0) != 0);
  // The frame after the switch is not timed, so the change of drawing mode is settled first.
  TheRig().Frame();
  for (auto _ : state) TheRig().Frame();
  Report(state);
  state.SetLabel(state.range(0) ? "instanced" : "one call per box");
}
// Real time is used because the rasteriser works on its own threads, which the main thread's CPU
// time would leave out.
BENCHMARK(BM_500Boxes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time of the whole process, llvmpipe's rasteriser threads included: unlike wall time it
// does not grow when other work shares the machine.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // User and system time together in milliseconds: 1 second and 500000 microseconds give 1500.
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
}

struct Cost {
  double wallMs, cpuMs;
};

// Returns averages per frame over n frames, so n must be above zero.
Cost TimeFrames(const std::function<void()>& frame, int n) {
  double c0 = ProcessCpuMs();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) frame();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n,
          (ProcessCpuMs() - c0) / n};
}

// Interleaved rounds of each side; the ratio is of the medians of the rounds.
double Median(std::vector<double> v) {
  // Works on its own copy, so the caller's rounds keep their order. Ten rounds give index 5, the
  // upper of the two middle values; an empty list is not allowed.
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_500BoxesPlainOverInstanced(benchmark::State& state) {
  BuildBoxes();
  std::vector<double> plain, inst, plainCpu, instCpu;
  for (auto _ : state) {
    SetInstancing(false);
    // One untimed frame follows each switch, then five are averaged into one sample.
    TheRig().Frame();
    Cost p = TimeFrames([] { TheRig().Frame(); }, 5);
    SetInstancing(true);
    TheRig().Frame();
    Cost i = TimeFrames([] { TheRig().Frame(); }, 5);
    plain.push_back(p.wallMs);
    inst.push_back(i.wallMs);
    plainCpu.push_back(p.cpuMs);
    instCpu.push_back(i.cpuMs);
  }
  state.counters["plain_ms"] = Median(plain);
  state.counters["instanced_ms"] = Median(inst);
  // Plain over instanced: 12 ms against 4 ms gives 3, so above 1 instancing is cheaper.
  state.counters["ratio"] = Median(plain) / Median(inst);
  state.counters["cpu_ratio"] = Median(plainCpu) / Median(instCpu);
}
BENCHMARK(BM_500BoxesPlainOverInstanced)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadRoom() {
  Rig& rig = TheRig();
  std::ifstream in(std::string(FIVEDAYS_SOURCE_DIR) + "/tests/platform/render/LitRoom.json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto doc = rig.engine->loader().ParseText(ss.str(), "LitRoom.json", &error);
  auto scene = doc ? rig.engine->Build(*doc, 1, &error) : nullptr;
  // Parsing and building share this exit. Without the room there is nothing to measure, so the
  // program stops instead of timing an empty scene.
  if (!scene) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  rig.engine->SetActiveScene(std::move(scene));
  rig.Frame();
}

// What the house's EnableGPUMaterials does to every material on its first frame.
void SpecularOff() {
  // Renderers that share a material set it more than once, which changes nothing.
  for (MeshRenderer* r : TheRig().engine->activeScene()->FindObjectsOfType<MeshRenderer>()) {
    r->sharedMaterial()->enableInstancing = true;
    r->sharedMaterial()->EnableKeyword("_SPECULARHIGHLIGHTS_OFF");
  }
}

void BM_ClearAndSwap(benchmark::State& state) {
  for (auto _ : state) TheRig().ClearFrame();
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LitRoom(benchmark::State& state) {
  // Set before the room is loaded, so its untimed first frame already runs at this level.
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  LoadRoom();
  if (state.range(1)) SpecularOff();
  for (auto _ : state) TheRig().Frame();
  Report(state);
  state.counters["lights"] = LastFrameRenderStats().lights;
  state.SetLabel(QualitySettings::current().name + (state.range(1) ? ", highlights off" : ""));
  // The level is global, so the usual level 1 is put back for whatever runs next.
  QualitySettings::SetQualityLevel(1);
}
// The first number is the quality level, the second turns highlights off; that variant is measured
// at level 1 only.
BENCHMARK(BM_LitRoom)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LitRoomOverClearAndSwap(benchmark::State& state) {
  QualitySettings::SetQualityLevel(1);
  LoadRoom();
  if (state.range(0)) SpecularOff();
  std::vector<double> room, clear, roomCpu, clearCpu;
  for (auto _ : state) {
    // Taking five frames of each side in turn spreads any slowdown of the machine over both.
    Cost r = TimeFrames([] { TheRig().Frame(); }, 5);
    Cost c = TimeFrames([] { TheRig().ClearFrame(); }, 5);
    room.push_back(r.wallMs);
    clear.push_back(c.wallMs);
    roomCpu.push_back(r.cpuMs);
    clearCpu.push_back(c.cpuMs);
  }
  state.counters["room_ms"] = Median(room);
  state.counters["clear_ms"] = Median(clear);
  state.counters["ratio"] = Median(room) / Median(clear);
  state.counters["cpu_ratio"] = Median(roomCpu) / Median(clearCpu);
}
BENCHMARK(BM_LitRoomOverClearAndSwap)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Before the first GL context: the offscreen driver and the thread count llvmpipe uses.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The final 0 keeps a value that is already set, so the caller can choose another thread count.
  setenv("LP_NUM_THREADS", "2", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The box pointers are dropped before the engine that owns their scene.
  gBoxes.clear();
  // The engine is destroyed here, while the window still exists, instead of being left to static
  // destruction after main.
  TheRig().engine.reset();
  benchmark::Shutdown();
  return 0;
}
