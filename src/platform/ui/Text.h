#pragma once
// Text: a label in DejaVu Sans, laid out in its rectangle. The layout is cached and redone
// only when the string, the size, the rectangle or the atlas changes.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiEnumCodec.h"

namespace fd {

inline constexpr std::pair<TextAlignment, const char*> kTextAlignmentNames[] = {
    {TextAlignment::TopLeft, "TopLeft"}, {TextAlignment::Top, "Top"}, {TextAlignment::TopRight, "TopRight"},
    {TextAlignment::Left, "Left"}, {TextAlignment::Center, "Center"}, {TextAlignment::Right, "Right"},
    {TextAlignment::BottomLeft, "BottomLeft"}, {TextAlignment::Bottom, "Bottom"},
    {TextAlignment::BottomRight, "BottomRight"}};
template <>
struct Codec<TextAlignment> : EnumCodec<TextAlignment, kTextAlignmentNames> {};

class Text : public Graphic {
 public:
  std::string text;
  /// Em size in canvas units.
  float fontSize = 36.0f;
  TextAlignment alignment = TextAlignment::TopLeft;
  bool wrap = true;
  bool bold = false;
  /// Extra space between lines, canvas units.
  float lineSpacing = 0;

  // Labels let pointers through by default, so a button's caption never hides the button.
  Text() { raycastTarget = false; }
  static void Describe(TypeBuilder<Text>& t);

  void SetText(std::string value) { text = std::move(value); }
  /// The layout of the last paint (pixels from the rectangle's top-left).
  const TextLayoutResult& layout() const { return layout_; }
  /// Canvas units per layout pixel at the last paint (past the atlas's largest size the
  /// layout is baked smaller and scaled up).
  float layoutScale() const { return layoutScale_; }
  /// How often the layout was redone; benchmarks and tests read it.
  int layoutCount() const { return layoutCount_; }

  void Paint(UiPainter& painter, const UiRect& rect, Rgba finalColor) override;

 private:
  struct Key {
    std::string text;
    int pixelSize = 0;
    float width = -1, height = -1, lineSpacing = 0;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true, bold = false;
    std::uint32_t generation = 0;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  TextLayoutResult layout_;
  float layoutScale_ = 1.0f;  // canvas units per layout pixel
  int layoutCount_ = 0;
};

}  // namespace fd
