// How long the windowed house takes to load (LoadSceneNow: the scene file, meshes, textures,
// sounds and the renderer's preparation), in a fresh process:
//   fd_house_load HOME     prints "house_load_ms N"
// An empty HOME measures a player's first run (nothing baked yet); run it again on the same
// HOME for the cached load. Run with SDL_VIDEODRIVER=offscreen.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Gl.h"
#include "platform/render/Window.h"

using namespace fd;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fd_house_load HOME\n");
    return 2;
  }
  log::SetStderr(false);
  paths::SetHome(argv[1]);
  names::RegisterLayers();
  app::RegisterAllComponents();
  Window window;
  Window::Options wo;
  wo.vsync = false;
  std::string error;
  if (!window.Create(wo, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  app::Options options;
  options.ads = false;
  Engine engine(Engine::Options{false, 1.0f / 60.0f});
  app::InstallPlatform(engine, options, &window);
  engine.RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
  engine.RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
  auto t0 = std::chrono::steady_clock::now();
  if (!engine.LoadSceneNow(names::scene::kHouse, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  glFinish();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("house_load_ms %.1f\n", ms);
  return 0;
}
