/*
 * Runs a trap through closing, holding, opening and resting. CloseTrap slides it under the player,
 * stops movement and starts the hold; ReleaseTrap wears the grip down, and OpenTrap ends the hold
 * and schedules EnableTrap. trapEnabled and isTraped are separate because a trap that has opened
 * no longer holds anyone but still refuses to close while it rests.
 */
#include "hazards/TrapScript.h"

#include <algorithm>

#include "names/Names.h"
#include "platform/core/Clock.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "wife/WifeIA.h"

namespace {
constexpr int kSlideSteps = 20;
constexpr float kSlideRate = 20.0f;
constexpr float kCloseSpeed = 2.2f;
constexpr float kButtonDelay = 0.5f;
constexpr float kRestSeconds = 8.0f;
}  // namespace

void TrapScript::Describe(fd::TypeBuilder<TrapScript>& t) {
  t.Field("UITrapedObject", &TrapScript::UITrapedObject);
  t.Field("imageBarra", &TrapScript::imageBarra);
  t.Field("btnRelease", &TrapScript::btnRelease);
  t.Field("clipTrap", &TrapScript::clipTrap);
  t.Field("clipRelease", &TrapScript::clipRelease);
  t.Op("ReleaseTrap", &TrapScript::ReleaseTrap);
  t.Op(std::string(fd::names::invoke::kShowTrapedButton), &TrapScript::ShowTrapedButton);
  t.Op(std::string(fd::names::invoke::kEnableTrap), &TrapScript::EnableTrap);
}

void TrapScript::Start() {
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  animator = gameObject().GetComponentInChildren<fd::AnimationController>();
}

void TrapScript::Update() {
  if (!isTraped) return;
  WifeIA* wife = WifeIA::instance.Get();
  // The Wife catching the player also ends the hold, however much grip is left. OpenTrap clears
  // isTraped, so this fires once per hold.
  if (wife && wife->wasGot) OpenTrap();
}

void TrapScript::CloseTrap(fd::Vec3 forceDirection) {
  if (!trapEnabled) return;
  fd::SceneObject& self = gameObject();
  const float y0 = self.position().y;
  // Only x and z come from the player; the trap keeps its own height.
  const fd::Vec3 under{forceDirection.x, y0, forceDirection.z};
  const float t = std::clamp(fd::GameClock().deltaTime() * kSlideRate, 0.0f, 1.0f);
  // All 20 steps run within this one call, so the slide is finished in the same frame. At 1/60 s,
  // t is 1/3 and about 0.0003 of the distance remains; from 0.05 s upwards t is 1 and the first
  // step arrives.
  for (int i = 0; i < kSlideSteps; ++i) self.SetPosition(fd::Lerp(self.position(), under, t));
  trapEnabled = false;
  if (fd::AnimationController* a = animator.Get()) {
    a->SetBool(fd::names::anim::kClose, true);
    a->speed = kCloseSpeed;
  }
  if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->Move(0);
  PlayerController::canMove = false;
  if (fd::SoundSource* s = audioSource.Get(); s && !clipTrap.empty()) s->PlayOneShot(clipTrap);
  if (fd::Image* bar = imageBarra.Get()) bar->fillAmount = 1.0f;
  currentFill = 100.0;
  if (fd::SceneObject* ui = UITrapedObject.Get()) ui->SetActive(true);
  isTraped = true;
  Invoke(&TrapScript::ShowTrapedButton, kButtonDelay);
}

void TrapScript::ShowTrapedButton() {
  fd::Button* b = btnRelease.Get();
  if (!b) return;
  b->gameObject().SetActive(true);
  // The button may still carry another trap's listener, or this trap's from an earlier hold.
  // Clearing first makes one click count as one press, for this trap alone.
  b->onClick.RemoveAllListeners();
  fd::Handle<TrapScript> self(this);
  b->onClick.AddListener([self] {
    if (TrapScript* t = self.Get()) t->ReleaseTrap();
  });
}

void TrapScript::HideTrapedbutton() {
  if (fd::Button* b = btnRelease.Get()) b->gameObject().SetActive(false);
}

void TrapScript::ReleaseTrap() {
  // 25 presses leave about 2.5 of the 100; the 26th brings it to about -1.4, which passes the test
  // below and opens the trap.
  currentFill -= kPress;
  if (fd::Image* bar = imageBarra.Get()) bar->fillAmount = static_cast<float>(currentFill) * 0.01f;
  if (currentFill <= 0) OpenTrap();
}

void TrapScript::OpenTrap() {
  isTraped = false;
  if (fd::AnimationController* a = animator.Get()) {
    a->SetBool(fd::names::anim::kClose, false);
    a->speed = 1.0f;
  }
  PlayerController::canMove = true;
  if (fd::SoundSource* s = audioSource.Get(); s && !clipRelease.empty()) s->PlayOneShot(clipRelease);
  if (fd::SceneObject* ui = UITrapedObject.Get()) ui->SetActive(false);
  HideTrapedbutton();
  // The rest is counted from the opening, not from the closing, so a long hold does not shorten
  // it.
  Invoke(&TrapScript::EnableTrap, kRestSeconds);
}

void TrapScript::EnableTrap() { trapEnabled = true; }
