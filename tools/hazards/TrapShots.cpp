// Renders the floor traps to PNG files: a trap standing in the corridor, its jaws shut round the
// player's feet, and the trap overlay with its bar half empty.
//   fd_trap_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
#include <cmath>
#include <cstdio>
#include <string>

#include "app/Platform.h"
#include "hazards/TrapScript.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"
#include "wife/WifeIA.h"

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : ".";
  fd::paths::SetHome(out + "/home");
  fd::names::RegisterLayers();
  fd::app::RegisterAllComponents();
  fd::Settings().SetFloat(fd::names::key::kLevel, 2.0f);
  fd::Window window;
  if (!window.Create({}, nullptr)) return 1;
  fd::app::Options options;
  fd::Engine engine(fd::Engine::Options{false, 1.0f / 60.0f});
  fd::app::InstallPlatform(engine, options, &window);
  engine.RegisterScene(0, std::string(fd::names::scene::kMenuFile));
  engine.RegisterScene(1, std::string(fd::names::scene::kHouseFile));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0f / 60.0f);
      if (i + 1 < n) window.Swap();
    }
  };
  auto save = [&](const char* name) {
    std::string error, file = out + "/" + name + ".png";
    if (!fd::SaveScreenshot(file, &error)) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    window.Swap();
  };
  // A seed whose draw puts a trap in the corridor.
  for (std::uint64_t seed = 1; seed < 50; ++seed) {
    fd::Random::Seed(seed);
    std::string error;
    if (!engine.LoadSceneNow(1, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    fd::Scene& s = *engine.activeScene();
    fd::SceneObject* traps = s.Find("Traps");
    TrapScript* trap = nullptr;
    for (int i = 0; traps && i < traps->childCount() && !trap; ++i) {
      fd::Vec3 p = traps->GetChild(i)->position();
      if (p.z > 8.4f && p.z < 9.6f && p.x > 4 && p.x < 15) trap = traps->GetChild(i)->GetComponent<TrapScript>();
    }
    if (!trap) continue;
    fd::SceneObject* player = nullptr;
    for (int i = 0; i < 900 && !(player = s.FindWithTag(fd::names::tag::kPlayer)); ++i) frames(1);
    if (!player) return 1;
    if (WifeIA* wife = WifeIA::instance.Get()) wife->gameObject().SetActive(false);
    const fd::Vec3 at = trap->gameObject().position();
    auto* pc = player->GetComponent<PlayerController>();
    // Standing 1.4 west of it, looking down at it.
    player->SetPosition(at + fd::Vec3{-1.4f, 0.87f, 0});
    pc->cameraSettings.MouseX = 90;
    pc->cameraSettings.MouseY = -35;
    frames(10);
    save("trap_corridor");
    trap->CloseTrap(player->position());
    frames(40);
    // Looking down at the shut jaws round the feet.
    pc->cameraSettings.MouseY = -80;
    frames(4);
    save("trap_shut");
    pc->cameraSettings.MouseY = -10;
    frames(4);
    for (int i = 0; i < 13; ++i) trap->ReleaseTrap();
    frames(3);
    save("trap_overlay_half");
    std::printf("seed %llu: trap at (%.1f, %.1f), bar %.2f\n", static_cast<unsigned long long>(seed), at.x, at.z,
                trap->imageBarra ? trap->imageBarra->fillAmount : -1.0f);
    return 0;
  }
  std::fprintf(stderr, "no seed put a trap in the corridor\n");
  return 1;
}
