/*
 * Maps element geometry to screen pixels and appends it to a draw list as indexed triangles. A
 * frame starts with Begin; each element then sets its placement with one of the two Place calls,
 * which holds for the drawing calls until the next one. Quad goes through Polygon, which projects
 * the points, picks a batch through BatchFor and writes vertices and indices.
 */
#include "platform/ui/UiPainter.h"

#include "platform/core/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Picture.h"

namespace fd {

void UiPainter::Begin(const Font* whiteSource) {
  list_.Clear();
  white_ = whiteSource;
}

void UiPainter::PlaceOnScreen(Vec2 pivotInCanvas, float scale, float screenHeight) {
  world_ = false;
  pivot_ = pivotInCanvas;
  scale_ = scale;
  screenHeight_ = screenHeight;
}

void UiPainter::PlaceInWorld(const Mat4& localToWorld) {
  world_ = true;
  world_matrix_ = localToWorld;
}

bool UiPainter::ToScreen(Vec2 local, Vec2& out) const {
  if (!world_) {
    // Local y runs up and screen y down: pivot (100, 50), local (10, 20), scale 2 and height 720
    // give (220, 580).
    out = {(pivot_.x + local.x) * scale_, screenHeight_ - (pivot_.y + local.y) * scale_};
    return true;
  }
  Vec3 s = Screen::WorldToScreenPoint(world_matrix_.TransformPoint({local.x, local.y, 0.0f}));
  // The output is written even when the point is behind the camera, so the return value decides
  // whether it means anything.
  out = {s.x, s.y};
  return s.z > 0.0f;
}

Batch2D& UiPainter::BatchFor(const Image2D* image, Vec2& whiteUv, bool& plain) {
  plain = image == nullptr;
  if (plain) {
    // Plain colour samples a white block: the text atlas's when text was drawn last, else the
    // built-in pictures', so rectangles, built-in pictures and labels share few batches.
    const Image2D* last = list_.batches.empty() ? nullptr : list_.batches.back().image;
    if (last && white_ && white_->IsPage(last)) {
      image = last;
      whiteUv = Font::WhiteUV();
    } else {
      image = BuiltInPictureAtlas();
      whiteUv = BuiltInWhiteUV();
    }
  }
  // Only the last batch can be extended; adding to an earlier one would draw this shape beneath
  // what came in between.
  if (list_.batches.empty() || list_.batches.back().image != image) {
    Batch2D b;
    b.image = image;
    b.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
    list_.batches.push_back(b);
  }
  return list_.batches.back();
}

void UiPainter::Polygon(const Vec2* local, const Vec2* uv, int count, Rgba color, const Image2D* image) {
  if (count < 3 || color.a <= 0.0f) return;
  Vec2 screen[16];
  if (count > 16) count = 16;
  // All points are projected before the list is touched, so a polygon with a point behind the
  // camera is dropped whole and leaves no stray vertices or empty batch.
  for (int i = 0; i < count; ++i)
    if (!ToScreen(local[i], screen[i])) return;
  Vec2 whiteUv;
  bool plain = false;
  Batch2D& batch = BatchFor(image, whiteUv, plain);
  bool useWhite = plain;
  auto base = static_cast<std::uint32_t>(list_.vertices.size());
  std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  for (int i = 0; i < count; ++i) {
    Vec2 t = useWhite ? whiteUv : (uv ? uv[i] : Vec2{});
    list_.vertices.push_back({screen[i].x, screen[i].y, t.x, t.y, r, g, b, a});
  }
  // The fan shares point 0: four points give (0, 1, 2) and (0, 2, 3), six indices, which is the
  // (count - 2) * 3 added to the batch below.
  for (int i = 1; i + 1 < count; ++i) {
    list_.indices.push_back(base);
    list_.indices.push_back(base + static_cast<std::uint32_t>(i));
    list_.indices.push_back(base + static_cast<std::uint32_t>(i + 1));
  }
  batch.indexCount += static_cast<std::uint32_t>((count - 2) * 3);
}

void UiPainter::Quad(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Rgba color, const Image2D* image) {
  // Local y is up while picture rows run top to bottom, so the top edge takes uvLo.y.
  Vec2 p[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  Vec2 t[4] = {{uvLo.x, uvHi.y}, {uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}};
  Polygon(p, t, 4, color, image);
}

}  // namespace fd
