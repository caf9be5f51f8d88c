#pragma once
// HideScript: a hiding place. Using it swaps the player's view for its own camera and stills
// the player; whether the Wife loses the player is settled at that moment by what she sees.
// Escape, the pad's north button or the exit button (through GameController.onExitHide) leave.
#include "interaction/ObjectInteractive.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"

class PlayerController;
class InteractiveScript;
class InputController;
class GameController;

class HideScript : public ObjectInteractive {
 public:
  fd::Handle<fd::SceneObject> cameraHideObject;
  fd::Handle<fd::SceneObject> pointStoppHidde;
  fd::Handle<fd::SceneObject> UIExitHide;
  fd::Handle<fd::Image> imageHide;
  fd::Picture spriteExit;
  fd::Handle<fd::Image> imagePointScreen;
  fd::Handle<PlayerController> playerController;
  fd::Handle<InteractiveScript> interactiveScript;
  fd::Handle<InputController> inputController;
  fd::Handle<GameController> gameController;
  fd::Handle<fd::SceneObject> cameraObj;
  fd::Handle<fd::SoundSource> audioSource;
  bool isHidding = false;

  static void Describe(fd::TypeBuilder<HideScript>& t);

  void Start() override;
  void Update() override;

  /// Enters: the Wife's reaction, then the hiding view and a still player.
  void Action() override;
  /// Leaves, when this place is the occupied one.
  void ExitHide();
  /// The second half of entering: the hand prompt goes and the exit button shows.
  void Some();

 private:
  void FindPlayerParts();
  // The carried item trails the player's view on its own root, so switching the view off
  // leaves it hanging where the player stood; it is put away while hidden.
  fd::Handle<fd::SceneObject> holdPoint_;
  int exitFrame_ = -10;  // the frame the player last left in
};
