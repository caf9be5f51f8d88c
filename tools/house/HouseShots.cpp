// Renders the house to PNG files, for looking at rooms and moments without playing:
//   fd_house_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// Rooms from named spots, then moments of a run: the intro with the first day title, the Wife
// in the corridor, at a door and mid-chase, and the final game over.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"
#include "run/GameController.h"
#include "tools/house/HouseSpots.h"
#include "wife/WifeIA.h"

namespace {

using fd::house::Spot;
using fd::house::kSpots;

class Shots {
 public:
  Shots(fd::Engine& engine, fd::Window& window, std::string out) : engine_(engine), window_(window), out_(std::move(out)) {}
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_.Frame(1.0f / 60.0f);
      if (i + 1 < n) window_.Swap();
    }
  }
  void Save(const std::string& name) {
    std::string error, file = out_ + "/" + name + ".png";
    if (!fd::SaveScreenshot(file, &error)) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    window_.Swap();
  }
  fd::Scene& scene() { return *engine_.activeScene(); }

 private:
  fd::Engine& engine_;
  fd::Window& window_;
  std::string out_;
};

void Place(fd::SceneObject* player, const Spot& s) {
  auto* pc = player->GetComponent<PlayerController>();
  player->SetPosition(s.at);
  pc->cameraSettings.MouseX = s.yaw;
  pc->cameraSettings.MouseY = -s.pitch;
  player->SetRotation(fd::Quat::Euler(0, s.yaw, 0));
  if (auto* cam = pc->cameraSettings.CameraTransform.Get()) cam->SetLocalRotation(fd::Quat::Euler(s.pitch, 0, 0));
}

void PlaceWife(WifeIA* wife, fd::Vec3 at, float yaw) {
  if (auto* agent = wife->agent.Get()) agent->Warp(at);
  wife->gameObject().SetPosition(at);
  wife->gameObject().SetRotation(fd::Quat::Euler(0, yaw, 0));
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : ".";
  fd::paths::SetHome(out + "/home");
  fd::names::RegisterLayers();
  fd::app::RegisterAllComponents();
  fd::Window window;
  if (!window.Create({}, nullptr)) return 1;
  {
    fd::app::Options options;
    fd::Engine engine(fd::Engine::Options{false, 1.0f / 60.0f});
    fd::app::InstallPlatform(engine, options, &window);
    engine.RegisterScene(0, std::string(fd::names::scene::kMenuFile));
    engine.RegisterScene(1, std::string(fd::names::scene::kHouseFile));
    std::string error;
    if (!engine.LoadSceneNow(1, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    Shots shots(engine, window, out);
    shots.Frames(55);  // the first day title is up over the intro
    shots.Save("day_title");
    shots.Frames(200);
    shots.Save("intro");
    fd::SceneObject* player = nullptr;
    for (int i = 0; i < 900 && !(player = shots.scene().FindWithTag("Player")); ++i) shots.Frames(1);
    if (!player) return 1;
    shots.Frames(5);
    // Per room view: what its frame costs (FIVEDAYS_SHOTS_STATS=1 prints one line a view,
    // the median of 15 frames drawn and presented).
    bool stats = std::getenv("FIVEDAYS_SHOTS_STATS") != nullptr;
    for (const Spot& s : kSpots) {
      Place(player, s);
      shots.Frames(3);
      shots.Save(s.name);
      if (!stats) continue;
      std::vector<double> ms;
      for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        shots.Frames(1);
        window.Swap();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      std::sort(ms.begin(), ms.end());
      fd::RenderStats st = fd::LastFrameRenderStats();
      std::printf("view %-14s draws %4d instanced %3d programs %3d textures %3d triangles %7d visible %4d frame_ms %.2f\n",
                  s.name, st.drawCalls, st.instancedDraws, st.programBinds, st.textureBinds, st.triangles,
                  st.visibleRenderers, ms[ms.size() / 2]);
    }
    WifeIA* wife = WifeIA::instance.Get();
    if (wife) {
      // The Wife walking the corridor towards the player.
      Place(player, Spot{"", {1.2f, 0.87f, 9.0f}, 90, 0});
      PlaceWife(wife, {6.5f, 0.0f, 9.0f}, -90);
      shots.Frames(2);
      shots.Save("wife_corridor");
      // At the bedroom door, seen from inside the room.
      Place(player, Spot{"", {3.6f, 0.87f, 14.5f}, 180, 4});
      PlaceWife(wife, {3.5f, 0.0f, 10.6f}, 0);
      shots.Frames(2);
      shots.Save("wife_door");
      // Mid-chase: she has seen the player and comes at chase speed.
      Place(player, Spot{"", {2.0f, 0.87f, 9.0f}, 90, 0});
      PlaceWife(wife, {9.0f, 0.0f, 9.0f}, -90);
      shots.Frames(45);
      shots.Save(wife->isFollowingPlayer ? "wife_chase" : "wife_chase_not_seen");
    }
    // The last day: the fifth catch plays the final game over.
    if (auto* run = shots.scene().FindObjectOfType<GameController>()) {
      run->currentDay = 5;
      run->_GameOver();
      shots.Frames(60 * 5);
      shots.Save("final_gameover");
      shots.Frames(60 * 5);
      shots.Save("final_gameover_end");
    }
  }
  return 0;
}
