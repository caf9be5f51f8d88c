#pragma once
// DoorArmario: a wardrobe door. It swings like a room door but has no lock, carves nothing,
// sounds on every toggle, and takes a new toggle 1 s after the last one began.
#include "house/HingedDoor.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"

class DoorArmario : public HingedDoor<DoorArmario> {
 public:
  enum class StateDoor : std::int32_t { Open = 0, Close = 1 };

  Axis axis = Axis::X;
  fd::Vec3 rotAxis;
  float axisValue = 0;
  float timerRotation = 0;
  float degreeRotation = 0;
  bool isMax = false;
  float defaultRotation = 0;
  StateDoor state = StateDoor::Open;
  bool isOpen = false;
  fd::Handle<fd::SoundSource> sound;
  fd::Handle<fd::BoxCollider> boxCollider;
  bool canInteract = true;

  static constexpr DoorTraits kTraits{.lockable = false, .soundOnOpeningOnly = false, .tailSeconds = 0};

  static void Describe(fd::TypeBuilder<DoorArmario>& t);

 private:
  friend class HingedDoor<DoorArmario>;
  fd::Handle<fd::BoxCollider>& leafCollider() { return boxCollider; }
  void OnToggleBegin() {}
  void OnToggleEnd() {}
};

inline constexpr std::pair<DoorArmario::StateDoor, const char*> kDoorArmarioStateNames[] = {
    {DoorArmario::StateDoor::Open, "Open"}, {DoorArmario::StateDoor::Close, "Close"}};
template <>
struct fd::Codec<DoorArmario::StateDoor> : fd::EnumCodec<DoorArmario::StateDoor, kDoorArmarioStateNames> {};
