/*
 * Drives a run through timed sequences over shared scene objects. Start launches Days for day 1;
 * after that a catch enters through _GameOver, whose sequence holds the player still, starts Days
 * again and calls Respawn while that day's title is up. Days thus overlaps GameOver, and the waits
 * in both must be changed together. Once the count passes the last day, Days plays the lost ending
 * and changes scene. The two escapes are separate sequences that stop at the end canvas and leave
 * the day count alone.
 */
#include "run/GameController.h"

#include <string>

#include "interaction/InteractiveScript.h"
#include "names/Names.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "player/CursorController.h"
#include "player/InputController.h"
#include "player/MobileControls.h"
#include "player/MobileRotateScreen.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "puzzles/GaragePuzzles.h"
#include "run/DirectorController.h"
#include "run/SceneController.h"
#include "services/MediationScript.h"
#include "wife/LooktToPlayer.h"
#include "wife/MusicController.h"
#include "wife/ViewWife.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

namespace {

// One past kLastDay: the count reaches 6 only when day 5 has been lost.
constexpr int kLostDay = 6;
constexpr int kLastDay = 5;
constexpr float kDoorFadeSpeed = 1.2f;
constexpr float kLookAboveWife = 1.5f;

// An unset or dead handle is skipped, so the sequences run on when a scene leaves an object out.
void SetActive(const fd::Handle<fd::SceneObject>& o, bool on) {
  if (fd::SceneObject* p = o.Get()) p->SetActive(on);
}

// The end canvas wants a free, visible pointer for its button. The interaction ray hides and
// locks the pointer every frame it finds nothing, so it stops when the run has ended.
void FreePointerForEndCanvas(const fd::Handle<InteractiveScript>& ray) {
  if (InteractiveScript* r = ray.Get()) r->SetEnabled(false);
  CursorController::SetCursor(true);
}

template <class T>
void SetEnabledOn(fd::SceneObject* o, bool on) {
  if (!o) return;
  if (T* c = o->GetComponent<T>()) c->SetEnabled(on);
}

void ShowAd() {
  if (MediationScript* m = MediationScript::Instance.Get()) m->ShowInterstitial();
}

void PreloadAd() {
  if (MediationScript* m = MediationScript::Instance.Get()) m->LoadAD();
}

void StopChaseMusic() {
  if (MusicController* m = MusicController::instance.Get()) m->StopFollowSound();
}

}  // namespace

// ---- The exit-hide list -----------------------------------------------------------------

void GameController::ExitHideList::Subscribe(fd::Component& owner, OnExitHide fn) {
  // Duplicates are kept: an owner that subscribes twice is called twice, and one Unsubscribe
  // removes both.
  entries_.push_back({fd::Handle<fd::Component>(&owner), std::move(fn)});
}

void GameController::ExitHideList::Unsubscribe(const fd::Component& owner) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner.Get() == &owner; });
}

