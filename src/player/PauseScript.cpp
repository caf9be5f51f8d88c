/*
 * Freezes and resumes the game through the clock's timeScale. Update turns a lost window focus or
 * a pause key into PauseGame or Unpause, which tell the listeners, swap the pause canvas with the
 * controls and set the clock. The listeners live in one static list shared by all instances, each
 * tied to an owner component and dropped once that owner is gone. Start fills the two sliders from
 * the current opacity and sensitivity; ChangeOpacity and ChangeSensitivity carry new values back.
 */
#include "player/PauseScript.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Screen.h"
#include "platform/core/SceneObject.h"
#include "platform/core/GameOptions.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/MobileControls.h"
#include "player/OptionsScreen.h"
#include "player/PlayerController.h"
#include "player/PlayerOptions.h"

void PauseScript::Describe(fd::TypeBuilder<PauseScript>& t) {
  t.Field("canvasPause", &PauseScript::canvasPause);
  t.Field("objectCanvasAllControlles", &PauseScript::objectCanvasAllControlles);
  t.Field("playerController", &PauseScript::playerController);
  t.Field("sliderOpacity", &PauseScript::sliderOpacity);
  t.Field("tmp_ValueOpacity", &PauseScript::tmp_ValueOpacity);
  t.Field("canvasGroupBtns", &PauseScript::canvasGroupBtns);
  t.Field("sliderSensitivity", &PauseScript::sliderSensitivity);
  t.Field("tmp_ValueSensitivity", &PauseScript::tmp_ValueSensitivity);
  t.Op("PauseGame", &PauseScript::PauseGame);
  t.Op("Unpause", &PauseScript::Unpause);
  t.Op("ChangeOpacity", &PauseScript::ChangeOpacity);
  t.Op("ChangeSensitivity", &PauseScript::ChangeSensitivity);
}

// Created on first use, so a component can register before a PauseScript has started.
std::vector<PauseScript::Listener>& PauseScript::Listeners() {
  static std::vector<Listener> list;
  return list;
}

void PauseScript::AddOnPause(fd::Component& owner, OnPause listener) {
  Listeners().push_back({fd::Handle<fd::Component>(&owner), std::move(listener)});
}

// Removes all listeners of this owner and, in the same pass, those whose owner no longer exists.
void PauseScript::RemoveOnPause(const fd::Component& owner) {
  auto& l = Listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Listener& x) { return !x.owner || x.owner.Get() == &owner; }),
          l.end());
}

std::size_t PauseScript::onPauseCount() {
  auto& l = Listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [](const Listener& x) { return !x.owner; }), l.end());
  return l.size();
}

void PauseScript::RaiseOnPause(bool _pause) {
  // A copy: a listener may add or remove listeners; a destroyed owner's listener is dropped.
  std::vector<Listener> now = Listeners();
  // A listener removed during the round is still called this once, as long as its owner lives.
  for (const Listener& x : now)
    if (x.owner && !x.owner->IsBeingDestroyed()) x.fn(_pause);
  // Called for its clearing of dead entries; the count is not used.
  onPauseCount();
}

void PauseScript::Start() {
  fd::Slider* opacity = sliderOpacity.Get();
  fd::CanvasGroup* group = canvasGroupBtns.Get();
  float alpha = group ? group->alpha : 1.0f;
  if (opacity) {
    opacity->SetValue(alpha);
    opacity->SetMinValue(0.2f);
  }
  // Reads the group again instead of the earlier copy, so a change made while the slider was set
  // up shows.
  if (fd::Text* t = tmp_ValueOpacity.Get()) t->SetText(fd::format::General(group ? group->alpha : alpha));
  fd::Slider* sens = sliderSensitivity.Get();
  if (PlayerController* p = playerController.Get(); p && sens) sens->SetValue(p->cameraSettings.Sensitivity);
  if (fd::Text* t = tmp_ValueSensitivity.Get(); t && sens) t->SetText(fd::format::N(sens->value(), 1));
  // The clock is global: a scene left while paused would otherwise start frozen.
  fd::GameClock().timeScale = 1.0f;
  hadFocus_ = fd::Screen::hasFocus();
}

void PauseScript::Update() {
  bool focus = fd::Screen::hasFocus();
  // True only in the frame the focus goes, so a game resumed in the background is not paused
  // again; regaining focus does not resume it.
  bool lostFocus = hadFocus_ && !focus;
  hadFocus_ = focus;
  if (lostFocus && !paused_ && fd::GameOptions::Get().Flag(opt::kPauseOnFocusLoss)) {
    PauseGame();
    return;
  }
  fd::InputDevices* in = fd::InputDevices::Get();
  if (!in) {
    hidLastFrame_ = PlayerController::isHidding;
    return;
  }
  // A key pressed for a new binding is not a pause.
  if (OptionsScreen::KeyAwaited()) return;
  const auto& k = in->keyboard();
  // P and the pad's Start unless the player moved them (options: key_pause, pad_pause).
  bool toggle = BoundPressedThisFrame("key_pause", *in) || BoundPressedThisFrame("pad_pause", *in);
  // Escape leaves a hiding place instead; on the pause screen it is the screen's own cancel.
  // The hiding place may have handled this same Escape earlier in the frame, so a player who
  // hid last frame is leaving, not pausing.
  bool escape = k.WasPressedThisFrame(fd::Key::Escape) && !PlayerController::isHidding && !hidLastFrame_;
  hidLastFrame_ = PlayerController::isHidding;
  // The else matters: PauseGame sets paused_, and a separate test would let the same key press
  // resume at once.
  if (!paused_ && (toggle || escape)) PauseGame();
  else if (paused_ && toggle) Unpause();
}

// Listeners hear of the pause first, while the clock still runs and paused_ is still false.
void PauseScript::PauseGame() {
  RaiseOnPause(true);
  if (fd::SceneObject* c = canvasPause.Get()) c->SetActive(true);
  if (fd::SceneObject* c = objectCanvasAllControlles.Get()) c->SetActive(false);
  if (MobileControls* m = MobileControls::instance.Get()) m->ResetAnalogic();
  fd::GameClock().timeScale = 0.0f;
  paused_ = true;
}

void PauseScript::Unpause() {
  // Must come before the canvas is hidden: an open OptionsScreen closes on this call and shows its
  // returnTo panel, and if that is the pause canvas, the next line hides it again.
  RaiseOnPause(false);
  if (fd::SceneObject* c = canvasPause.Get()) c->SetActive(false);
  if (fd::SceneObject* c = objectCanvasAllControlles.Get()) c->SetActive(true);
  fd::GameClock().timeScale = 1.0f;
  paused_ = false;
}

void PauseScript::ChangeOpacity(float value) {
  if (fd::CanvasGroup* g = canvasGroupBtns.Get()) g->alpha = value;
  if (fd::Text* t = tmp_ValueOpacity.Get()) t->SetText(fd::format::N(value, 1));
}

// Takes the value from the slider itself, unlike ChangeOpacity, so without a slider nothing
// changes.
void PauseScript::ChangeSensitivity() {
  fd::Slider* s = sliderSensitivity.Get();
  if (!s) return;
  if (PlayerController* p = playerController.Get()) p->cameraSettings.Sensitivity = s->value();
  if (fd::Text* t = tmp_ValueSensitivity.Get()) t->SetText(fd::format::N(s->value(), 1));
}
