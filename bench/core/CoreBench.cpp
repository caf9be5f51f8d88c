// Frame dispatch, waiting sequences and scene-file loading.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

// Measures three costs of the core: updating many components per frame, carrying suspended
// sequences through a frame, and loading a scene from text. Ticker is the ordinary per-frame work
// and also the component type named in the generated scene text, while Sleeper only supplies a
// sequence that waits. The frame benchmarks build their world and step it once before timing; the
// loading one makes its text once and loads it again on each pass.
class Ticker : public Component {
 public:
  float speed = 1.0f;
  Handle<SceneObject> target;
  float acc = 0;
  // These names must match the keys SceneText writes. acc is not described here, as it is running
  // state.
  static void Describe(TypeBuilder<Ticker>& t) {
    t.Field("speed", &Ticker::speed);
    t.Field("target", &Ticker::target);
  }
  void Update() override { acc += speed * GameClock().deltaTime(); }
};

class Sleeper : public Component {
 public:
  Sequence Nap() {
    // Each wake-up leads straight into another wait, so the sequence never finishes by itself.
    for (;;) co_await Wait(1000.0f);
  }
};

void BM_FrameDispatch1000(benchmark::State& state) {
  test::TestWorld world;
  world.Build([](Scene& s) {
    for (int i = 0; i < 1000; ++i) s.CreateObject("o")->AddComponent<Ticker>();
  });
  world.Step();
  for (auto _ : state) world.Step();
  // The inverted rate is time per component: a 50 microsecond frame over 1000 components gives 50
  // nanoseconds.
  state.counters["ns_per_component"] =
      benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch1000);

void BM_FrameWithWaitingSequences(benchmark::State& state) {
  test::TestWorld world;
  const int n = static_cast<int>(state.range(0));
  // A frame with some ordinary work (100 ticking components) plus n sleeping sequences:
  // the sleepers must add nothing that grows with n.
  world.Build([n](Scene& s) {
    for (int i = 0; i < 100; ++i) s.CreateObject("t")->AddComponent<Ticker>();
    for (int i = 0; i < n; ++i) s.CreateObject("o")->AddComponent<Sleeper>();
  });
  // Sequences start after Build, when the sleepers can be found in the finished scene.
  for (Sleeper* c : world.scene().FindObjectsOfType<Sleeper>()) c->StartSequence(c->Nap());
  world.Step();
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_FrameWithWaitingSequences)->Arg(0)->Arg(10)->Arg(10000);

std::string SceneText(int objects) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    // Objects fill rows of 25, so object 27 sits at x 2, z 1. Each targets the next and the last
    // targets o0, which makes nearly every reference point forward to an object not yet read.
    s += "{\"id\": \"o" + std::to_string(i) + "\", \"name\": \"Object\", \"position\": [" + std::to_string(i % 25) +
         ", 0, " + std::to_string(i / 25) + "], \"components\": [{\"type\": \"Ticker\", \"speed\": 2, \"target\": \"o" +
         std::to_string((i + 1) % objects) + "\"}]}";
  }
  return s + "]}";
}

void BM_LoadScene1000Objects(benchmark::State& state) {
  // The loader meets Ticker by name in the text, so the type is registered before the first load.
  Types().Register<Ticker>("Ticker");
  test::TestWorld world;
  std::string text = SceneText(1000);
  for (auto _ : state) {
    std::string error;
    if (!world.LoadText(text, &error)) state.SkipWithError(error.c_str());
  }
  state.SetLabel(std::to_string(text.size() / 1024) + " KiB");
}
BENCHMARK(BM_LoadScene1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
