#include "wife/WifeIA.h"

#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "wife/LooktToPlayer.h"
#include "wife/MusicController.h"
#include "wife/ViewWife.h"
#include "wife/WayPoints.h"

namespace {

constexpr int kStrikeLayer = 1;
constexpr float kLookAroundSeconds = 1.0f;
constexpr float kAngrySeconds = 3.6f;
constexpr float kTurnRate = 3.0f;
// Where the reach test starts: her chest, as her sight line does.
constexpr float kReachHeight = 1.0f;

fd::SceneObject* NextPatrolPoint() {
  WayPoints* w = WayPoints::instance.Get();
  return w ? w->RandomWayPoint() : nullptr;
}

// The look rotation from one point to another, kept to its turn about the vertical axis.
fd::Quat YawTowards(fd::Vec3 from, fd::Vec3 to) {
  fd::Quat q = fd::Quat::LookRotation(to - from, fd::Vec3::Up());
  q.x = 0;
  q.z = 0;
  return q;
}

}  // namespace

void WifeIA::Describe(fd::TypeBuilder<WifeIA>& t) {
  t.Field("state", &WifeIA::state);
  t.Field("followSpeed", &WifeIA::followSpeed);
  t.Field("followPlayerSpeed", &WifeIA::followPlayerSpeed);
  t.Field("defaultSpeed", &WifeIA::defaultSpeed);
  t.Field("timeStopped", &WifeIA::timeStopped);
  if (describeGameController) describeGameController(t);
  t.Op("SetTarget", &WifeIA::SetTarget);
  t.Op("StoppWife", &WifeIA::StoppWife);
  t.Op("RotToPlayer", &WifeIA::RotToPlayer);
}

void WifeIA::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::KeepFirst); }

void WifeIA::Start() {
  canCheckPlayer = true;
  agent = gameObject().GetComponent<fd::NavAgent>();
  PlayerTransform = scene().FindWithTag(fd::names::tag::kPlayer);
  anim = gameObject().GetComponentInChildren<fd::AnimationController>();
  defaultSpeed = followSpeed;
  SetTarget(NextPatrolPoint());
  audioUngry = gameObject().GetComponent<fd::SoundSource>();
}

void WifeIA::Update() {
  MoveToTarget();
  LookToPlayerStopped();
  CheckDistance();
}

void WifeIA::SetTarget(fd::SceneObject* _target) {
  if (fd::NavAgent* a = agent.Get()) a->speed = followSpeed;
  target = _target;
  state = State::Wallk;
  // Pending arrival runs (a pause or a search) end here, the angry sound with them.
  StopAllSequences();
  if (fd::AnimationController* a = anim.Get()) a->SetLayerWeight(kStrikeLayer, 0.0f);
}

void WifeIA::MoveToTarget() {
  if (state != State::Wallk || wasGot) return;
  fd::NavAgent* a = agent.Get();
  if (!a) return;
  fd::SceneObject* t = target.Get();
  if (!t) {
    // No patrol point to go to: she stands where she is.
    a->isStopped = true;
    SetMove(false);
    return;
  }
  a->isStopped = false;
  a->SetDestination(t->position());
  SetMove(true);
}

void WifeIA::StoppWife() {
  state = State::Iddle;
  if (fd::NavAgent* a = agent.Get()) a->isStopped = true;
  SetMove(false);
}

void WifeIA::RotToPlayer() {
  if (fd::NavAgent* a = agent.Get()) a->SetEnabled(false);
  fd::SceneObject* player = scene().FindWithTag(fd::names::tag::kPlayer);
  if (!player) return;
  gameObject().SetRotation(YawTowards(gameObject().position(), player->position()).Normalized());
}

