#pragma once
// The garage route: the fuse box powers the garage door switch, the switch raises the door,
// the jack and then the wheel go on the car, and the car key starts it; the wheels spin 4 s
// later. CarCheck only shows the prompt.
#include <string>

#include "interaction/ObjectInteractive.h"
#include "interaction/PickupItem.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiEnumCodec.h"
#include "puzzles/PuzzleManager.h"

class ThreadGarage : public ObjectInteractive {
 public:
  fd::Handle<PickupItem> pickupItem;
  std::string message;
  fd::Handle<fd::SceneObject> objPuzzleFix;
  fd::Handle<fd::SceneObject> objError;

  /// Without the item: the hint; with it: the repair, which powers the switch.
  void Action() override;

  static void Describe(fd::TypeBuilder<ThreadGarage>& t);
};

class DoorGarageTurnOn : public ObjectInteractive {
 public:
  /// The height above which the rising door stops.
  static constexpr float kOpenHeight = 5.943f;

  fd::Handle<PuzzleManager> puzzleManager;
  std::string message;
  fd::Handle<fd::SceneObject> transDoorGarage;
  fd::Handle<fd::SoundSource> audioDoorGarage;
  float speedOpen = 0;
  bool canOpen = false;
  /// The switch is powered; class-wide, cleared when the house loads.
  static inline bool active = false;
  bool canInteract = true;

  /// Unpowered: the hint; powered: raises the door and counts the step, once.
  void Action() override;
  void Update() override;

  static void Describe(fd::TypeBuilder<DoorGarageTurnOn>& t);
};

class CarJackScript : public ObjectInteractive {
 public:
  fd::Handle<PuzzleManager> puzzleManager;
  fd::Handle<PickupItem> pickupItemWheel;
  fd::Handle<PickupItem> pickupItemJack;
  fd::Handle<fd::SceneObject> wheelOutline;
  std::string messageMissingItens;
  std::string messageJack;
  std::string messageWheel;
  fd::Handle<fd::SceneObject> WheelObj;
  fd::Handle<fd::SceneObject> JackObl;
  fd::SoundClip clipPutWheel;
  fd::SoundClip clipPutJack;
  fd::Handle<fd::SoundSource> audioSource;
  bool hasJack = false;

  void Start() override;
  /// Fits the jack, then the wheel; otherwise one of the three hints.
  void Action() override;

  static void Describe(fd::TypeBuilder<CarJackScript>& t);
};

class DoorCar : public ObjectInteractive {
 public:
  fd::Handle<PuzzleManager> puzzleManager;
  fd::Handle<PickupItem> pickupItem;
  std::string message;
  fd::SceneEvent eventEnd;

  /// With the key and the puzzle made: fires eventEnd and spins the wheels 4 s later.
  void Action() override;
  /// Sets the wheels spinning; only the delayed call "Rotate" calls it.
  void Rotate();

  static void Describe(fd::TypeBuilder<DoorCar>& t);
};

class RotateWheel : public fd::Component {
 public:
  enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

  float speedRotation = 0;
  Axis axis = Axis::X;
  /// All wheels spin; class-wide, cleared when the house loads.
  static inline bool canRotate = false;
  fd::Vec3 vectorAxis;

  void Start() override;
  void Update() override;

  static void Describe(fd::TypeBuilder<RotateWheel>& t);
};

class CarCheck : public ObjectInteractive {
 public:
  /// Nothing: the car only shows the prompt.
  void Action() override {}

  static void Describe(fd::TypeBuilder<CarCheck>& t) { t.Inherit<ObjectInteractive>(); }
};

/// Clears the garage route's class-wide flags; a new run's house calls it as it loads.
inline void ResetGarageRoute() {
  DoorGarageTurnOn::active = false;
  RotateWheel::canRotate = false;
}

inline constexpr std::pair<RotateWheel::Axis, const char*> kRotateWheelAxisNames[] = {
    {RotateWheel::Axis::X, "X"}, {RotateWheel::Axis::Y, "Y"}, {RotateWheel::Axis::Z, "Z"}};
template <>
struct fd::Codec<RotateWheel::Axis> : fd::EnumCodec<RotateWheel::Axis, kRotateWheelAxisNames> {};
