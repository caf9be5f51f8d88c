/*
 * Moves a physics object between the world and the player's hold point. GetItem parents it there,
 * freezes the body and turns the collider off; DropItem reverses this, pushes the item along the
 * view and arms dropCollider, which the next floor contact uses up to play the sound and send the
 * Wife there when hasNoise is set. While equiped is set, Update listens for the drop press and
 * starts a delayed drop once the Wife's wasGot is set. The shared hasItem on InteractiveScript is
 * kept in step, so the ray offers no second item.
 */
#include "interaction/PickupItem.h"

#include <algorithm>

#include "interaction/InteractiveScript.h"
#include "names/Names.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/Camera.h"
#include "player/InputController.h"
#include "wife/WifeIA.h"

void PickupItem::Describe(fd::TypeBuilder<PickupItem>& t) {
  t.Field("LocalPos", &PickupItem::LocalPos);
  t.Field("Localrot", &PickupItem::Localrot);
  t.Field("dropForce", &PickupItem::dropForce);
  t.Field("DropButtonObj", &PickupItem::DropButtonObj);
  t.Field("nameItem", &PickupItem::nameItem);
  t.Field("outline", &PickupItem::outline);
  t.Field("hasNoise", &PickupItem::hasNoise);
  t.Op("GetItem", &PickupItem::GetItem);
  t.Op("DropItem", &PickupItem::DropItem);
  t.Op("DisableButtonDrop", &PickupItem::DisableButtonDrop);
  t.Op(std::string(fd::names::invoke::kEnableOutline), &PickupItem::EnableOutline);
}

void PickupItem::Start() {
  FindPlayerParts();
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  rig = gameObject().GetComponent<fd::Rigidbody>();
  _collider = gameObject().GetComponent<fd::Collider>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->spatialBlend = 1.0f;
    s->minDistance = 0.5f;
    s->maxDistance = 1.4f;
  }
  // Read once here, so a changed setting does not reach an item that has already started.
  IsHighLight = fd::Settings().GetInt(fd::names::key::kHighLight, 0) == 1;
  if (IsHighLight)
    Invoke(&PickupItem::EnableOutline, 2.5f);
  else
    SetOutline(false);
}

// The player (with its input controller and camera) is switched off until the wake-up intro
// hands over, so what the first frame cannot find yet is looked up again on the first pick-up.
void PickupItem::FindPlayerParts() {
  fd::Scene& s = scene();
  if (!transGear) transGear = s.Find(fd::names::object::kFerramentaItem);
  if (!inputController) inputController = s.FindObjectOfType<InputController>();
  if (!transCamera)
    if (fd::Camera* cam = fd::Camera::main()) transCamera = &cam->gameObject();
}

void PickupItem::SetOutline(bool on) {
  if (fd::Outline* o = outline.Get()) o->SetEnabled(on);
}

void PickupItem::EnableOutline() {
  fd::Outline* o = outline.Get();
  if (!o) return;
  o->SetEnabled(true);
  o->mode = fd::Outline::Mode::VisibleOnly;
  o->MarkForRebuild();
}

void PickupItem::GetItem() {
  FindPlayerParts();
  fd::SceneObject& self = gameObject();
  // The parent is set first because the local position and angles below are measured from it.
  self.SetParent(transGear.Get(), true);
  self.SetLocalPosition(LocalPos);
  self.SetLocalEulerAngles(Localrot);
  if (fd::Rigidbody* body = rig.Get()) {
    body->constraints = fd::RigidbodyConstraints::FreezeAll;
    body->useGravity = false;
  }
  // With its collider off, the held item cannot stop the interaction ray or knock against the
  // surroundings.
  if (fd::Collider* c = _collider.Get()) c->SetEnabled(false);
  equiped = true;
  if (InteractiveScript* ray = InteractiveScript::instance.Get()) ray->hasItem = true;
  if (IsHighLight) SetOutline(false);
  if (fd::SceneObject* button = DropButtonObj.Get()) button->SetActive(true);
}

