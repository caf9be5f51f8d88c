/*
 * Checks each frame whether the Wife sees the player and steers WifeIA by the answer. Sight renews
 * the target, chase speed, music and head look; after it is lost, outView keeps a timer running
 * until timerStoppFollow, when she is sent to a patrol point and those settings are undone. WifeIA
 * calls ResetView when a chase ends by arrival instead, so the timer does not end it a second
 * time.
 */
#include "wife/ViewWife.h"

#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "wife/LooktToPlayer.h"
#include "wife/MusicController.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

namespace {
// The sight line starts this far above her pivot.
constexpr float kEyeHeight = 1.0f;
}  // namespace

void ViewWife::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::AlwaysTake); }

void ViewWife::Start() {
  PlayerTarget = scene().FindWithTag(fd::names::tag::kPlayer);
  wifeIA = scene().FindObjectOfType<WifeIA>();
  audioSourceUngry = gameObject().GetComponent<fd::SoundSource>();
}

fd::Vec3 ViewWife::GetDirection() const {
  const fd::SceneObject* p = PlayerTarget.Get();
  return p ? p->position() - gameObject().position() : fd::Vec3{};
}

bool ViewWife::Look() {
  fd::SceneObject* player = PlayerTarget.Get();
  if (!player) return false;
  const fd::Vec3 here = gameObject().position();
  const float d = fd::Distance(here, player->position());
  const float a = fd::Angle(GetDirection(), gameObject().forward());
  // Negated less-than tests also reject a NaN distance or angle. With degrees at 90, a player
  // exactly to her side is not seen.
  if (!(d < distanceView) || !(a < degrees)) return false;
  fd::PhysicsWorld* world = fd::Physics::WorldOf(*this);
  fd::RaycastHit hit;
  // A line that hits nothing counts as not seen, so the player's collider must be on a layer in
  // layerMaskIgnore for her to see at all.
  if (!world || !world->Linecast(here + fd::Vec3{0, kEyeHeight, 0}, player->position(), layerMaskIgnore, hit,
                                 fd::QueryTriggers::Ignore))
    return false;
  // A wall or a door nearer than the player blocks her view.
  return hit.gameObject && hit.gameObject->tag == fd::names::tag::kPlayer;
}

void ViewWife::ResetView() {
  timerStoppIncrement = 0;
  outView = false;
}

void ViewWife::Update() {
  WifeIA* wife = wifeIA.Get();
  if (!wife) return;
  // The music needs no call here, since MusicController stops itself once wasGot is set.
  if (WifeIA* live = WifeIA::instance.Get(); live && live->wasGot) {
    outView = false;
    wife->isFollowingPlayer = false;
    return;
  }
  // Hiding in plain view counts as lost sight, so the timer below runs.
  if (Look() && !PlayerController::isHidding) {
    // Set before SetTarget, which copies followSpeed to the agent; the other way round she would
    // start the chase at the old speed.
    wife->followSpeed = wife->followPlayerSpeed;
    wife->SetTarget(PlayerTarget.Get());
    outView = true;
    wife->isFollowingPlayer = true;
    if (MusicController* m = MusicController::instance.Get()) m->PlayFollowSound();
    if (LooktToPlayer* l = LooktToPlayer::instance.Get()) l->CanLook(true);
    return;
  }
  if (!outView) return;
  // Lost sight adds up over the whole chase; only giving up or a search clears it.
  timerStoppIncrement += fd::GameClock().deltaTime();
  // With a limit of 3 s, losing her view for 2 s, seeing the player again and losing it for 1 s
  // more ends the chase.
  if (timerStoppIncrement < timerStoppFollow) return;
  timerStoppIncrement = 0;
  outView = false;
  // Before the speed goes back: the walk to that point still runs at the chase speed.
  WayPoints* points = WayPoints::instance.Get();
  wife->SetTarget(points ? points->RandomWayPoint() : nullptr);
  wife->isFollowingPlayer = false;
  wife->followSpeed = wife->defaultSpeed;
  if (MusicController* m = MusicController::instance.Get()) m->StopFollowSound();
  if (LooktToPlayer* l = LooktToPlayer::instance.Get()) l->CanLook(false);
  if (fd::SoundSource* s = audioSourceUngry.Get()) s->Play();
}
