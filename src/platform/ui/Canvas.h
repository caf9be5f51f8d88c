#pragma once
// Canvas: the root of a tree of UI elements. A screen-space canvas covers the screen and is
// scaled from a reference resolution; a world-space canvas is a flat panel placed by its
// object's transform (one canvas unit is one local unit of that object).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/ui/UiEnumCodec.h"

namespace fd {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };
enum class CanvasScaleMode {
  ConstantPixelSize,     ///< one canvas unit is scaleFactor pixels
  ScaleWithScreenSize,   ///< referenceResolution fills the screen, weighted by matchWidthOrHeight
  ConstantPhysicalSize,  ///< one canvas unit is scaleFactor density-independent pixels (1/160 inch)
};

inline constexpr std::pair<CanvasRenderMode, const char*> kCanvasRenderModeNames[] = {
    {CanvasRenderMode::ScreenSpace, "ScreenSpace"}, {CanvasRenderMode::WorldSpace, "WorldSpace"}};
inline constexpr std::pair<CanvasScaleMode, const char*> kCanvasScaleModeNames[] = {
    {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
    {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
    {CanvasScaleMode::ConstantPhysicalSize, "ConstantPhysicalSize"}};
template <>
struct Codec<CanvasRenderMode> : EnumCodec<CanvasRenderMode, kCanvasRenderModeNames> {};
template <>
struct Codec<CanvasScaleMode> : EnumCodec<CanvasScaleMode, kCanvasScaleModeNames> {};

class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  /// Canvases draw in ascending sort order (world-space ones first); equal orders by creation.
  int sortOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920.0f, 1080.0f};
  /// 0: match the width, 1: match the height, between: a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f;

  static void Describe(TypeBuilder<Canvas>& t);

  /// Screen pixels per canvas unit of a screen-space canvas on a screen of this size.
  float ScaleFor(int width, int height, float dpi) const;
  /// Order of creation, for a stable draw order among equal sort orders.
  std::uint64_t serial() const { return serial_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t serial_ = 0;
};

/// CanvasGroup: fades and locks a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;           ///< multiplies the alpha of everything below
  bool interactable = true;     ///< false: buttons, sliders and toggles below ignore pointers
  bool blocksRaycasts = true;   ///< false: pointers pass through everything below
  bool ignoreParentGroups = false;

  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
};

}  // namespace fd
