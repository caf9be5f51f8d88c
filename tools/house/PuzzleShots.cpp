// Renders the three puzzles' stations before and after, and the drive-out, to PNG files:
//   fd_puzzle_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// The "after" states come from the stations' own operations with the item taken into the hand,
// as the interaction ray would call them; this is a viewing tool, not a player.
#include <string>

#include "interaction/PickupItem.h"
#include "puzzles/GaragePuzzles.h"
#include "puzzles/PuzzlePieces.h"
#include "puzzles/ToolPuzzles.h"
#include "tools/house/ShotsKit.h"
#include "wife/WifeIA.h"

namespace {

using shots::Place;
using shots::Shots;
using shots::Spot;

/// Takes the item into the hand, dropping whatever is held.
void Take(Shots& shots, const std::string& id) {
  for (PickupItem* i : shots.scene().FindObjectsOfType<PickupItem>())
    if (i->equiped) i->DropItem();
  if (auto* item = shots.Get<PickupItem>(id)) item->GetItem();
  shots.Frames(2);
}

template <class T>
void Use(Shots& shots, const std::string& id) {
  if (T* station = shots.Get<T>(id)) station->Action();
  shots.Frames(2);
}

}  // namespace

int main(int argc, char** argv) {
  auto kit = Shots::Open(argc > 1 ? argv[1] : ".");
  if (!kit) return 1;
  Shots& shots = *kit;
  fd::SceneObject* player = shots.WaitForPlayer();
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
  Take(shots, "itemGear");
  Use<ObjectPuzzle>(shots, "studyClock");
  Take(shots, "itemScrewdriver");
  Use<GlobalPuzzle>(shots, "clockPanel");
  shots.Frames(30);
  shots.Save("clock_after");
  // The front door: chain, plank, key.
  Place(player, door);
  Take(shots, "itemBoltCutter");
  Use<ChainCutter>(shots, "frontChain");
  Take(shots, "itemCrowbar");
  Use<Crowbar>(shots, "frontPlank");
  shots.Frames(20);
  shots.Save("front_door_plank_falling");
  Take(shots, "itemFrontDoorKey");
  Use<ObjectPuzzle>(shots, "frontKeyhole");
  shots.Frames(90);
  shots.Save("front_door_after");
  // The garage: the fuse, the switch and the door going up, the jack and the wheel.
  Place(player, fuse);
  Take(shots, "itemFuse");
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
  Take(shots, "itemJack");
  Use<CarJackScript>(shots, "carJack");
  shots.Frames(5);
  shots.Save("car_jack_fitted");
  Take(shots, "itemWheel");
  Use<CarJackScript>(shots, "carJack");
  shots.Frames(150);
  shots.Save("car_jack_after");
  // The car key, and the drive-out.
  Take(shots, "itemCarKey");
  Use<DoorCar>(shots, "carDoor");
  shots.Frames(60 * 5);
  shots.Save("drive_out");
  shots.Frames(60 * 4);
  shots.Save("drive_out_end");
  return 0;
}
