#pragma once
// PickupItem: a loose object the player can carry, drop and throw. Carried, it rides frozen
// under the hold point with its collider off; dropped, it falls or flies along the view, and
// its first floor contact after a drop can call the Wife to it. An item whose first contact is
// a drawer rides with that drawer until it is taken.
#include <string>

#include "interaction/IItem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"

class InputController;

class PickupItem : public fd::Component, public IItem {
 public:
  fd::Vec3 LocalPos;
  fd::Vec3 Localrot;
  float dropForce = 0;
  fd::Handle<fd::SceneObject> DropButtonObj;
  std::string nameItem;
  fd::Handle<fd::Outline> outline;
  fd::Handle<fd::Rigidbody> rig;
  fd::Handle<fd::SceneObject> transGear;
  fd::Handle<fd::SceneObject> transCamera;
  fd::Handle<InputController> inputController;
  bool equiped = false;
  bool canDrop = true;
  bool dropCollider = false;
  fd::Handle<fd::SoundSource> audioSource;
  fd::Handle<fd::Collider> _collider;
  bool hasNoise = false;
  bool CheckDrawer = true;
  bool IsHighLight = false;

  static void Describe(fd::TypeBuilder<PickupItem>& t);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const fd::Collision& collision) override;

  /// Takes the item into the hand (the interaction ray calls it on the pick-up press).
  void GetItem() override;
  std::string GetNameItem() override { return nameItem; }
  /// Lets go of the item, with dropForce along the view; nothing while canDrop is clear.
  void DropItem();
  /// Moves a held item back to the player's side of a wall it reaches through (the hand holds it
  /// ahead of the view, past a wall the player stands against), so it is never let go outside.
  void KeepOnPlayersSide();
  /// Hides the drop button (a station that takes the item calls it).
  void DisableButtonDrop();
  /// Outlines the item where it is not hidden behind other geometry.
  void EnableOutline();

 private:
  void FindPlayerParts();
  void SetOutline(bool on);
};
