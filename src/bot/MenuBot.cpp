/*
 * Works through the menu one key at a time, choosing each from what the scene shows at that
 * moment. Hold presses a key, the next Step releases it, and two more Steps pass idle, so a key
 * pressed on Step 1 is followed by a new choice on Step 5. Nothing is queued: a press that had no
 * effect is simply chosen again.
 */
#include "bot/MenuBot.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace bot {
namespace {

// An inactive object counts as missing, so a hidden menu's controls are not used.
template <class T>
T* Find(fd::Scene& scene, std::string_view name) {
  fd::SceneObject* o = scene.Find(name);
  return o && o->activeInHierarchy() ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void MenuBot::Hold(fd::VirtualDevices& v, fd::Key key) {
  v.PressKey(key);
  held_ = key;
}

void MenuBot::Step(fd::Scene& scene, fd::VirtualDevices& v) {
  if (held_) {
    v.ReleaseKey(*held_);
    held_.reset();
    rest_ = 2;
    return;
  }
  if (rest_ > 0) {
    --rest_;
    return;
  }
  if (started_) {
    doing_ = "waiting for the house";
    return;
  }
  if (fd::SceneObject* title = scene.Find("TitleScreen"); title && title->activeInHierarchy()) {
    // "Tap to start": any key. Once the main menu shows, the title fades out on its own.
    if (!Find<fd::Button>(scene, "PlayButton")) {
      doing_ = "leaving the title";
      Hold(v, fd::Key::Space);
      return;
    }
  }
  auto* play = Find<fd::Button>(scene, "PlayButton");
  auto* ui = scene.System<fd::UiSystem>();
  if (!play || !ui) {
    doing_ = "waiting for the menu";
    return;
  }
  if (!play->interactable) {
    // Locked for 2 s after the title, and again once it has been pressed.
    started_ = pressedPlay_;
    doing_ = started_ ? "waiting for the house" : "waiting for Play to unlock";
    return;
  }
  fd::Selectable* focus = ui->focus().focused();
  const std::string focused = focus ? focus->gameObject().name : std::string();
  if (auto* slider = Find<fd::Slider>(scene, "LevelSlider"); level_ && slider &&
                                                              std::lround(slider->value()) != *level_) {
    doing_ = "setting the level";
    // Tab is repeated, one press per choice, until the slider has the focus; only then do the
    // arrows move it.
    if (focused != "LevelSlider") Hold(v, fd::Key::Tab);
    else Hold(v, std::lround(slider->value()) < *level_ ? fd::Key::RightArrow : fd::Key::LeftArrow);
    return;
  }
  doing_ = "pressing Play";
  if (focused != "PlayButton") {
    Hold(v, fd::Key::Tab);
    return;
  }
  Hold(v, fd::Key::Enter);
  // Lets the next lock of the button be read as the game starting, not as the wait after the
  // title.
  pressedPlay_ = true;
}

}  // namespace bot
