/*
 * Draws a picture whole, as a strip cut from one side, or as a pie-shaped sector. Paint first
 * settles the rectangle, then picks the shape from the fill settings. Partial shapes take their
 * texture coordinates from the uncut rectangle through UvOf, so filling reveals the picture
 * instead of squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiPainter.h"

namespace fd {

void Image::Describe(TypeBuilder<Image>& t) {
  t.Inherit<Graphic>();
  t.Field("picture", &Image::picture);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

namespace {

// Texture coordinates of a point of rect r inside the picture's part of its image: u left to
// right, v top to bottom.
Vec2 UvOf(const UiRect& r, Vec2 p, const PictureView& pic) {
  // A zero side is replaced by 1 to avoid dividing by zero.
  float w = r.width() != 0 ? r.width() : 1.0f, h = r.height() != 0 ? r.height() : 1.0f;
  // Local y points up while v runs down, so v is flipped: the top edge gives 0 and the bottom edge
  // 1.
  float u = (p.x - r.xMin) / w, v = 1.0f - (p.y - r.yMin) / h;
  return {pic.uv0.x + (pic.uv1.x - pic.uv0.x) * u, pic.uv0.y + (pic.uv1.y - pic.uv0.y) * v};
}

void PaintRadial(UiPainter& painter, const UiRect& r, float amount, int origin, bool clockwise, Rgba c,
                 const PictureView& pic) {
  // Builds a polygon from the centre, the boundary point at the start angle, the corners the sweep
  // passes, and the boundary point at its end. A square half filled clockwise from the top uses
  // angles 0, 45, 135 and 180 degrees, so five points with the centre.
  Vec2 centre = r.center();
  float hw = r.width() * 0.5f, hh = r.height() * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  // The start direction, then a sweep of amount * 360 degrees; y is up in local space.
  static const Vec2 kStarts[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3.
  Vec2 start = kStarts[((origin % 4) + 4) % 4];
  float sign = clockwise ? -1.0f : 1.0f;  // clockwise turns negatively with y up
  auto direction = [&](float a) {
    float s = std::sin(sign * a), co = std::cos(sign * a);
    return Vec2{start.x * co - start.y * s, start.x * s + start.y * co};
  };
  // Follows a direction from the centre to whichever edge it meets first. With half sizes 50 and
  // 20 and direction (0.6, 0.8), t is min(83.3, 25) = 25, which lands on the top edge 15 right of
  // centre. The huge value stands for an edge the ray never meets.
  auto boundary = [&](Vec2 d) {
    float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
    float t = std::min(tx, ty);
    return Vec2{centre.x + d.x * t, centre.y + d.y * t};
  };
  auto angleOf = [&](Vec2 p) {
    // The sweep angle (0 .. 2pi) at which direction() points at p.
    Vec2 d{p.x - centre.x, p.y - centre.y};
    // Cross and dot products with the start direction give a signed angle; sign makes it grow in
    // the sweep direction.
    float a = std::atan2(start.x * d.y - start.y * d.x, start.x * d.x + start.y * d.y) * sign;
    return a < 0 ? a + 2.0f * kPi : a;
  };
  float sweep = Clamp01(amount) * 2.0f * kPi;
  float angles[6];
  int n = 0;
  angles[n++] = 0;
  float corners[4] = {angleOf({r.xMin, r.yMin}), angleOf({r.xMin, r.yMax}), angleOf({r.xMax, r.yMax}),
                      angleOf({r.xMax, r.yMin})};
  // Sorted so the outline visits corners in sweep order; the strict comparisons below drop corners
  // that coincide with either end.
  std::sort(corners, corners + 4);
  for (float a : corners)
    if (a > 0 && a < sweep) angles[n++] = a;
  angles[n++] = sweep;
  Vec2 pts[8], uvs[8];
  int count = 0;
  pts[count] = centre;
  uvs[count++] = UvOf(r, centre, pic);
  for (int i = 0; i < n; ++i) {
    Vec2 p = boundary(direction(angles[i]));
    pts[count] = p;
    uvs[count++] = UvOf(r, p, pic);
  }
  painter.Polygon(pts, uvs, count, c, pic.image);
}

}  // namespace

void Image::Paint(UiPainter& painter, const UiRect& rect, Rgba c) {
  PictureView pic = GetPicture(picture);
  UiRect r = rect;
  // Without an image there is no aspect to keep, so a plain colour fills the whole rectangle.
  if (preserveAspect && pic.image && pic.width > 0 && pic.height > 0 && r.width() > 0 && r.height() > 0) {
    float aspect = static_cast<float>(pic.width) / static_cast<float>(pic.height);
    Vec2 mid = r.center();
    float w = r.width(), h = r.height();
    // Shrinks the side that is too long: a square picture in a 200 by 100 rectangle is drawn 100
    // by 100.
    if (w / h > aspect) w = h * aspect; else h = w / aspect;
    r = {mid.x - w * 0.5f, mid.y - h * 0.5f, mid.x + w * 0.5f, mid.y + h * 0.5f};
  }
  float amount = Clamp01(fillAmount);
  if (fillMethod == FillMethod::None || amount >= 1.0f) {
    painter.Quad({r.xMin, r.yMin}, {r.xMax, r.yMax}, pic.uv0, pic.uv1, c, pic.image);
    return;
  }
  if (amount <= 0.0f) return;
  UiRect part = r;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // Origin 1 keeps the far side and any other value the near one: from 0 to 200 with amount
      // 0.25, origin 1 draws 150 to 200.
      if (fillOrigin == 1) part.xMin = r.xMax - r.width() * amount;
      else part.xMax = r.xMin + r.width() * amount;
      break;
    case FillMethod::Vertical:
      if (fillOrigin == 1) part.yMin = r.yMax - r.height() * amount;
      else part.yMax = r.yMin + r.height() * amount;
      break;
    case FillMethod::Radial:
      PaintRadial(painter, r, amount, fillOrigin, fillClockwise, c, pic);
      return;
    case FillMethod::None:
      break;
  }
  // The low coordinates belong to the top-left corner, hence yMax here, matching uv0 and uv1 in
  // the whole draw above.
  Vec2 uvLo = UvOf(r, {part.xMin, part.yMax}, pic), uvHi = UvOf(r, {part.xMax, part.yMin}, pic);
  painter.Quad({part.xMin, part.yMin}, {part.xMax, part.yMax}, uvLo, uvHi, c, pic.image);
}

}  // namespace fd
