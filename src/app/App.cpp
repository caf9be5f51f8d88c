#include "app/App.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MeshData.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"

namespace fd::app {

void RegisterAllComponents() {
  TypeRegistry& r = Types();
  r.Register<MeshFilter>("MeshFilter");
}

namespace {

int CheckScene(Engine& engine, const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "fivedays: %s: cannot read the file\n", file.c_str());
    return 1;
  }
  auto size = static_cast<std::size_t>(in.tellg());
  if (size > SceneLoader::kMaxFileBytes) {
    std::fprintf(stderr, "fivedays: %s: file is %zu bytes, more than the limit of %zu\n", file.c_str(), size,
                 SceneLoader::kMaxFileBytes);
    return 1;
  }
  in.seekg(0);
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  std::string error;
  auto doc = engine.loader().ParseText(text, file, &error);
  if (doc) {
    auto scene = engine.Build(*doc, -1, &error);
    if (scene) {
      std::printf("%s: ok (%zu objects)\n", file.c_str(), scene->objectCount());
      return 0;
    }
  }
  std::fprintf(stderr, "fivedays: %s\n", error.c_str());
  return 1;
}

}  // namespace

int Run(const Options& o) {
  if (!o.home.empty()) paths::SetHome(o.home);
  log::OpenFile(paths::StateDir() + "/fivedays.log");
  if (o.seed) Random::Seed(*o.seed);
  names::RegisterLayers();
  RegisterAllComponents();

  Engine::Options eo;
  eo.headless = o.headless;
  Engine engine(eo);
  engine.RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
  engine.RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));

  if (!o.checkScene.empty()) return CheckScene(engine, o.checkScene);

  std::string error;
  if (!engine.LoadSceneNow(o.scene, &error)) {
    std::fprintf(stderr, "fivedays: cannot load scene %d: %s\n", o.scene, error.c_str());
    return 1;
  }
  for (int frame = 0; (o.frames < 0 || frame < o.frames) && !engine.quitRequested(); ++frame) engine.Step();
  return 0;
}

}  // namespace fd::app
