#pragma once
// HingedDoor: the swing and the toggle that room doors (DoorScript) and wardrobe doors
// (DoorArmario) share, written once. Each door class declares its own fields, since their
// order and names differ, a DoorTraits table of how it differs, its collider through
// leafCollider(), and OnToggleBegin / OnToggleEnd (the room door's carving).
#include <cstdint>

#include "interaction/ObjectInteractive.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/physics/Collider.h"
#include "platform/ui/UiEnumCodec.h"

/// The local axis a leaf turns about.
enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

inline constexpr std::pair<Axis, const char*> kAxisNames[] = {{Axis::X, "X"}, {Axis::Y, "Y"}, {Axis::Z, "Z"}};
template <>
struct fd::Codec<Axis> : fd::EnumCodec<Axis, kAxisNames> {};

/// How one kind of door differs from the other.
struct DoorTraits {
  bool lockable;            ///< isLocked refuses Action() and freezes the leaf
  bool soundOnOpeningOnly;  ///< else every toggle sounds
  float tailSeconds;        ///< after the collider is back, the run waits this long, then ends
};

template <class Door>
class HingedDoor : public ObjectInteractive {
 public:
  /// Toggles the door unless a toggle began less than 1 s ago (or the door is locked).
  void Action() override {
    Door& d = self();
    if (!d.canInteract) return;
    if constexpr (Door::kTraits.lockable)
      if (d.isLocked) return;
    StartSequence(Open_Close_Door());
  }

  /// First frame: the closed angle (always about Y), the own sound and collider, the axis.
  void Start() override {
    Door& d = self();
    fd::Vec3 e = gameObject().localEulerAngles();
    d.defaultRotation = e.y;
    d.sound = gameObject().template GetComponent<fd::SoundSource>();
    d.leafCollider() = gameObject().template GetComponent<fd::BoxCollider>();
    switch (d.axis) {
      case Axis::X: d.rotAxis = {1, 0, 0}; d.axisValue = e.x; break;
      case Axis::Y: d.rotAxis = {0, 1, 0}; d.axisValue = e.y; break;
      case Axis::Z: d.rotAxis = {0, 0, 1}; d.axisValue = e.z; break;
    }
  }

  /// Turns the leaf towards the end state names, by timerRotation degrees per second.
  void Update() override {
    Door& d = self();
    if constexpr (Door::kTraits.lockable)
      if (d.isLocked) return;  // frozen wherever it is, also mid-swing
    bool opening = d.state == Door::StateDoor::Open;
    float goal = opening ? d.degreeRotation : d.defaultRotation;
    // isMax puts the open angle below the closed one, so opening turns the angle down.
    bool increase = opening != d.isMax;
    if (increase ? !(d.axisValue < goal) : !(d.axisValue > goal)) return;
    float change = d.timerRotation * fd::GameClock().deltaTime();
    if (change == 0) return;
    // Not clamped: the last step may pass the goal by less than one step, and stays there.
    d.axisValue += increase ? change : -change;
    gameObject().SetLocalEulerAngles(d.rotAxis * d.axisValue);
  }

 protected:
  fd::Sequence Open_Close_Door() {
    Door& d = self();
    d.canInteract = false;
    SetColliderEnabled(false);
    d.state = d.isOpen ? Door::StateDoor::Close : Door::StateDoor::Open;
    d.isOpen = !d.isOpen;
    if (!Door::kTraits.soundOnOpeningOnly || d.isOpen)
      if (fd::SoundSource* s = d.sound.Get()) s->Play();
    d.OnToggleBegin();
    co_await fd::Wait{1.0f};
    d.canInteract = true;
    SetColliderEnabled(true);
    if constexpr (Door::kTraits.tailSeconds > 0) {
      co_await fd::Wait{Door::kTraits.tailSeconds};
      d.OnToggleEnd();
    }
  }

 private:
  Door& self() { return static_cast<Door&>(*this); }
  void SetColliderEnabled(bool on) {
    if (fd::BoxCollider* c = self().leafCollider().Get()) c->SetEnabled(on);
  }
};
