/*
 * Lays out one full-screen advertisement as textured and plain triangles in a draw list, which is
 * cleared first and then filled from back to front. DrawAdCard works out the positions from the
 * screen size and gives them to Painter, which appends vertices and indices and groups neighbours
 * that share an image into one batch. Later shapes cover earlier ones, so the order of calls
 * matters. closeProgress drives the close control: a ring fills, and at 1 a cross and a hint
 * appear.
 */
#include "platform/services/AdCardView.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiPainter.h"

namespace fd {
namespace {

class Painter {
 public:
  explicit Painter(DrawList2D& list) : l_(list) {}

  void Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Rgba top, Rgba bottom, const Image2D* image) {
    // Begin comes before the vertices are added: it returns the index the first of them will have.
    std::uint32_t base = Begin(image, 6);
    l_.vertices.push_back(V(p0.x, p0.y, uv0.x, uv0.y, top));
    l_.vertices.push_back(V(p1.x, p0.y, uv1.x, uv0.y, top));
    l_.vertices.push_back(V(p1.x, p1.y, uv1.x, uv1.y, bottom));
    l_.vertices.push_back(V(p0.x, p1.y, uv0.x, uv1.y, bottom));
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) l_.indices.push_back(base + i);
  }
  void Rect(Vec2 p0, Vec2 p1, Rgba c) { Quad(p0, p1, {0, 0}, {1, 1}, c, c, nullptr); }

  /// A convex polygon in plain colour, fanned from its first point.
  void Fan(const std::vector<Vec2>& p, Rgba c) {
    // Fewer than three points would also make the unsigned size() - 2 wrap round or give an empty
    // batch.
    if (p.size() < 3) return;
    std::uint32_t base = Begin(nullptr, static_cast<std::uint32_t>((p.size() - 2) * 3));
    for (Vec2 q : p) l_.vertices.push_back(V(q.x, q.y, 0, 0, c));
    for (std::uint32_t i = 1; i + 1 < p.size(); ++i) {
      l_.indices.push_back(base);
      l_.indices.push_back(base + i);
      l_.indices.push_back(base + i + 1);
    }
  }

  void Text(Font* font, std::string_view text, Vec2 at, Vec2 size, int pixelSize, TextAlignment align, Rgba c) {
    if (!font) return;
    TextSettings s;
    s.pixelSize = pixelSize;
    s.width = size.x;
    s.height = size.y;
    s.alignment = align;
    TextLayoutResult r;
    LayoutText(*font, text, s, r);
    for (const LaidGlyph& g : r.glyphs)
      Quad({at.x + g.x0, at.y + g.y0}, {at.x + g.x1, at.y + g.y1}, {g.u0, g.v0}, {g.u1, g.v1}, c, c, g.page);
  }

  /// Text with a soft dark shadow under it, so it reads on any picture.
  void ShadowedText(Font* font, std::string_view text, Vec2 at, Vec2 size, int pixelSize, TextAlignment align, Rgba c) {
    float o = std::max(1.0f, static_cast<float>(pixelSize) * 0.05f);
    Text(font, text, {at.x + o, at.y + o}, size, pixelSize, align, {0, 0, 0, 0.8f * c.a});
    Text(font, text, at, size, pixelSize, align, c);
  }

