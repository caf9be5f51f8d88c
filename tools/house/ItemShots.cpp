// Renders the house's items and hiding places to PNG files, for looking at them without playing:
//   fd_item_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// Each item where it starts (drawers and the cupboard opened first), the cup carried in the
// hand, the view from inside each hiding place, and the kitchen with outlines off and on.
#include <cstdio>
#include <string>

#include "app/Platform.h"
#include "house/DoorArmario.h"
#include "house/DrawerScript.h"
#include "interaction/HideScript.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"

namespace {

struct Spot {
  const char* name;  // the shot, and the scene object id it shows
  fd::Vec3 at;       // the player's pivot
  float yaw, pitch;  // pitch > 0 looks down
};

const Spot kItems[] = {
    {"itemGear", {1.45f, 0.87f, 11.25f}, -90, 45},       {"itemFuse", {8.45f, 0.87f, 13.5f}, -90, 45},
    {"itemScrewdriver", {19.6f, 0.87f, 15.75f}, 0, 40}, {"itemFrontDoorKey", {15.45f, 0.87f, 15.6f}, 0, 45},
    {"itemCrowbar", {17.5f, 0.87f, 3.4f}, 90, 45},      {"itemBoltCutter", {20.8f, 0.87f, 12.4f}, -90, 50},
    {"itemJack", {21.7f, 0.87f, 15.4f}, 0, 50},         {"itemWheel", {23.7f, 0.87f, 3.3f}, 180, 50},
    {"itemCarKey", {12.0f, 0.87f, 16.5f}, 0, 45},       {"itemCup", {11.2f, 0.87f, 1.4f}, 180, 40},
    {"itemVase", {14.0f, 0.87f, 5.9f}, 180, 30},
};

fd::SceneObject* ById(fd::Scene& s, std::string_view id) {
  fd::SceneObject* found = nullptr;
  s.ForEachObject([&](fd::SceneObject& o) {
    if (!found && o.fileId() == id) found = &o;
  });
  return found;
}

void Place(fd::SceneObject* player, fd::Vec3 at, float yaw, float pitch) {
  auto* pc = player->GetComponent<PlayerController>();
  player->SetPosition(at);
  pc->cameraSettings.MouseX = yaw;
  pc->cameraSettings.MouseY = -pitch;
  player->SetRotation(fd::Quat::Euler(0, yaw, 0));
  if (auto* cam = pc->cameraSettings.CameraTransform.Get()) cam->SetLocalRotation(fd::Quat::Euler(pitch, 0, 0));
  if (auto* gear = pc->GearTransform.Get()) gear->SetRotation(fd::Quat::Euler(pitch, yaw, 0));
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
  engine.RegisterScene(1, std::string(fd::names::scene::kHouseFile));
  std::string error;
  if (!engine.LoadSceneNow(1, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0f / 60.0f);
      if (i + 1 < n) window.Swap();
    }
  };
  auto save = [&](const std::string& name) {
    std::string file = out + "/" + name + ".png";
    if (!fd::SaveScreenshot(file, &error)) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    window.Swap();
  };
  fd::Scene& s = *engine.activeScene();
  fd::SceneObject* player = nullptr;
  for (int i = 0; i < 1200 && !(player = s.FindWithTag("Player")); ++i) frames(1);
  if (!player) return 1;
  if (fd::SceneObject* wife = s.Find("Wife")) wife->SetActive(false);
  // What hides the items that start out of sight: two drawers and the kitchen cupboard.
  for (const char* drawer : {"ChestOfDrawersDrawer1", "BathCabinetDrawer1"})
    if (fd::SceneObject* o = ById(s, drawer)) o->GetComponent<DrawerScript>()->Action();
  for (const char* leaf : {"CupboardLeafL", "CupboardLeafR", "WardrobeLeafL", "WardrobeLeafR", "PantryLeafL", "PantryLeafR"})
    if (fd::SceneObject* o = ById(s, leaf)) o->GetComponent<DoorArmario>()->Action();
  frames(120);
  for (const Spot& spot : kItems) {
    Place(player, spot.at, spot.yaw, spot.pitch);
    frames(3);
    save(spot.name);
  }
  // Outlines off, then on, over the kitchen's decoys.
  Place(player, {12.4f, 0.87f, 6.6f}, 150, 25);
  frames(3);
  save("outline_off");
  for (PickupItem* item : s.FindObjectsOfType<PickupItem>()) item->EnableOutline();
  frames(3);
  save("outline_on");
  // The cup in the hand.
  Place(player, {11.2f, 0.87f, 1.4f}, 180, 40);
  frames(3);
  if (fd::SceneObject* cup = ById(s, "itemCup")) cup->GetComponent<PickupItem>()->GetItem();
  Place(player, {12.0f, 0.87f, 4.0f}, 90, 5);
  frames(30);
  save("carried_cup");
  // The view from inside each hiding place.
  for (const char* id : {"hideWardrobe", "hidePantry", "hideBathroom", "hideGarage"}) {
    fd::SceneObject* place = ById(s, id);
    HideScript* hide = place ? place->GetComponentInChildren<HideScript>() : nullptr;
    if (!hide) continue;
    fd::Vec3 stop = hide->pointStoppHidde->position();
    Place(player, {stop.x, 0.87f, stop.z}, 0, 0);
    frames(2);
    hide->Action();
    frames(20);
    save(std::string("inside_") + id);
    hide->ExitHide();
    frames(2);
  }
  return 0;
}
