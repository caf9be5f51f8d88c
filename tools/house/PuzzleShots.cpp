// Renders the three puzzles' stations before and after, and the drive-out, to PNG files:
//   fd_puzzle_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// The "after" states come from the stations' own operations with the item taken into the hand,
// as the interaction ray would call them; this is a viewing tool, not a player.
#include <cstdio>
#include <string>

#include "app/Platform.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"
#include "puzzles/GaragePuzzles.h"
#include "puzzles/PuzzlePieces.h"
#include "puzzles/ToolPuzzles.h"
#include "wife/WifeIA.h"

namespace {

struct Spot {
  fd::Vec3 at;  // the player's pivot
  float yaw, pitch;
};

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
  fd::SceneObject* ById(const std::string& id) {
    fd::SceneObject* found = nullptr;
    scene().ForEachObject([&](fd::SceneObject& o) {
      if (!found && o.fileId() == id) found = &o;
    });
    return found;
  }
  template <class T>
  T* Get(const std::string& id) {
    fd::SceneObject* o = ById(id);
    return o ? o->GetComponent<T>() : nullptr;
  }
  /// Takes the item into the hand, dropping whatever is held.
  void Take(const std::string& id) {
    for (PickupItem* i : scene().FindObjectsOfType<PickupItem>())
      if (i->equiped) i->DropItem();
    if (auto* item = Get<PickupItem>(id)) item->GetItem();
    Frames(2);
  }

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

template <class T>
void Use(Shots& shots, const std::string& id) {
  if (T* station = shots.Get<T>(id)) station->Action();
  shots.Frames(2);
}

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
  engine.RegisterScene(0, std::string(fd::names::scene::kMenuFile));
  engine.RegisterScene(1, std::string(fd::names::scene::kHouseFile));
  std::string error;
  if (!engine.LoadSceneNow(1, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Shots shots(engine, window, out);
  fd::SceneObject* player = nullptr;
  for (int i = 0; i < 1200 && !(player = shots.scene().FindWithTag("Player")); ++i) shots.Frames(1);
  if (!player) return 1;
  shots.Frames(5);
  if (WifeIA* wife = WifeIA::instance.Get()) wife->gameObject().SetActive(false);

  const Spot clock{{17.0f, 0.87f, 8.75f}, 0, 12}, door{{4.5f, 0.87f, 1.7f}, 180, 18},
      fuse{{20.3f, 0.87f, 14.0f}, -90, 8}, garage{{19.9f, 0.87f, 14.6f}, 125, 8},
      jack{{21.2f, 0.87f, 5.9f}, 0, 28};
  for (auto [name, spot] : {std::pair{"clock", clock}, {"front_door", door}, {"fuse_box", fuse}, {"garage", garage},
                            {"car_jack", jack}}) {
    Place(player, spot);
    shots.Frames(3);
    shots.Save(std::string(name) + "_before");
  }
  // The study: the gear into the clock, then the screwdriver on its panel.
  Place(player, clock);
  shots.Take("itemGear");
  Use<ObjectPuzzle>(shots, "studyClock");
  shots.Take("itemScrewdriver");
  Use<GlobalPuzzle>(shots, "clockPanel");
  shots.Frames(30);
  shots.Save("clock_after");
  // The front door: chain, plank, key.
  Place(player, door);
  shots.Take("itemBoltCutter");
  Use<ChainCutter>(shots, "frontChain");
  shots.Take("itemCrowbar");
  Use<Crowbar>(shots, "frontPlank");
  shots.Frames(20);
  shots.Save("front_door_plank_falling");
  shots.Take("itemFrontDoorKey");
  Use<ObjectPuzzle>(shots, "frontKeyhole");
  shots.Frames(90);
  shots.Save("front_door_after");
  // The garage: the fuse, the switch and the door going up, the jack and the wheel.
  Place(player, fuse);
  shots.Take("itemFuse");
  Use<ThreadGarage>(shots, "fuseBox");
  shots.Frames(10);
  shots.Save("fuse_box_after");
  Use<DoorGarageTurnOn>(shots, "garageSwitch");
  Place(player, garage);
  shots.Frames(120);
  shots.Save("garage_door_rising");
  shots.Frames(180);
  shots.Save("garage_after");
  Place(player, jack);
  shots.Take("itemJack");
  Use<CarJackScript>(shots, "carJack");
  shots.Frames(5);
  shots.Save("car_jack_fitted");
  shots.Take("itemWheel");
  Use<CarJackScript>(shots, "carJack");
  shots.Frames(150);
  shots.Save("car_jack_after");
  // The car key, and the drive-out.
  shots.Take("itemCarKey");
  Use<DoorCar>(shots, "carDoor");
  shots.Frames(60 * 5);
  shots.Save("drive_out");
  shots.Frames(60 * 4);
  shots.Save("drive_out_end");
  return 0;
}
