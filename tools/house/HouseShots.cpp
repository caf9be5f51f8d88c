// Renders the house from named spots to PNG files, for looking at rooms without playing:
//   fd_house_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
#include <cstdio>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"

namespace {

struct Spot {
  const char* name;
  fd::Vec3 feet;
  float yaw, pitch;
};

const Spot kSpots[] = {
    {"bedroom", {4.4f, 0.87f, 15.4f}, -90, 0},
    {"bedroom_door", {3.5f, 0.87f, 13.5f}, 180, 5},
    {"corridor", {1.0f, 0.87f, 9.0f}, 90, 0},
    {"corridor_east", {17.5f, 0.87f, 9.0f}, -90, 0},
    {"kitchen", {10.5f, 0.87f, 6.5f}, 120, 10},
    {"living", {7.5f, 0.87f, 6.5f}, -130, 5},
    {"study", {12.0f, 0.87f, 11.0f}, 45, 0},
    {"garage", {20.0f, 0.87f, 2.0f}, 20, 5},
};

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : ".";
  fd::paths::SetHome(out + "/home");
  fd::names::RegisterLayers();
  fd::app::RegisterAllComponents();
  fd::Window window;
  if (!window.Create({}, nullptr)) return 1;
  fd::app::Options options;
  fd::Engine engine(fd::Engine::Options{false, 1.0f / 60.0f});
  fd::app::InstallPlatform(engine, options, &window);
  engine.RegisterScene(1, std::string(fd::names::scene::kHouseFile));
  std::string error;
  if (!engine.LoadSceneNow(1, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  fd::SceneObject* player = engine.activeScene()->FindWithTag("Player");
  auto* pc = player->GetComponent<PlayerController>();
  for (const Spot& s : kSpots) {
    player->SetPosition(s.feet);
    pc->cameraSettings.MouseX = s.yaw;
    pc->cameraSettings.MouseY = -s.pitch;
    player->SetRotation(fd::Quat::Euler(0, s.yaw, 0));
    if (auto* cam = pc->cameraSettings.CameraTransform.Get()) cam->SetLocalRotation(fd::Quat::Euler(s.pitch, 0, 0));
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    std::string file = out + "/" + s.name + ".png";
    if (!fd::SaveScreenshot(file, &error)) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    window.Swap();
  }
  return 0;
}
