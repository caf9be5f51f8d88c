#pragma once
// Wiring of the UI folder: its component types, and the UiSystem every scene gets.
namespace fd {

class Engine;
class TypeRegistry;

/// Registers Canvas, CanvasGroup, RectTransform, Image, Text, Button, Slider, Toggle,
/// ToggleGroup, EventTrigger, OnScreenStick and OnScreenButton.
void RegisterUiComponents(TypeRegistry& registry);
/// Adds a UiSystem to every new scene.
void InstallUi(Engine& engine);

}  // namespace fd
