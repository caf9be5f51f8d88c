#pragma once
// UiPainter: turns element geometry (canvas units around the element's pivot, y up) into
// DrawList2D triangles in screen pixels, merging consecutive draws that share a picture.
#include <array>
#include <cstdint>

#include "platform/core/DrawList2D.h"
#include "platform/core/Math.h"

namespace fd {

class Font;

class UiPainter {
 public:
  explicit UiPainter(DrawList2D& list) : list_(list) {}

  /// Starts a new frame of drawing; fonts whose pages can draw plain colour are passed in.
  void Begin(const Font* whiteSource);

  // ---- Where the current element is -------------------------------------------------
  /// Screen-space canvas: local (x, y) -> ((pivot.x + x) * scale, screenHeight - (pivot.y + y) * scale).
  void PlaceOnScreen(Vec2 pivotInCanvas, float scale, float screenHeight);
  /// World-space canvas: local (x, y, 0) through the element's world matrix, then projected.
  void PlaceInWorld(const Mat4& localToWorld);
  /// Screen pixels of a local point; false when it is behind the camera.
  bool ToScreen(Vec2 local, Vec2& out) const;

  // ---- Drawing -----------------------------------------------------------------------
  /// A convex polygon (fan from point 0) in local units; image null draws plain colour.
  void Polygon(const Vec2* local, const Vec2* uv, int count, Rgba color, const Image2D* image);
  void Quad(Vec2 localMin, Vec2 localMax, Vec2 uvMin, Vec2 uvMax, Rgba color, const Image2D* image);

  DrawList2D& list() { return list_; }
  bool inWorld() const { return world_; }

 private:
  Batch2D& BatchFor(const Image2D* image, Vec2& whiteUv, bool& plain);

  DrawList2D& list_;
  const Font* white_ = nullptr;
  bool world_ = false;
  Vec2 pivot_;
  float scale_ = 1, screenHeight_ = 0;
  Mat4 world_matrix_;
};

/// Rgba (0..1 floats) to 8-bit channels.
inline std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

}  // namespace fd
