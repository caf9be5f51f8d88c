// An 8 MB scene file of any shape is parsed, checked and built, or refused, in well under a
// second: the limits are checked while parsing and expanding, never after.
//   build/test/bench/core/bench_hostile_files --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

// Feeds the scene loader large generated texts, each stressing a different shape, and times the
// parse plus the build or the refusal. Shape picks the text by number, mostly through Fill, and
// the benchmark hands it to the loader and then to the engine. The text is generated before the
// loop, so its cost is not measured.
constexpr std::size_t kBytes = 8u << 20;

// Repeats item (joined by commas) inside head ... tail until the text is about kBytes long.
std::string Fill(const std::string& head, const std::string& item, const std::string& tail) {
  std::string s = head;
  // Counts the next item, a comma and the tail before adding, so the finished text stays below
  // kBytes.
  while (s.size() + item.size() + tail.size() + 1 < kBytes) {
    if (s.size() > head.size()) s += ',';
    s += item;
  }
  return s + tail;
}

std::string Shape(int which) {
  switch (which) {
    case 0: return Fill("{\"objects\": [", "{\"name\": \"O\", \"position\": [1, 2, 3]}", "]}");
    case 1: return Fill("{\"objects\": [", "{}", "]}");
    case 2: return Fill("{\"objects\": [], \"settings\": {\"n\": [", "0", "]}}");
    case 3: return Fill("{\"objects\": [], \"settings\": {\"o\": [", "{}", "]}}");
    // Half the bytes open arrays and half close them, a nesting 4194304 levels deep.
    case 4: return std::string(kBytes / 2, '[') + std::string(kBytes / 2, ']');
    // The 40 spare bytes cover the 27 characters around the string.
    case 5: return "{\"objects\": [], \"name\": \"" + std::string(kBytes - 40, 'x') + "\"}";
    case 6: {
      std::string s = "{\"objects\": [], \"settings\": {\"wide\": {";
      // Numbered keys are all different, so the object really grows with each member instead of
      // overwriting one entry. The 32 bytes leave room for the next member and the closing braces.
      for (int i = 0; s.size() + 32 < kBytes; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
      return s + "}}}";
    }
    case 7: return Fill("{\"objects\": [{\"children\": [", "{\"children\": [{}]}", "]}]}");
  }
  return {};
}

// Indexed by the same number as the cases in Shape; a new shape needs an entry here and a wider
// DenseRange below.
const char* kNames[] = {"scene objects", "empty objects", "numbers",           "objects in settings",
                        "deep nesting",  "one string",    "one wide object",   "children"};

void BM_HostileSceneFile(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  state.SetLabel(kNames[which]);
  const std::string text = Shape(which);
  test::TestWorld world;
  std::size_t built = 0, refused = 0;
  for (auto _ : state) {
    std::string error;
    auto doc = world.engine().loader().ParseText(text, "hostile.json", &error);
    // Build runs only on a parsed document, and a null scene from either stage counts as refused.
    // The scene dies at the end of the pass, so tearing it down is part of the time.
    std::unique_ptr<Scene> scene = doc ? world.engine().Build(*doc, -1, &error) : nullptr;
    if (scene) ++built;
    else ++refused;
    benchmark::DoNotOptimize(scene);
  }
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(built + refused);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HostileSceneFile)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