void GameController::ExitHideList::DropDead() {
  std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

void GameController::ExitHideList::operator()() {
  DropDead();
  // A copy: a subscriber may subscribe or unsubscribe while it is called.
  std::vector<Entry> now = entries_;
  // The owner is tested again because an earlier subscriber may have destroyed it. One that
  // unsubscribes during the round is still in the copy and is still called.
  for (const Entry& e : now)
    if (e.owner && e.fn) e.fn();
}

std::size_t GameController::ExitHideList::size() {
  DropDead();
  return entries_.size();
}

// ---- GameController ---------------------------------------------------------------------

void GameController::Describe(fd::TypeBuilder<GameController>& t) {
  // playerController, interactiveScript and currentDay are not registered: Start looks up the
  // first two, and Days does the counting.
  t.Field("directiorGarage", &GameController::directiorGarage);
  t.Field("playerObj", &GameController::playerObj);
  t.Field("cameraObjGarage", &GameController::cameraObjGarage);
  t.Field("macaquinho", &GameController::macaquinho);
  t.Field("canvasAllControlesObject", &GameController::canvasAllControlesObject);
  t.Field("btnExitHide", &GameController::btnExitHide);
  t.Field("spawnerWifePoints", &GameController::spawnerWifePoints);
  t.Field("pointSpawnerPlayer", &GameController::pointSpawnerPlayer);
  t.Field("textMeshProDay", &GameController::textMeshProDay);
  t.Field("animFadeScreen", &GameController::animFadeScreen);
  t.Field("canvasEndGameobj", &GameController::canvasEndGameobj);
  t.Field("escapedMessageObj", &GameController::escapedMessageObj);
  t.Field("textGameOverobj", &GameController::textGameOverobj);
  t.Field("directorControllerGameOver", &GameController::directorControllerGameOver);
  t.Field("pointMorteJogador", &GameController::pointMorteJogador);
  t.Op("_GameOver", &GameController::_GameOver);
  t.Op("Escape", &GameController::Escape);
  t.Op("EscapeGarage", &GameController::EscapeGarage);
  t.Op("ExitHide", &GameController::ExitHide);
  t.Op("ShowUIExitHide", &GameController::ShowUIExitHide);
  t.Op("SetDarkModeGame", &GameController::SetDarkModeGame);
}

void GameController::Awake() {
  // The player's class-wide flags outlive a scene: a run that ended while the player hid or
  // was held must not start the next one invisible to the Wife or frozen.
  PlayerController::isHidding = false;
  PlayerController::canMove = true;
  // So do the garage route's: after a garage escape the switch would start powered and the
  // wheels spinning.
  ResetGarageRoute();
}

void GameController::Start() {
  if (fd::SceneObject* p = playerObj.Get()) {
    playerController = p->GetComponent<PlayerController>();
    interactiveScript = p->GetComponent<InteractiveScript>();
  }
  StartSequence(Days());
  SetDarkModeGame();
}

void GameController::_GameOver() {
  // Once the last day is lost the run is over; the Wife, back on patrol during the final
  // cutscene, must not start a day that does not exist.
  if (currentDay >= kLostDay) return;
  StartSequence(GameOver());
}

void GameController::Escape() { StartSequence(EscapeDoorSequence()); }

void GameController::EscapeGarage() { StartSequence(EscapeGarageSequence()); }

void GameController::ExitHide() {
  if (!onExitHide.empty()) onExitHide();
  SetActive(btnExitHide, false);
}

void GameController::ShowUIExitHide() { SetActive(btnExitHide, true); }

void GameController::SetDarkModeGame() {
  // A key that was never stored reads as 0, so fog is off by default; a stored 2 also means off.
  fd::RenderSettings::fog = fd::Settings().GetInt(fd::names::key::kDarkMode, 0) == 1;
}

void GameController::Fade(std::string_view state) {
  if (fd::AnimationController* a = animFadeScreen.Get())
    a->CrossFade(fd::AnimationController::StringToHash(state), fd::names::anim::kCrossFade);
}

// Counts first, so the initial 0 becomes day 1. A normal day shows its title, asks for an ad at
// 0.5 s and starts the exit fade at 3.5 s. The lost ending shows the end canvas at 6 s and leaves
// for the menu at 10 s.
fd::Sequence GameController::Days() {
  ++currentDay;
  if (currentDay == kLostDay) {
    Fade(fd::names::anim::kFadeInOut);
    co_await fd::Wait{1.0f};
    // This comes 0.2 s before Respawn, which switches the player's components on again but not the
    // object, so the player stays out of the cutscene.
    if (PlayerController* pc = playerController.Get()) pc->gameObject().SetActive(false);
    if (DirectorController* d = directorControllerGameOver.Get()) {
      d->gameObject().SetActive(true);
      d->Play();
    }
    co_await fd::Wait{5.0f};
    SetActive(canvasEndGameobj, true);
    SetActive(textGameOverobj, true);
    // Respawn has re-enabled the interaction ray by now, at 1.2 s, so it has to be switched off
    // after that point.
    FreePointerForEndCanvas(interactiveScript);
    co_await fd::Wait{4.0f};
    ShowAd();
    if (SceneController* s = gameObject().GetComponent<SceneController>()) s->ChangeScene(fd::names::scene::kMenu);
    co_return;
  }
  // Days 1 to 4 read "Day 1" to "Day 4"; day 5 reads "Last Day".
  if (fd::Text* t = textMeshProDay.Get())
    t->SetText(currentDay == kLastDay ? std::string("Last Day") : "Day " + std::to_string(currentDay));
  Fade(fd::names::anim::kFadeEnter);
  co_await fd::Wait{0.5f};
  ShowAd();
  co_await fd::Wait{3.0f};
  Fade(fd::names::anim::kFadeExit);
  PreloadAd();
}

// The order is: leave the hiding place, stand up, freeze, face the Wife, hold the caught pose,
// then start the next day and respawn. Counted from the freeze, Days starts at 0.87 + 2.5 = 3.37 s
// and Respawn runs at 4.57 s.
fd::Sequence GameController::GameOver() {
  if (!onExitHide.empty()) onExitHide();
  // On a normal day the ad is shown about 3.9 s later, which gives the load some time.
  PreloadAd();
  PlayerController* pc = playerController.Get();
  if (pc && pc->isCrouched) {
    pc->Crouch();
    co_await fd::Wait{0.1f};
  }

  // Freeze the player.
  fd::SceneObject* player = playerObj.Get();
  if (InteractiveScript* i = interactiveScript.Get()) i->SetEnabled(false);
  // Fetched again, since the controller may have gone during the 0.1 s wait.
  if ((pc = playerController.Get())) pc->SetEnabled(false);
  if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->Move(0);
  SetEnabledOn<fd::CharacterCapsule>(player, false);
  SetEnabledOn<MobileRotateScreen>(player, false);
  SetEnabledOn<InputController>(player, false);
  if (MobileControls* m = MobileControls::instance.Get()) m->ResetAnalogic();
  SetActive(canvasAllControlesObject, false);

  // Face her.
  WifeIA* wife = WifeIA::instance.Get();
  if (wife) wife->RotToPlayer();
  if (fd::Camera* cam = fd::Camera::main(); cam && wife) {
    fd::SceneObject& c = cam->gameObject();
    // Aims above her origin: a Wife at (2, 0, 3) is looked at as (2, 1.5, 3).
    const fd::Vec3 at = wife->gameObject().position() + fd::Vec3{0, kLookAboveWife, 0};
    c.SetRotation(fd::Quat::LookRotation(at - c.position(), fd::Vec3::Up()));
  }
  if (player && pointMorteJogador) {
    const fd::Vec3 death = pointMorteJogador->position();
    // Only x and z come from the point and the player's height stays: point (4, 0, 7) with the
    // player at height 1.1 gives (4, 1.1, 7).
    player->SetPosition({death.x, player->position().y, death.z});
  }
  co_await fd::Wait{0.87f};

  if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->WasGot(true);
  co_await fd::Wait{2.5f};

  // Not awaited: Days runs alongside, so the 1.2 s below count from its start and Respawn lands
  // before a normal day's exit fade at 3.5 s.
  StartSequence(Days());
  co_await fd::Wait{1.2f};

  Respawn();
}

// Undoes what GameOver switched off. The Wife's object is inactive while the player is moved and
// given control, and the player is placed before the capsule comes back on.
void GameController::Respawn() {
  WifeIA* wife = WifeIA::instance.Get();
  fd::SceneObject* wifeObj = wife ? &wife->gameObject() : nullptr;
  fd::SceneObject* player = playerObj.Get();
  PlayerController* pc = playerController.Get();

  if (wifeObj) wifeObj->SetActive(false);
  SetActive(canvasAllControlesObject, true);

  if (player && pointSpawnerPlayer) player->SetPosition(pointSpawnerPlayer->position());
  if (pc) {
    pc->cameraSettings.MouseX = 0;
    pc->cameraSettings.MouseY = 0;
  }
  SetEnabledOn<fd::CharacterCapsule>(player, true);
  SetEnabledOn<MobileRotateScreen>(player, true);
  SetEnabledOn<InputController>(player, true);
  if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->WasGot(false);
  if (pc) pc->SetEnabled(true);
  if (InteractiveScript* i = interactiveScript.Get()) i->SetEnabled(true);

  if (!wife) return;
  if (!spawnerWifePoints.empty()) {
    // pick indexes the list directly, so the upper bound has to be exclusive: three points allow
    // 0, 1 and 2.
    const int pick = fd::Random::Range(0, static_cast<int>(spawnerWifePoints.size()));
    if (fd::SceneObject* spawn = spawnerWifePoints[static_cast<std::size_t>(pick)].Get())
      wifeObj->SetPosition(spawn->position());
  }
  wifeObj->SetActive(true);
  wife->wasGot = false;
  wife->canCheckPlayer = true;
  wife->state = State::Wallk;
  if (fd::NavAgent* a = wife->agent.Get()) a->SetEnabled(true);
  wife->SetTarget(WayPoints::instance ? WayPoints::instance->RandomWayPoint() : nullptr);
  if (LooktToPlayer* l = LooktToPlayer::instance.Get()) l->CanLook(false);
}

// Stops the Wife part by part and leaves her object active, unlike the garage ending, which
// deactivates it. The end canvas appears after 1.3 s and no scene change follows.
fd::Sequence GameController::EscapeDoorSequence() {
  if (WifeIA* wife = WifeIA::instance.Get()) {
    wife->state = State::Iddle;
    wife->SetEnabled(false);
    if (fd::NavAgent* a = wife->agent.Get()) a->SetEnabled(false);
    SetEnabledOn<ViewWife>(&wife->gameObject(), false);
  }
  // The faster fade stays: nothing sets the speed back.
  if (fd::AnimationController* a = animFadeScreen.Get()) a->speed = kDoorFadeSpeed;
  Fade(fd::names::anim::kFadeInOut);
  co_await fd::Wait{1.3f};
  SetActive(canvasEndGameobj, true);
  SetActive(escapedMessageObj, true);
  FreePointerForEndCanvas(interactiveScript);
  StopChaseMusic();
}

fd::Sequence GameController::EscapeGarageSequence() {
  if (WifeIA* wife = WifeIA::instance.Get()) wife->gameObject().SetActive(false);
  StopChaseMusic();
  Fade(fd::names::anim::kFadeInOut);
  co_await fd::Wait{1.0f};
  // The swap from player to garage camera waits out the first second of the fade; the end canvas
  // follows at 1 + 7 = 8 s.
  SetActive(macaquinho, false);
  if (fd::TimelinePlayer* t = directiorGarage.Get()) t->Play();
  SetActive(playerObj, false);
  SetActive(cameraObjGarage, true);
  co_await fd::Wait{7.0f};
  SetActive(canvasEndGameobj, true);
  SetActive(escapedMessageObj, true);
  FreePointerForEndCanvas(interactiveScript);
}
