#pragma once
// UiSystem: the scene's user interface. In LateFrame it first hands pointer input (mouse and
// fingers from InputDevices) to the elements as the last frame laid them out, so a press lands
// on what was on screen; then it lays every canvas out and builds the frame's DrawList2D.
// Nothing here needs GL: headless runs and tests get the same layout, events and geometry.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Focus.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPainter.h"

namespace fd {

class UiSystem : public Overlay2D {
 public:
  /// Draws above other overlays that keep the default order.
  static constexpr int kOrder = 100;

  explicit UiSystem(Scene& scene);

  const DrawList2D* drawList() const override { return &list_; }
  int order() const override { return kOrder; }
  void LateFrame() override;

  /// Pointer input only (LateFrame runs it before Build).
  void HandleInput();
  /// Layout and drawing only.
  void Build();

  /// The element a pointer at a screen point would reach (the nearest one that handles
  /// pointers), or null when nothing does or a plain graphic blocks it.
  SceneObject* Raycast(Vec2 screen) const;
  /// The smallest touch target, in pixels: 48 density-independent pixels (1/160 inch each).
  static float MinTargetPixels();

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  /// Keyboard and pad focus over the controls of the topmost FocusGroup.
  FocusNavigator& focus() { return focus_; }
  const FocusNavigator& focus() const { return focus_; }
  /// Colour of the frame drawn around the focused control.
  static constexpr Rgba kFocusMarkColor{0.98f, 0.78f, 0.42f, 1.0f};

  struct Stats {
    int canvases = 0, elements = 0, graphics = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Hit {
    Handle<SceneObject> object;
    Handle<SceneObject> handler;  // empty: the graphic blocks pointers without handling them
    Handle<Canvas> canvas;
    std::array<Vec2, 4> corners;
  };
  struct Pointer {
    std::int64_t id;
    bool touch;
    Handle<SceneObject> target;
    Vec2 press, last;
    bool seen;
  };
  struct Context {
    bool world = false;
    float scale = 1, screenHeight = 0;
    Vec2 pivot;  // screen-space: this element's pivot, canvas units from the bottom-left
    float alpha = 1;
    bool interactable = true, blocks = true;
    SceneObject* handler = nullptr;
    Canvas* canvas = nullptr;
    FocusGroup* focusGroup = nullptr;
  };

  void LayoutCanvas(Canvas& canvas);
  void Visit(SceneObject& o, const Context& parent, const UiRect& parentRect, const UiRect* rootRect);
  void Sample(std::int64_t id, bool touch, Vec2 position, bool down, bool began);
  void Release(Pointer& p, Vec2 position);
  void DrawFocusMark();
  template <class Fn>
  void Dispatch(SceneObject* target, Fn&& fn);

  Scene& scene_;
  DrawList2D list_;
  UiPainter painter_;
  std::vector<Handle<Canvas>> canvases_;
  std::vector<Canvas*> roots_;
  std::vector<Hit> hits_, nextHits_;
  std::vector<Pointer> pointers_;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  Stats stats_;
  FocusNavigator focus_;
};

}  // namespace fd
