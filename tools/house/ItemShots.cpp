// Renders the house's items and hiding places to PNG files, for looking at them without playing:
//   fd_item_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// Each item where it starts (drawers and the cupboard opened first), the cup carried in the
// hand, the view from inside each hiding place, and the kitchen with outlines off and on.
#include <string>

#include "house/DoorArmario.h"
#include "house/DrawerScript.h"
#include "interaction/HideScript.h"
#include "interaction/PickupItem.h"
#include "tools/house/ShotsKit.h"

namespace {

struct ItemSpot {
  const char* name;  // the shot, and the scene object id it shows
  shots::Spot spot;
};

const ItemSpot kItems[] = {
    {"itemGear", {{1.45f, 0.87f, 11.25f}, -90, 45}},       {"itemFuse", {{8.45f, 0.87f, 13.5f}, -90, 45}},
    {"itemScrewdriver", {{19.6f, 0.87f, 15.75f}, 0, 40}}, {"itemFrontDoorKey", {{15.45f, 0.87f, 15.6f}, 0, 45}},
    {"itemCrowbar", {{17.5f, 0.87f, 3.4f}, 90, 45}},      {"itemBoltCutter", {{20.8f, 0.87f, 12.4f}, -90, 50}},
    {"itemJack", {{21.7f, 0.87f, 15.4f}, 0, 50}},         {"itemWheel", {{23.7f, 0.87f, 3.3f}, 180, 50}},
    {"itemCarKey", {{12.0f, 0.87f, 16.5f}, 0, 45}},       {"itemCup", {{11.2f, 0.87f, 1.4f}, 180, 40}},
    {"itemVase", {{14.0f, 0.87f, 5.9f}, 180, 30}},
};

}  // namespace

int main(int argc, char** argv) {
  auto kit = shots::Shots::Open(argc > 1 ? argv[1] : ".");
  if (!kit) return 1;
  fd::SceneObject* player = kit->WaitForPlayer();
  if (!player) return 1;
  fd::Scene& s = kit->scene();
  auto place = [&](const shots::Spot& spot, int frames) {
    shots::Place(player, spot);
    kit->Frames(frames);
  };
  if (fd::SceneObject* wife = s.Find("Wife")) wife->SetActive(false);
  // What hides the items that start out of sight: two drawers and the kitchen cupboard.
  for (const char* drawer : {"ChestOfDrawersDrawer1", "BathCabinetDrawer1"})
    if (auto* d = kit->Get<DrawerScript>(drawer)) d->Action();
  for (const char* leaf : {"CupboardLeafL", "CupboardLeafR", "WardrobeLeafL", "WardrobeLeafR", "PantryLeafL", "PantryLeafR"})
    if (auto* d = kit->Get<DoorArmario>(leaf)) d->Action();
  kit->Frames(120);
  for (const ItemSpot& item : kItems) {
    shots::Spot spot = item.spot;
    // An item its spawner moved (the car key lies at one of several places): look at it from
    // just south of where it lies.
    if (fd::SceneObject* o = kit->ById(item.name)) {
      fd::Vec3 p = o->position(), d = p - spot.at;
      if (d.x * d.x + d.z * d.z > 4.0f) spot = {{p.x, 0.87f, p.z - 0.9f}, 0, 45};
    }
    place(spot, 3);
    kit->Save(item.name);
  }
  // Outlines off, then on, over the kitchen's decoys.
  place({{12.4f, 0.87f, 6.6f}, 150, 25}, 3);
  kit->Save("outline_off");
  for (PickupItem* item : s.FindObjectsOfType<PickupItem>()) item->EnableOutline();
  kit->Frames(3);
  kit->Save("outline_on");
  // The cup in the hand.
  place({{11.2f, 0.87f, 1.4f}, 180, 40}, 3);
  if (auto* cup = kit->Get<PickupItem>("itemCup")) cup->GetItem();
  place({{12.0f, 0.87f, 4.0f}, 90, 5}, 30);
  kit->Save("carried_cup");
  // The view from inside each hiding place, the cup still carried.
  for (const char* id : {"hideWardrobe", "hidePantry", "hideBathroom", "hideGarage"}) {
    fd::SceneObject* at = kit->ById(id);
    HideScript* hide = at ? at->GetComponentInChildren<HideScript>() : nullptr;
    if (!hide) continue;
    fd::Vec3 stop = hide->pointStoppHidde->position();
    place({{stop.x, 0.87f, stop.z}, 0, 0}, 2);
    hide->Action();
    kit->Frames(20);
    kit->Save(std::string("inside_") + id);
    hide->ExitHide();
    kit->Frames(2);
  }
  return 0;
}
