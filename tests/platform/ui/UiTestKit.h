#pragma once
// A headless world with input devices and the UI, plus shorthands for building canvases in
// code and for driving the virtual mouse and fingers.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace fd::test {

inline void InstallUiWorld(Engine& e) {
  e.AddModule(std::make_unique<InputDevices>(false));
  InstallUi(e);
  RegisterUiComponents(Types());
}

class UiWorld {
 public:
  explicit UiWorld(int width = 1280, int height = 720, float dpi = 96.0f) : world(InstallUiWorld) {
    Screen::Set(width, height, dpi);
  }
  ~UiWorld() { Screen::Set(1280, 720, 96.0f); }

  TestWorld world;

  VirtualDevices& devices() { return InputDevices::Get()->virtualDevices(); }
  UiSystem& ui() { return *world.scene().System<UiSystem>(); }
  void Step(int n = 1) { world.Step(n); }

  /// A screen-space canvas at one pixel per unit, so element positions read as pixels.
  static SceneObject* PixelCanvas(Scene& s, const std::string& name = "Canvas") {
    SceneObject* o = s.CreateObject(name);
    auto* c = o->AddComponent<Canvas>();
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    o->AddComponent<RectTransform>();
    return o;
  }

  /// An element whose rectangle is given in screen pixels (x, y of its top-left, y down) on
  /// a pixel canvas of screen height h.
  static SceneObject* Element(Scene& s, SceneObject* parent, float x, float y, float w, float h,
                              const std::string& name = "Element") {
    SceneObject* o = s.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};  // top-left of the parent
    rt->pivot = {0, 1};
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return o;
  }

  static Image* Fill(SceneObject* o, Rgba color) {
    auto* img = o->AddComponent<Image>();
    img->color = color;
    return img;
  }

  // ---- Pointers: each call is followed by one frame ------------------------------------
  void MouseDown(Vec2 p) {
    devices().SetMousePosition(p);
    devices().PressMouseButton(MouseButton::Left);
    Step();
  }
  void MouseMove(Vec2 p) {
    devices().SetMousePosition(p);
    Step();
  }
  void MouseUp(Vec2 p) {
    devices().SetMousePosition(p);
    devices().ReleaseMouseButton(MouseButton::Left);
    Step();
  }
  void Click(Vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
  void FingerDown(std::int64_t id, Vec2 p) {
    devices().TouchDown(id, p);
    Step();
  }
  void FingerMove(std::int64_t id, Vec2 p) {
    devices().TouchMove(id, p);
    Step();
  }
  void FingerUp(std::int64_t id) {
    devices().TouchUp(id);
    Step();
  }
  void Tap(std::int64_t id, Vec2 p) {
    FingerDown(id, p);
    FingerUp(id);
  }
};

}  // namespace fd::test
