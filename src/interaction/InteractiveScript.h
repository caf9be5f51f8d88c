#pragma once
// InteractiveScript: the player's interaction ray, the prompts it drives (hand, crosshair,
// item name) and the message line any part of the game can show for three seconds.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class InputController;

class InteractiveScript : public fd::Component {
 public:
  /// The live instance; a second one destroys itself when created.
  static fd::Handle<InteractiveScript> instance;

  float range = 0;
  fd::Handle<fd::SceneObject> handObjUI;
  fd::Handle<fd::Text> textMessageInteractive;
  fd::Handle<fd::Text> textNameItem;
  std::string currentTextNameItem;
  fd::Handle<fd::Image> imagePointInteractive;
  fd::Picture spritePoint;
  fd::Picture spriteInteractive;
  fd::Handle<fd::RectTransform> rectTransformImageInteract;
  fd::Handle<fd::SceneObject> cameraTransform;
  fd::Handle<InputController> inputController;
  /// Beside the hand: the bound pick-up keys (aimed at an item) and the bound use keys (aimed at
  /// a door, drawer or station). Hidden on a touch screen, where the hand itself is the button.
  fd::Handle<fd::SceneObject> keyHintItem;
  fd::Handle<fd::SceneObject> keyHintUse;
  /// True while the player carries an item (written by items and the stations that take them).
  bool hasItem = false;

  static void Describe(fd::TypeBuilder<InteractiveScript>& t);

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Shows txt on the message line; it goes 3 s later, or earlier when an older timer runs out.
  void ShowMessage(std::string txt);
  /// Shows or hides the hand prompt; on a touch screen the pointer is freed and shown with it,
  /// otherwise it stays hidden and locked.
  void ShowInteractiveHand(bool _active);

 private:
  void ThrowRay();
  void PointSelection(bool _isOnSelection);
  void ShowKeyHints(bool pickUp, bool use);
  void ShowTextItem();
  fd::Sequence FadeMessageHide();
};
