#pragma once
// WifeIA: the Wife. She walks over the navigation mesh to one target at a time, pauses when
// she reaches it (a search with a look-around after a chase), and catches the player who comes
// within 1.8 units, with nothing solid between them, unless they hide. Everything else steers her through SetTarget.
#include <cstdint>
#include <utility>

#include "platform/anim/AnimationController.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/ui/UiEnumCodec.h"

class GameController;

/// The Wife's mode. Only Wallk lets her move.
enum class State : std::int32_t { Iddle = 0, Wallk = 1, Hit = 2, LookAround = 3 };

inline constexpr std::pair<State, const char*> kWifeStateNames[] = {
    {State::Iddle, "Iddle"}, {State::Wallk, "Wallk"}, {State::Hit, "Hit"}, {State::LookAround, "LookAround"}};
template <>
struct fd::Codec<State> : fd::EnumCodec<State, kWifeStateNames> {};

class WifeIA : public fd::Component {
 public:
  /// Within this distance of a player who is not hiding she catches them (exactly 1.8 too).
  static constexpr float kCatchDistance = 1.8f;
  /// Closer than this to her target (strictly) she has arrived.
  static constexpr float kArriveDistance = 1.2f;

  State state = State::Iddle;
  float followSpeed = 0;
  float followPlayerSpeed = 0;
  float defaultSpeed = 0;
  float timeStopped = 0;
  fd::Handle<GameController> gameController;
  fd::Handle<fd::NavAgent> agent;
  fd::Handle<fd::AnimationController> anim;
  fd::Handle<fd::SceneObject> target;
  fd::Handle<fd::SceneObject> PlayerTransform;
  fd::Handle<fd::SoundSource> audioUngry;
  bool canCheckPlayer = false;
  bool isFollowingPlayer = false;
  /// The live Wife; a second one removes its own component.
  static inline fd::Handle<WifeIA> instance;
  bool wasGot = false;

  /// Hands a catch to the run controller. The run controller's folder sets it when it
  /// registers; this folder knows GameController only by name, so it builds and tests alone.
  static inline void (*onCatch)(GameController&) = nullptr;
  /// Adds the gameController reference to this type's scene settings; set by the run
  /// controller's folder before RegisterWifeComponents, since reading the reference needs
  /// the complete GameController type.
  static inline void (*describeGameController)(fd::TypeBuilder<WifeIA>&) = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Heads for target (null: she stands) at followSpeed; ends any pause or search at once.
  void SetTarget(fd::SceneObject* _target);
  /// Walks on to the target's live position while in Wallk and not caught.
  void MoveToTarget();
  /// Holds her where she is (a closed door in her way).
  void StoppWife();
  /// Turns her at once to face the player about the vertical axis; disables her agent.
  void RotToPlayer();
  /// Nothing solid (a wall, a shut door) stands between her and the player.
  bool CanReach(const fd::SceneObject& player);
  /// The catch check (close, not hiding, reachable), then the arrival check.
  void CheckDistance();
  /// One run of the arrival sequence: a plain pause, or the search after a chase.
  fd::Sequence CheckDestination();
  /// Turns her smoothly towards the player while she stands during a chase.
  void LookToPlayerStopped();

  static void Describe(fd::TypeBuilder<WifeIA>& t);

 private:
  void SetMove(bool walking);
};
