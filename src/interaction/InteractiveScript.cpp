/*
 * Casts a ray from the camera each frame and turns what it hits into prompts and actions. Update()
 * runs ThrowRay() first, which offers an IItem while the hand is empty and an ObjectInteractive at
 * any time, and leaves the item's name in currentTextNameItem; ShowTextItem() then puts that name
 * on screen in the same frame. ShowMessage() is a separate path: a line of text that a 3 s timer
 * hides.
 */
#include "interaction/InteractiveScript.h"

#include "interaction/IItem.h"
#include "interaction/ObjectInteractive.h"
#include "platform/core/Singleton.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/CursorController.h"
#include "player/InputController.h"

fd::Handle<InteractiveScript> InteractiveScript::instance;

void InteractiveScript::Describe(fd::TypeBuilder<InteractiveScript>& t) {
  t.Field("range", &InteractiveScript::range);
  t.Field("handObjUI", &InteractiveScript::handObjUI);
  t.Field("textMessageInteractive", &InteractiveScript::textMessageInteractive);
  t.Field("textNameItem", &InteractiveScript::textNameItem);
  t.Field("imagePointInteractive", &InteractiveScript::imagePointInteractive);
  t.Field("spritePoint", &InteractiveScript::spritePoint);
  t.Field("spriteInteractive", &InteractiveScript::spriteInteractive);
  t.Field("keyHintItem", &InteractiveScript::keyHintItem);
  t.Field("keyHintUse", &InteractiveScript::keyHintUse);
  t.Op("ShowMessage", &InteractiveScript::ShowMessage);
  t.Op("ShowInteractiveHand", &InteractiveScript::ShowInteractiveHand);
}

void InteractiveScript::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::KeepFirst); }

void InteractiveScript::Start() {
  // Looked up once, here; while the handle is empty, ThrowRay() treats the frame as a miss.
  if (fd::Camera* cam = fd::Camera::main()) cameraTransform = &cam->gameObject();
  inputController = gameObject().GetComponent<InputController>();
  if (fd::Image* image = imagePointInteractive.Get())
    rectTransformImageInteract = image->gameObject().GetComponent<fd::RectTransform>();
  ShowInteractiveHand(false);
}

void InteractiveScript::Update() {
  ThrowRay();
  ShowTextItem();
}

void InteractiveScript::ThrowRay() {
  fd::SceneObject* cam = cameraTransform.Get();
  fd::PhysicsWorld* world = fd::Physics::WorldOf(*this);
  fd::RaycastHit hit;
  bool found = false;
  if (cam && world) {
    fd::Vec3 dir = cam->forward();
    // A degenerate forward gives a zero direction, which hits nothing.
    dir = dir.Length() < 0.00001f ? fd::Vec3::Zero() : dir.Normalized();
    if (world->Raycast(cam->position(), dir, range, fd::Layers::kDefaultRaycastMask, hit)) {
      InputController* input = inputController.Get();
      IItem* item = hit.gameObject->GetComponent<IItem>();
      // With an item already held, another one is neither named nor offered, though it still
      // counts as found below.
      if (!hasItem) {
        if (item) {
          currentTextNameItem = item->GetNameItem();
          ShowInteractiveHand(true);
          PointSelection(true);
          if (input && input->Interact()) {
            item->GetItem();
            // Emptied at once, so ShowTextItem() hides the label in this frame instead of naming
            // something already taken.
            currentTextNameItem.clear();
          }
        } else {
          currentTextNameItem.clear();
        }
      }
      // One object may carry both an IItem and an ObjectInteractive. Both are checked, each with
      // its own input, so an empty hand can either take it or use it.
      ObjectInteractive* interactive = hit.gameObject->GetComponent<ObjectInteractive>();
      if (interactive) {
        ShowInteractiveHand(true);
        PointSelection(true);
        // Action() may switch this component off, as HideScript does; the rest of this call still
        // runs.
        if (input && input->UseItem()) interactive->Action();
      }
      found = item || interactive;
      ShowKeyHints(item && !hasItem, interactive != nullptr);
    }
  }
  // A miss, a hit on a plain object, and a missing camera or physics world all go on to the reset
  // below.
  if (found) return;
  ShowKeyHints(false, false);
  currentTextNameItem.clear();
  ShowInteractiveHand(false);
  PointSelection(false);
}

// At most one hint shows, and picking up wins: an object that is both item and usable shows the
// item hint to an empty hand and the use hint to a full one. On a touch device neither shows;
// without an InputDevices object the hints behave as if there were no touch.
void InteractiveScript::ShowKeyHints(bool pickUp, bool use) {
  const fd::InputDevices* devices = fd::InputDevices::Get();
  const bool touch = devices && devices->touch().present;
  if (fd::SceneObject* hint = keyHintItem.Get()) hint->SetActive(pickUp && !touch);
  if (fd::SceneObject* hint = keyHintUse.Get()) hint->SetActive(use && !pickUp && !touch);
}

// The crosshair changes both picture and size, 12 by 12 at rest and 16 by 16 over a target; each
// part is skipped if its handle is empty.
void InteractiveScript::PointSelection(bool _isOnSelection) {
  if (fd::Image* image = imagePointInteractive.Get()) image->picture = _isOnSelection ? spriteInteractive : spritePoint;
  if (fd::RectTransform* rect = rectTransformImageInteract.Get())
    rect->sizeDelta = _isOnSelection ? fd::Vec2{16, 16} : fd::Vec2{12, 12};
}

void InteractiveScript::ShowTextItem() {
  fd::Text* label = textNameItem.Get();
  if (!label) return;
  label->SetText(currentTextNameItem);
  label->SetEnabled(!currentTextNameItem.empty());
}

void InteractiveScript::ShowMessage(std::string txt) {
  if (fd::Text* line = textMessageInteractive.Get()) {
    line->SetEnabled(true);
    line->SetText(std::move(txt));
  }
  // Earlier timers keep running: the first to run out hides whatever the line shows then.
  StartSequence(FadeMessageHide());
}

// ThrowRay() calls this for offered targets and for misses, so a cursor state set elsewhere can be
// overwritten in the next frame while this component is on.
void InteractiveScript::ShowInteractiveHand(bool _active) {
  if (fd::SceneObject* hand = handObjUI.Get()) hand->SetActive(_active);
  // Only a finger needs the pointer free over a usable object; with a mouse the look needs it
  // locked, or the turn stops at the window's edge and the cursor blinks into view.
  const fd::InputDevices* devices = fd::InputDevices::Get();
  CursorController::SetCursor(_active && devices && devices->touch().present);
}

// Each message starts its own run of this. With messages at 0 s and 2 s, the first timer hides the
// line at 3 s, so the second message is seen for only 1 s; its own timer fires at 5 s.
fd::Sequence InteractiveScript::FadeMessageHide() {
  co_await fd::Wait{3.0f};
  if (fd::Text* line = textMessageInteractive.Get()) line->SetEnabled(false);
}
