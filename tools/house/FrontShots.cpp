// Renders the front end around a run to PNG files, for looking at it without playing:
//   fd_front_shots OUTDIR        (SDL_VIDEODRIVER=offscreen works without a display)
// The title and the main menu with the seasonal theme off and on (the menu's Wife with and
// without her hat), the pause screen, the living room decorated, and the offline notice.
#include <string>

#include "names/Names.h"
#include "platform/input/InputDevices.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Toggle.h"
#include "player/PauseScript.h"
#include "tools/house/ShotsKit.h"

namespace {

void Tap(shots::Shots& shots, fd::Key key) {
  fd::VirtualDevices& v = fd::InputDevices::Get()->virtualDevices();
  v.PressKey(key);
  shots.Frames(1);
  v.ReleaseKey(key);
  shots.Frames(1);
}

// The menu from its title to the main menu, then the seasonal toggle switched on as a player
// would (it stores the theme for the house).
void Menu(shots::Shots& shots) {
  shots.Frames(90);
  shots.Save("title");
  Tap(shots, fd::Key::Space);
  shots.Frames(150);
  shots.Save("menu");
  if (fd::SceneObject* o = shots.scene().Find("Toggle objetos natal"))
    if (auto* toggle = o->GetComponent<fd::Toggle>()) toggle->SetIsOn(true);
  shots.Frames(10);
  shots.Save("menu_seasonal");
}

}  // namespace

int main(int argc, char** argv) {
  auto kit = shots::Shots::Open(argc > 1 ? argv[1] : ".", fd::names::scene::kMenu);
  if (!kit) return 1;
  shots::Shots& shots = *kit;
  fd::Reachability::UseFake(true);
  Menu(shots);

  // The house with the theme on: the living room's tree, then the pause screen over it.
  if (!shots.Load(fd::names::scene::kHouse)) return 1;
  fd::SceneObject* player = shots.WaitForPlayer();
  if (!player) return 1;
  if (fd::SceneObject* wife = shots.scene().Find("Wife")) wife->SetActive(false);
  shots::Place(player, {{6.0f, 0.87f, 3.2f}, 136, 8});
  shots.Frames(150);  // past the start panel
  shots.Save("living_seasonal");
  if (auto* pause = shots.scene().FindObjectOfType<PauseScript>()) pause->PauseGame();
  shots.Frames(5);
  shots.Save("pause");
  if (auto* pause = shots.scene().FindObjectOfType<PauseScript>()) pause->Unpause();
  shots.Frames(5);
  // The network goes: the notice, before the return to the menu 5 s later.
  fd::Reachability::UseFake(false);
  shots.Frames(60);
  shots.Save("offline");
  fd::Reachability::UseFake(true);
  return 0;
}
