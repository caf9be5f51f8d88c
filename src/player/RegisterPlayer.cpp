/*
 * Defines the game's options and then registers the player's components, each under a name equal
 * to its class name. The input components have a registration function of their own,
 * RegisterPlayerInputComponents.
 */
#include "player/RegisterPlayer.h"

#include "player/Captions.h"
#include "player/PauseElementsController.h"
#include "player/PauseScript.h"

#include "player/CrouchInput.h"
#include "player/GamepadLook.h"
#include "player/GamepadUse.h"
#include "player/LookTo.h"
#include "player/MobileControls.h"
#include "player/MobileRotateScreen.h"
#include "player/MobileTouch.h"
#include "player/ObjectHandFollow.h"
#include "player/KeyPrompt.h"
#include "player/OptionsScreen.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "player/PlayerOptions.h"
#include "player/SteppController.h"
#include "player/TouchButtonSize.h"

// The options go into the shared fd::GameOptions::Get() because BoundPath, BoundControl and
// ApplyBindingOptions read that same object.
void RegisterPlayerComponents(fd::TypeRegistry& registry) {
  // The options these components read exist before any scene does.
  DefineGameOptions(fd::GameOptions::Get());
  registry.Register<PlayerController>("PlayerController");
  registry.Register<PlayerAnimation>("PlayerAnimation");
  registry.Register<CrouchInput>("CrouchInput");
  registry.Register<GamepadUse>("GamepadUse");
  registry.Register<GamepadLook>("GamepadLook");
  registry.Register<SteppController>("SteppController");
  registry.Register<ObjectHandFollow>("ObjectHandFollow");
  registry.Register<LookTo>("LookTo");
  registry.Register<MobileControls>("MobileControls");
  registry.Register<MobileRotateScreen>("MobileRotateScreen");
  registry.Register<MobileTouch>("MobileTouch");
  registry.Register<Captions>("Captions");
  registry.Register<OptionsScreen>("OptionsScreen");
  registry.Register<KeyPrompt>("KeyPrompt");
  // No header of this name is included above; the type arrives through one of the other includes,
  // so check for it before removing one that looks unneeded.
  registry.Register<BoundShortcut>("BoundShortcut");
  registry.Register<TouchButtonSize>("TouchButtonSize");
  registry.Register<PauseScript>("PauseScript");
  registry.Register<PauseElementsController>("PauseElementsController");
}