 private:
  static Vertex2D V(float x, float y, float u, float v, Rgba c) { return {x, y, u, v, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

  // Opens a new batch when the image changes, otherwise extends the last one. The count is raised
  // here, so the caller must add exactly indexCount indices. A batch refers to its image by
  // pointer, so the picture has to outlive the list's use.
  std::uint32_t Begin(const Image2D* image, std::uint32_t indexCount) {
    if (l_.batches.empty() || l_.batches.back().image != image)
      l_.batches.push_back({image, static_cast<std::uint32_t>(l_.indices.size()), 0});
    l_.batches.back().indexCount += indexCount;
    return static_cast<std::uint32_t>(l_.vertices.size());
  }

  DrawList2D& l_;
};


// The outer and inner edges are straight chords, so a smooth ring needs many short pieces. The
// corners go round in order, as Fan requires.
std::vector<Vec2> Ring(Vec2 c, float r0, float r1, float from, float to) {
  // One convex piece of a ring, between two angles measured clockwise from the top.
  std::vector<Vec2> q{{c.x + std::sin(from) * r1, c.y - std::cos(from) * r1}, {c.x + std::sin(to) * r1, c.y - std::cos(to) * r1},
                      {c.x + std::sin(to) * r0, c.y - std::cos(to) * r0}, {c.x + std::sin(from) * r0, c.y - std::cos(from) * r0}};
  return q;
}

}  // namespace

void DrawAdCard(const AdCard& card, int width, int height, float closeProgress, DrawList2D& out) {
  out.Clear();
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  Painter p(out);
  p.Rect({0, 0}, {W, H}, {0, 0, 0, 1});

  // The picture covers the screen; the longer side is cropped evenly.
  if (const Image2D* img = card.picture.get(); img && img->width > 0 && img->height > 0) {
    float screen = W / H, pic = static_cast<float>(img->width) / static_cast<float>(img->height);
    Vec2 uv0{0, 0}, uv1{1, 1};
    // A screen wider than the picture loses top and bottom. At 16:9 with a square picture keep is
    // 0.5625, so v runs from 0.219 to 0.781 and nothing is stretched.
    if (screen > pic) {
      float keep = pic / screen;
      uv0.y = (1 - keep) * 0.5f, uv1.y = 1 - uv0.y;
    } else {
      float keep = screen / pic;
      uv0.x = (1 - keep) * 0.5f, uv1.x = 1 - uv0.x;
    }
    p.Quad({0, 0}, {W, H}, uv0, uv1, {1, 1, 1, 1}, {1, 1, 1, 1}, img);
  }
  // Darkens the lower part from clear at 45 percent of the height to nearly black at the bottom,
  // so the text stays readable.
  p.Quad({0, H * 0.45f}, {W, H}, {0, 0}, {1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0.88f}, nullptr);

  Font* bold = Font::Default(true);
  Font* regular = Font::Default(false);
  const float margin = std::round(W * 0.07f);
  const int titlePx = Font::ClampPixelSize(H * 0.14f);
  const int linePx = Font::ClampPixelSize(H * 0.042f);
  const int smallPx = Font::ClampPixelSize(H * 0.028f);
  const Rgba paper{0.94f, 0.91f, 0.86f, 1};

  float titleTop = H * 0.6f;
  // Bottom alignment sets the title down towards the accent bar. The box height of 1.25 title
  // sizes is repeated in barY below, so the two must change together.
  p.ShadowedText(bold, card.title, {margin, titleTop}, {W - 2 * margin, static_cast<float>(titlePx) * 1.25f}, titlePx, TextAlignment::BottomLeft, paper);
  float barY = titleTop + static_cast<float>(titlePx) * 1.25f + H * 0.015f;
  p.Rect({margin, barY}, {margin + W * 0.12f, barY + std::max(2.0f, H * 0.006f)}, card.accent);
  p.ShadowedText(regular, card.line, {margin, barY + H * 0.03f}, {W * 0.62f, H - barY - H * 0.03f - margin * 0.5f}, linePx, TextAlignment::TopLeft,
                 {0.82f, 0.8f, 0.76f, 1});

  // "Ad" badge, top left.
  float pad = std::round(H * 0.03f);
  float badgeH = static_cast<float>(smallPx) * 1.5f, badgeW = badgeH * 1.6f;
  p.Rect({pad, pad}, {pad + badgeW, pad + badgeH}, {0.94f, 0.91f, 0.86f, 0.16f});
  p.Text(regular, "Ad", {pad, pad}, {badgeW, badgeH}, smallPx, TextAlignment::Center, {0.9f, 0.88f, 0.84f, 0.9f});

  // Close control, top right: a ring that fills, then a cross.
  float r = std::max(10.0f, H * 0.032f);
  Vec2 c{W - pad - r, pad + r};
  std::vector<Vec2> disc;
  for (int i = 0; i < 32; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / 32.0f;
    disc.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
  }
  p.Fan(disc, {0, 0, 0, 0.6f});
  for (int i = 0; i < 32; ++i)  // the track the ring fills
    p.Fan(Ring(c, r * 0.86f, r * 0.96f, 2 * kPi * static_cast<float>(i) / 32.0f, 2 * kPi * static_cast<float>(i + 1) / 32.0f), {1, 1, 1, 0.18f});
  float progress = std::clamp(closeProgress, 0.0f, 1.0f);
  // Rounding up draws the piece in progress: 0.51 * 32 = 16.32 gives 17 pieces, and a1 stops the
  // last one at the true angle. At 0 nothing is drawn.
  int steps = static_cast<int>(std::ceil(progress * 32));
  for (int i = 0; i < steps; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / 32.0f, a1 = std::min(2 * kPi * progress, 2 * kPi * static_cast<float>(i + 1) / 32.0f);
    p.Fan(Ring(c, r * 0.82f, r, a0, a1), progress >= 1 ? Rgba{0.9f, 0.88f, 0.84f, 0.9f} : card.accent);
  }
  if (progress >= 1) {
    float arm = r * 0.42f, t = std::max(1.0f, r * 0.09f);
    for (float a : {kPi * 0.25f, -kPi * 0.25f}) {
      // d runs along the arm and n across it, so each bar is 2 * arm long and 2 * t thick.
      Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
      p.Fan({{c.x - d.x * arm + n.x * t, c.y - d.y * arm + n.y * t},
             {c.x + d.x * arm + n.x * t, c.y + d.y * arm + n.y * t},
             {c.x + d.x * arm - n.x * t, c.y + d.y * arm - n.y * t},
             {c.x - d.x * arm - n.x * t, c.y - d.y * arm - n.y * t}},
            paper);
    }
    // The hint's box ends half a pad left of the ring and is as tall as the ring, so right-aligned
    // text sits beside the control.
    float hintW = W * 0.4f;
    p.ShadowedText(regular, "Click, tap or Esc to close", {c.x - r - hintW - pad * 0.5f, c.y - r}, {hintW, 2 * r}, smallPx, TextAlignment::Right,
                   {0.85f, 0.83f, 0.8f, 0.85f});
  }
}

}  // namespace fd
