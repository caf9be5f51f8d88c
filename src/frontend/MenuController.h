#pragma once
// MenuController: the title screen, the fade to the main menu, the two stored switches
// (item highlight and dark mode) and the play button, which fades out and loads the house in
// the background. Every visit starts again at the title with highlight on and dark mode off.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {
class Button;
class Text;
class AnimationController;
class CanvasGroup;
}  // namespace fd

class MenuController : public fd::Component {
 public:
  fd::Handle<fd::SceneObject> mainContainer;
  fd::Handle<fd::SceneObject> iniciateObject;
  fd::Handle<fd::Button> btnGameplay;
  fd::Handle<fd::Text> textMeshProLogo;
  fd::Handle<fd::AnimationController> animFades;
  fd::Handle<fd::CanvasGroup> canvasGroup;
  fd::Handle<fd::SceneObject> panelFadeStart;
  bool CanUseStartButton = false;
  bool CanInteractStartShowMenu = false;

  void Start() override;
  /// The tap on the title screen.
  void StartShowMenuGame();
  /// The play button.
  void ComecaJogo();
  /// The item-highlight toggle: stores "HighLight".
  void SetHighLightObjects(bool _value);
  /// The dark-mode toggle: stores "DarkMode".
  void DarkMode(bool _value);

  static void Describe(fd::TypeBuilder<MenuController>& t);

 private:
  fd::Sequence EnablePlay();
  fd::Sequence LoadHouse();
};