void PickupItem::DropItem() {
  if (!canDrop) return;
  fd::SceneObject& self = gameObject();
  // Runs while the collider is still off, so the item is brought back from the wall before it can
  // touch anything.
  KeepOnPlayersSide();
  if (fd::Rigidbody* body = rig.Get()) {
    body->constraints = fd::RigidbodyConstraints::None;
    body->useGravity = true;
  }
  self.SetParent(nullptr, true);
  if (fd::Collider* c = _collider.Get()) c->SetEnabled(true);
  // The impulse comes after the constraints are lifted, since a frozen body would not move.
  // Without a camera the item's own forward gives the direction.
  if (fd::Rigidbody* body = rig.Get()) {
    fd::Vec3 forward = transCamera ? transCamera->forward() : self.forward();
    body->AddForce(forward * dropForce, fd::ForceMode::Impulse);
  }
  dropCollider = true;
  equiped = false;
  if (InteractiveScript* ray = InteractiveScript::instance.Get()) ray->hasItem = false;
  if (IsHighLight) EnableOutline();
  DisableButtonDrop();
}

void PickupItem::KeepOnPlayersSide() {
  fd::SceneObject* eye = transCamera.Get();
  if (!eye) return;
  fd::SceneObject& self = gameObject();
  fd::Vec3 from = eye->position(), to = self.position();
  // Walls, doors and furniture stop the line; the player and the other items do not.
  std::uint32_t mask = fd::Layers::kDefaultRaycastMask &
                       ~((1u << fd::names::layer::kPlayerIndex) | (1u << fd::names::layer::kItemsIndex));
  fd::RaycastHit hit;
  if (!fd::Physics::Linecast(from, to, mask, hit)) return;
  // Back from the wall by about half an item, but never behind the eye.
  constexpr float kClearance = 0.2f;
  fd::Vec3 along = (to - from).Normalized();
  // With the wall 0.6 from the eye the item lands at 0.4; with the wall at 0.1 the difference is
  // negative and the item stops at the eye itself.
  self.SetPosition(from + along * std::max(0.0f, hit.distance - kClearance));
}

void PickupItem::DisableButtonDrop() {
  if (fd::SceneObject* button = DropButtonObj.Get()) button->SetActive(false);
}

void PickupItem::Update() {
  if (!equiped) return;
  // A drop made here clears equiped, so the check below does not schedule another.
  if (InputController* input = inputController.Get(); input && input->DropItem()) DropItem();
  WifeIA* wife = WifeIA::instance.Get();
  if (equiped && wife && wife->wasGot) {
    // Cleared at once so that later frames do not schedule the drop again. The item stays in the
    // hand for the remaining 0.7 s, and DropItem does not test this flag.
    equiped = false;
    Invoke(&PickupItem::DropItem, 0.7f);
  }
}

void PickupItem::OnCollisionEnter(const fd::Collision& collision) {
  if (CheckDrawer) {
    fd::Collider* other = collision.collider;
    if (other && other->gameObject().tag == fd::names::tag::kGaveta) {
      fd::Rigidbody* otherBody = other->attachedRigidbody();
      // The struck collider may sit on a child of the body, so the body's object is preferred. The
      // item becomes its sibling and moves with their common parent.
      fd::SceneObject& struck = otherBody ? otherBody->gameObject() : other->gameObject();
      gameObject().SetParent(struck.parent(), true);
    }
    // Spent by the first contact, drawer or not, so later contacts skip this block.
    CheckDrawer = false;
  }
  // An item that lands on furniture first stays armed until it reaches the floor; after that,
  // bounces are silent.
  if (hasNoise && dropCollider && collision.gameObject && collision.gameObject->tag == fd::names::tag::kFloor) {
    dropCollider = false;
    if (fd::SoundSource* s = audioSource.Get()) s->Play();
    if (WifeIA* wife = WifeIA::instance.Get()) wife->SetTarget(&gameObject());
  }
}
