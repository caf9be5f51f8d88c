/*
 * Turns lines of text into one batch of quads. It measures the widest line, lays a dark box of
 * that size, then adds a quad for each glyph that has a page, all sharing one vertex and index
 * list. The list is cleared first, so without a font or lines it stays empty.
 */
#include "app/StatsOverlay.h"

#include <algorithm>

#include "platform/ui/Font.h"

namespace fd::app {
namespace {

void Quad(DrawList2D& out, float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, std::uint8_t shade,
          std::uint8_t alpha) {
  auto base = static_cast<std::uint32_t>(out.vertices.size());
  out.vertices.push_back({x0, y0, uv0.x, uv0.y, shade, shade, shade, alpha});
  out.vertices.push_back({x1, y0, uv1.x, uv0.y, shade, shade, shade, alpha});
  out.vertices.push_back({x1, y1, uv1.x, uv1.y, shade, shade, shade, alpha});
  out.vertices.push_back({x0, y1, uv0.x, uv1.y, shade, shade, shade, alpha});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
}

}  // namespace

void BuildStatsOverlay(const std::vector<std::string>& lines, DrawList2D& out) {
  out.Clear();
  Font* font = Font::Default();
  if (!font || lines.empty()) return;
  constexpr int kSize = 16;
  const float line = font->LineHeight(kSize), ascent = font->Ascent(kSize);
  float width = 0;
  for (const std::string& l : lines) {
    float w = 0;
    // The cast keeps a byte above 127 from turning into a negative character code.
    for (char c : l) w += font->Glyph(static_cast<unsigned char>(c), kSize).advance;
    width = std::max(width, w);
  }
  // Glyphs first, so every page they need exists before the batches point at one.
  const Vec2 white = Font::WhiteUV();
  const Image2D* page = nullptr;
  // The box goes in first so the glyphs draw over it. Text starts at x = 12, so 6 and 18 + width
  // leave 6 units on either side.
  Quad(out, 6, 6, 18 + width, 14 + line * static_cast<float>(lines.size()), white, white, 0, 170);
  float y = 10 + ascent;
  for (const std::string& l : lines) {
    float x = 12;
    for (char c : l) {
      const GlyphInfo& g = font->Glyph(static_cast<unsigned char>(c), kSize);
      if (g.page) {
        // One batch per page; the overlay's short ASCII lines fit on one.
        if (page && g.page != page) break;
        page = g.page;
        Quad(out, x + static_cast<float>(g.x0), y + static_cast<float>(g.y0), x + static_cast<float>(g.x1),
             y + static_cast<float>(g.y1), {g.u0, g.v0}, {g.u1, g.v1}, 235, 255);
      }
      // A glyph without a page draws nothing but still moves the pen.
      x += g.advance;
    }
    y += line;
  }
  // With no glyph drawn, the box still needs a page for its white texel.
  if (!page && !font->pages().empty()) page = font->pages().front().get();
  Batch2D b;
  b.image = page;
  b.indexCount = static_cast<std::uint32_t>(out.indices.size());
  out.batches.push_back(b);
}

}  // namespace fd::app
