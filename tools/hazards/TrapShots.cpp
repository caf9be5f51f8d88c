// Renders the floor traps to PNG files: a trap standing in the corridor, its jaws shut round the
// player's feet, and the trap overlay with its bar half empty.
//   fd_trap_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
#include <cstdio>
#include <string>

#include "hazards/TrapScript.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "tools/house/ShotsKit.h"
#include "wife/WifeIA.h"

int main(int argc, char** argv) {
  auto shots = shots::Shots::Open(argc > 1 ? argv[1] : ".", -1);
  if (!shots) return 1;
  fd::Settings().SetFloat(fd::names::key::kLevel, 2.0f);
  // A seed whose draw puts a trap in the corridor.
  for (std::uint64_t seed = 1; seed < 50; ++seed) {
    fd::Random::Seed(seed);
    if (!shots->Load(fd::names::scene::kHouse)) return 1;
    fd::SceneObject* traps = shots->scene().Find("Traps");
    TrapScript* trap = nullptr;
    for (int i = 0; traps && i < traps->childCount() && !trap; ++i) {
      fd::Vec3 p = traps->GetChild(i)->position();
      if (p.z > 8.4f && p.z < 9.6f && p.x > 4 && p.x < 15) trap = traps->GetChild(i)->GetComponent<TrapScript>();
    }
    if (!trap) continue;
    fd::SceneObject* player = shots->WaitForPlayer();
    if (!player) return 1;
    if (WifeIA* wife = WifeIA::instance.Get()) wife->gameObject().SetActive(false);
    const fd::Vec3 at = trap->gameObject().position();
    // Standing 1.4 west of it, looking down at it.
    shots::Place(player, {at + fd::Vec3{-1.4f, 0.87f, 0}, 90, 35});
    shots->Frames(10);
    shots->Save("trap_corridor");
    trap->CloseTrap(player->position());
    shots->Frames(40);
    // Looking down at the shut jaws round the feet.
    shots::Place(player, {player->position(), 90, 80});
    shots->Frames(4);
    shots->Save("trap_shut");
    shots::Place(player, {player->position(), 90, 10});
    shots->Frames(4);
    for (int i = 0; i < 13; ++i) trap->ReleaseTrap();
    shots->Frames(3);
    shots->Save("trap_overlay_half");
    std::printf("seed %llu: trap at (%.1f, %.1f), bar %.2f\n", static_cast<unsigned long long>(seed), at.x, at.z,
                trap->imageBarra ? trap->imageBarra->fillAmount : -1.0f);
    return 0;
  }
  std::fprintf(stderr, "no seed put a trap in the corridor\n");
  return 1;
}
