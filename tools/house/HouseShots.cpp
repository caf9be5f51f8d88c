// Renders the house to PNG files, for looking at rooms and moments without playing:
//   fd_house_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// Rooms from named spots, then moments of a run: the intro with the first day title, the Wife
// in the corridor, at a door and mid-chase, and the final game over.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "house/DoorScript.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/Renderer.h"
#include "run/GameController.h"
#include "tools/house/HouseSpots.h"
#include "tools/house/ShotsKit.h"
#include "wife/WifeIA.h"

namespace {

void PlaceWife(WifeIA* wife, fd::Vec3 at, float yaw) {
  if (auto* agent = wife->agent.Get()) agent->Warp(at);
  wife->gameObject().SetPosition(at);
  wife->gameObject().SetRotation(fd::Quat::Euler(0, yaw, 0));
}

}  // namespace

int main(int argc, char** argv) {
  auto shots = shots::Shots::Open(argc > 1 ? argv[1] : ".");
  if (!shots) return 1;
  shots->Frames(55);  // the first day title is up over the intro
  shots->Save("day_title");
  shots->Frames(200);
  shots->Save("intro");
  fd::SceneObject* player = shots->WaitForPlayer();
  if (!player) return 1;
  shots->Frames(5);
  // Per room view: what its frame costs (FIVEDAYS_SHOTS_STATS=1 prints one line a view,
  // the median of 15 frames drawn and presented).
  bool stats = std::getenv("FIVEDAYS_SHOTS_STATS") != nullptr;
  auto printStats = [&](const char* name) {
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      shots->Frames(1);
      shots->window().Swap();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    fd::RenderStats st = fd::LastFrameRenderStats();
    std::printf("view %-14s draws %4d instanced %3d batches %3d programs %3d textures %3d triangles %7d visible %4d "
                "frame_ms %.2f\n",
                name, st.drawCalls, st.instancedDraws, st.batchDraws, st.programBinds, st.textureBinds, st.triangles,
                st.visibleRenderers, ms[ms.size() / 2]);
  };
  for (const fd::house::Spot& s : fd::house::kSpots) {
    shots::Place(player, {s.at, s.yaw, s.pitch});
    shots->Frames(3);
    shots->Save(s.name);
    if (stats) printStats(s.name);
  }
  // The whole house at once: every room door swung open, seen down the corridor from each end
  // (the walk's costliest views). The doors close again after.
  {
    const char* doors[] = {"livingDoor", "kitchenDoor", "bedroomDoor", "bathroomDoor", "studyDoor", "garageDoor"};
    std::vector<std::pair<fd::SceneObject*, fd::Quat>> swung;
    for (const char* id : doors)
      if (auto* door = shots->Get<DoorScript>(id)) {
        fd::SceneObject& d = door->gameObject();
        swung.emplace_back(&d, d.localRotation());
        d.SetLocalEulerAngles({0, door->degreeRotation, 0});  // as its own opening leaves it
      }
    for (const fd::house::Spot& s : {fd::house::Spot{"house_west", {0.6f, 0.87f, 9.0f}, 90, 0},
                                     fd::house::Spot{"house_east", {18.4f, 0.87f, 9.0f}, -90, 0}}) {
      shots::Place(player, {s.at, s.yaw, s.pitch});
      shots->Frames(3);
      shots->Save(s.name);
      if (stats) printStats(s.name);
    }
    for (auto& [d, r] : swung) d->SetLocalRotation(r);
    shots->Frames(2);
  }
  if (WifeIA* wife = WifeIA::instance.Get()) {
    // The Wife walking the corridor towards the player.
    shots::Place(player, {{1.2f, 0.87f, 9.0f}, 90, 0});
    PlaceWife(wife, {6.5f, 0.0f, 9.0f}, -90);
    shots->Frames(2);
    shots->Save("wife_corridor");
    // At the bedroom door, seen from inside the room.
    shots::Place(player, {{3.6f, 0.87f, 14.5f}, 180, 4});
    PlaceWife(wife, {3.5f, 0.0f, 10.6f}, 0);
    shots->Frames(2);
    shots->Save("wife_door");
    // Mid-chase: she has seen the player and comes at chase speed.
    shots::Place(player, {{2.0f, 0.87f, 9.0f}, 90, 0});
    PlaceWife(wife, {9.0f, 0.0f, 9.0f}, -90);
    shots->Frames(45);
    shots->Save(wife->isFollowingPlayer ? "wife_chase" : "wife_chase_not_seen");
  }
  // The last day: the fifth catch plays the final game over.
  if (auto* run = shots->scene().FindObjectOfType<GameController>()) {
    run->currentDay = 5;
    run->_GameOver();
    shots->Frames(60 * 5);
    shots->Save("final_gameover");
    shots->Frames(60 * 5);
    shots->Save("final_gameover_end");
  }
  return 0;
}
