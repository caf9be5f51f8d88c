#pragma once
// PauseScript: the pause screen. Pausing stops the game clock, swaps the pause canvas for the
// controls canvas and tells every onPause listener first. The screen sets the on-screen
// buttons' opacity and the look sensitivity; neither is stored. Escape (when not hiding), P
// and the pad's Start open it; losing the window's focus does too, unless the options file
// turns that off (PauseOnFocusLoss).
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {
class Slider;
class Text;
class CanvasGroup;
}  // namespace fd
class PlayerController;

class PauseScript : public fd::Component {
 public:
  /// The class-wide pause event's listener type: true when play pauses, false on resume.
  using OnPause = std::function<void(bool _pause)>;

  fd::Handle<fd::SceneObject> canvasPause;
  fd::Handle<fd::SceneObject> objectCanvasAllControlles;
  fd::Handle<PlayerController> playerController;
  fd::Handle<fd::Slider> sliderOpacity;
  fd::Handle<fd::Text> tmp_ValueOpacity;
  fd::Handle<fd::CanvasGroup> canvasGroupBtns;
  fd::Handle<fd::Slider> sliderSensitivity;
  fd::Handle<fd::Text> tmp_ValueSensitivity;

  /// Adds a listener that lives as long as owner: it is dropped when owner is destroyed.
  static void AddOnPause(fd::Component& owner, OnPause listener);
  static void RemoveOnPause(const fd::Component& owner);
  /// Calls the live listeners in the order they were added.
  static void RaiseOnPause(bool _pause);
  static std::size_t onPauseCount();

  void Start() override;
  void Update() override;

  void PauseGame();
  void Unpause();
  void ChangeOpacity(float value);
  void ChangeSensitivity();
  /// True between PauseGame and Unpause.
  bool isPaused() const { return paused_; }

  static void Describe(fd::TypeBuilder<PauseScript>& t);

 private:
  struct Listener {
    fd::Handle<fd::Component> owner;
    OnPause fn;
  };
  static std::vector<Listener>& Listeners();
  bool paused_ = false;
  bool hadFocus_ = true;
  bool hidLastFrame_ = false;
};
