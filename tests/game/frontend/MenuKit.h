#pragma once
// Driving the real menu and house as a player does: by the mouse on what is on screen, by
// keys and by the pad, all through the virtual devices.
#include <chrono>
#include <string>

#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/GameWorld.h"

namespace fd::test {

inline VirtualDevices& Devices() { return InputDevices::Get()->virtualDevices(); }

/// Clicks the middle of the named element as the last frame laid it out.
inline bool ClickOn(TestWorld& world, std::string_view name) {
  SceneObject* o = world.scene().Find(name);
  if (!o || !o->GetComponent<RectTransform>()) return false;
  const auto& c = o->GetComponent<RectTransform>()->screenCorners();
  Vec2 mid = (c[0] + c[2]) * 0.5f;
  Devices().SetMousePosition(mid);
  world.Step();
  Devices().PressMouseButton(MouseButton::Left);
  world.Step();
  Devices().ReleaseMouseButton(MouseButton::Left);
  world.Step();
  return true;
}

inline void TapKey(TestWorld& world, Key k) {
  Devices().PressKey(k);
  world.Step();
  Devices().ReleaseKey(k);
  world.Step();
}

inline void TapPad(TestWorld& world, GamepadButton b) {
  Devices().PressButton(b);
  world.Step();
  Devices().ReleaseButton(b);
  world.Step();
}

/// Steps until the house is the active scene: the play button's fade takes a second, and the
/// background load as long as the worker needs to read the file.
inline bool WaitForHouse(TestWorld& world) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (world.engine().activeSceneIndex() != names::scene::kHouse && std::chrono::steady_clock::now() < until) {
    world.Step();
    if (!world.engine().IsLoading() && !world.engine().lastLoadError().empty()) return false;
  }
  return world.engine().activeSceneIndex() == names::scene::kHouse;
}

inline bool LoadMenu(TestWorld& world) {
  Screen::Set(1280, 720);
  std::string error;
  if (!world.engine().LoadSceneNow(names::scene::kMenu, &error)) return false;
  world.Step(2);
  return true;
}

}  // namespace fd::test
