#pragma once
// Lays a UTF-8 string out in a rectangle: word wrap, explicit line breaks, horizontal and
// vertical alignment. Output is glyph quads in pixels from the rectangle's top-left, y down.
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"

namespace fd {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextSettings {
  int pixelSize = 36;
  float width = 0, height = 0;  ///< the rectangle, pixels
  TextAlignment alignment = TextAlignment::TopLeft;
  bool wrap = true;
  float lineSpacing = 0;  ///< extra pixels between lines
};

struct LaidGlyph {
  float x0, y0, x1, y1;  ///< pixels from the rectangle's top-left, y down
  float u0, v0, u1, v1;
  const Image2D* page;
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;
  int lines = 0;
  float contentWidth = 0, contentHeight = 0;
};

/// Decodes UTF-8; malformed bytes read as U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<int>& out);
/// Lays text out with font; glyphs are baked as needed.
void LayoutText(Font& font, std::string_view text, const TextSettings& settings, TextLayoutResult& out);

}  // namespace fd