void WifeIA::CheckDistance() {
  const fd::Vec3 here = gameObject().position();
  fd::SceneObject* player = PlayerTransform.Get();
  if (canCheckPlayer && player && fd::Distance(here, player->position()) <= kCatchDistance &&
      !PlayerController::isHidding && CanReach(*player)) {
    wasGot = true;
    canCheckPlayer = false;
    state = State::Hit;
    StopAllSequences();
    if (fd::NavAgent* a = agent.Get()) a->isStopped = true;
    SetMove(false);
    followSpeed = defaultSpeed;
    if (fd::AnimationController* a = anim.Get()) {
      a->SetLayerWeight(kStrikeLayer, 1.0f);
      a->SetTrigger(fd::names::anim::kBate);
    }
    if (onCatch && gameController) onCatch(*gameController);
    return;
  }
  fd::SceneObject* t = target.Get();
  fd::NavAgent* a = agent.Get();
  if (!t || !a || !a->enabled()) return;
  // Every frame within reach starts another run; the first to finish cancels the rest.
  if (fd::Distance(here, t->position()) < kArriveDistance) {
    StartSequence(CheckDestination());
    return;
  }
  // A target she cannot come within reach of (behind the shut shutter, up on a shelf): the end of
  // her way there is as near as she gets, so she arrives there instead of standing at it forever.
  if (state == State::Wallk && !a->isStopped && !a->hasPath() && !a->pathPending() && a->isOnNavMesh())
    StartSequence(CheckDestination());
}

fd::Sequence WifeIA::CheckDestination() {
  if (fd::NavAgent* a = agent.Get()) a->isStopped = true;
  if (isFollowingPlayer) {
    // The end of a chase: she searches, looks around, and a second later is angry.
    isFollowingPlayer = false;
    if (MusicController* m = MusicController::instance.Get()) m->StopFollowSound();
    if (LooktToPlayer* l = LooktToPlayer::instance.Get()) l->CanLook(false);
    followSpeed = defaultSpeed;
    if (fd::NavAgent* a = agent.Get()) a->speed = defaultSpeed;
    if (ViewWife* v = ViewWife::instance.Get()) v->ResetView();
    if (fd::AnimationController* an = anim.Get()) an->SetTrigger(fd::names::anim::kLookAround);
    co_await fd::Wait{kLookAroundSeconds};
    if (fd::SoundSource* s = audioUngry.Get()) s->Play();
    co_await fd::Wait{kAngrySeconds};
  } else {
    state = State::Iddle;
    SetMove(false);
    const int frame = fd::GameClock().frameCount();
    co_await fd::Wait{timeStopped};
    // A zero pause still ends in the next frame, not in the one that began it.
    while (fd::GameClock().frameCount() == frame) co_await fd::NextFrame{};
  }
  SetTarget(NextPatrolPoint());
}

void WifeIA::LookToPlayerStopped() {
  fd::NavAgent* a = agent.Get();
  fd::SceneObject* player = PlayerTransform.Get();
  if (!isFollowingPlayer || !a || !a->isStopped || PlayerController::isHidding || !player) return;
  fd::SceneObject& self = gameObject();
  fd::Quat goal = YawTowards(self.position(), player->position());
  self.SetRotation(fd::Nlerp(self.rotation(), goal, kTurnRate * fd::GameClock().deltaTime()));
}

bool WifeIA::CanReach(const fd::SceneObject& player) {
  fd::PhysicsWorld* world = fd::Physics::WorldOf(*this);
  if (!world) return true;
  // The line on her sight's layers, triggers ignored: a wall or a shut door between them
  // keeps the player out of reach, however close.
  std::uint32_t mask = fd::Layers::kDefaultRaycastMask;
  if (ViewWife* v = gameObject().GetComponent<ViewWife>()) mask = v->layerMaskIgnore;
  fd::RaycastHit hit;
  if (!world->Linecast(gameObject().position() + fd::Vec3{0, kReachHeight, 0}, player.position(), mask, hit,
                       fd::QueryTriggers::Ignore))
    return true;
  return hit.gameObject && hit.gameObject->tag == player.tag;
}

void WifeIA::SetMove(bool walking) {
  if (fd::AnimationController* a = anim.Get()) a->SetBool(fd::names::anim::kMove, walking);
}
