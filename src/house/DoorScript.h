#pragma once
// DoorScript: a room door. A lock refuses Action() and freezes the leaf wherever it is; the
// door sounds only when it opens, and its obstacle carves the navigation mesh from the start
// of each toggle until 1.5 s after a close began, and the whole time it stands open.
#include "house/HingedDoor.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"
#include "platform/nav/NavObstacle.h"

class DoorScript : public HingedDoor<DoorScript> {
 public:
  enum class StateDoor : std::int32_t { Open = 0, Close = 1 };

  Axis axis = Axis::X;
  fd::Vec3 rotAxis;
  float axisValue = 0;
  bool isLocked = false;
  float timerRotation = 0;
  float degreeRotation = 0;
  bool isMax = false;
  float defaultRotation = 0;
  StateDoor state = StateDoor::Open;
  bool isOpen = false;
  fd::Handle<fd::SoundSource> sound;
  fd::Handle<fd::BoxCollider> _collider;
  fd::Handle<fd::NavObstacle> navMeshObstacle;
  bool canInteract = true;

  static constexpr DoorTraits kTraits{.lockable = true, .soundOnOpeningOnly = true, .tailSeconds = 0.5f};

  static void Describe(fd::TypeBuilder<DoorScript>& t);

  /// Locks or unlocks the door; the entry for scene events.
  void LockOrDeslock(bool _isLocked) { isLocked = _isLocked; }

 private:
  friend class HingedDoor<DoorScript>;
  fd::Handle<fd::BoxCollider>& leafCollider() { return _collider; }
  void OnToggleBegin();
  void OnToggleEnd();
};

inline constexpr std::pair<DoorScript::StateDoor, const char*> kDoorScriptStateNames[] = {
    {DoorScript::StateDoor::Open, "Open"}, {DoorScript::StateDoor::Close, "Close"}};
template <>
struct fd::Codec<DoorScript::StateDoor> : fd::EnumCodec<DoorScript::StateDoor, kDoorScriptStateNames> {};
