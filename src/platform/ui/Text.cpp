#include "platform/ui/Text.h"

#include <cmath>

#include "platform/ui/UiPainter.h"

namespace fd {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Inherit<Graphic>();
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("wrap", &Text::wrap);
  t.Field("bold", &Text::bold);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Op("SetText", &Text::SetText);
}

void Text::Paint(UiPainter& painter, const UiRect& rect, Rgba c) {
  if (text.empty()) return;
  Font* font = Font::Default(bold);
  if (!font) return;
  // Lay out at the size the text has on screen; past the atlas's largest size, bake at that
  // and scale the quads up.
  float ppu = 1.0f;
  Vec2 a, b;
  if (painter.ToScreen({0, 0}, a) && painter.ToScreen({1, 0}, b)) ppu = std::hypot(b.x - a.x, b.y - a.y);
  if (!(ppu > 1e-4f)) return;
  float wanted = fontSize * ppu;
  int px = Font::ClampPixelSize(wanted);
  float k = wanted > 0 ? wanted / static_cast<float>(px) : 1.0f;  // screen pixels per layout pixel
  Key key{text, px, std::round(rect.width() * ppu / k), std::round(rect.height() * ppu / k), lineSpacing * ppu / k,
          alignment, wrap, bold, font->generation()};
  if (!(key == key_)) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      TextSettings st;
      st.pixelSize = px;
      st.width = key.width;
      st.height = key.height;
      st.alignment = alignment;
      st.wrap = wrap;
      st.lineSpacing = key.lineSpacing;
      LayoutText(*font, text, st, layout_);
      ++layoutCount_;
      // The atlas may have started over while this layout baked glyphs: then lay out again.
      if (font->generation() == key.generation) break;
      key.generation = font->generation();
    }
    key_ = std::move(key);
  }
  layoutScale_ = k / ppu;
  float s = layoutScale_;
  // On screen, move the whole label to whole pixels so linear filtering keeps glyphs sharp.
  Vec2 snap;
  Vec2 origin;
  if (!painter.inWorld() && painter.ToScreen({rect.xMin, rect.yMax}, origin))
    snap = {(std::round(origin.x) - origin.x) / ppu, -(std::round(origin.y) - origin.y) / ppu};
  for (const LaidGlyph& g : layout_.glyphs) {
    Vec2 lo{rect.xMin + g.x0 * s + snap.x, rect.yMax - g.y1 * s + snap.y};
    Vec2 hi{rect.xMin + g.x1 * s + snap.x, rect.yMax - g.y0 * s + snap.y};
    painter.Quad(lo, hi, {g.u0, g.v0}, {g.u1, g.v1}, c, g.page);
  }
}

}  // namespace fd
