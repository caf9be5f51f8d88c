/*
 * Connects the UI to the engine: one function registers the component types under their names, the
 * other hands the engine a factory that builds a UiSystem for a scene.
 */
#include "platform/ui/UiSetup.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Shortcut.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UiSystem.h"

namespace fd {

// Graphic and Selectable, the bases that Text and Toggle inherit their fields from, get no entry
// of their own here.
void RegisterUiComponents(TypeRegistry& r) {
  r.Register<Canvas>("Canvas");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
  r.Register<Toggle>("Toggle");
  r.Register<ToggleGroup>("ToggleGroup");
  r.Register<EventTrigger>("EventTrigger");
  r.Register<OnScreenStick>("OnScreenStick");
  r.Register<OnScreenButton>("OnScreenButton");
  r.Register<TouchControls>("TouchControls");
  r.Register<Shortcut>("Shortcut");
  r.Register<FocusGroup>("FocusGroup");
}

// The factory captures nothing and works only on the scene it is handed, so each scene gets its
// own system, filed under the UiSystem type.
void InstallUi(Engine& engine) {
  engine.AddSystemFactory([](Scene& s) { s.AddSystem(typeid(UiSystem), std::make_unique<UiSystem>(s)); });
}

}  // namespace fd
