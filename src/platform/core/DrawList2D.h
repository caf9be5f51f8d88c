#pragma once
// Screen-space 2D geometry handed from the UI layer to the renderer: textured, coloured
// triangles in pixels (origin top-left, y down), grouped in batches by image and clip.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fd {

/// How an Image2D's bytes are laid out.
enum class PixelFormat : std::uint8_t {
  Rgba8,   ///< four bytes a texel
  Alpha8,  ///< one coverage byte a texel, drawn as white with that alpha (glyph atlases)
};

/// A picture in memory. The renderer uploads it once per version.
struct Image2D {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  ///< width * height * bytesPerTexel() bytes, rows top to bottom
  std::uint32_t version = 1;       ///< bump after changing pixels
  bool linearFilter = true;
  PixelFormat format = PixelFormat::Rgba8;

  int bytesPerTexel() const { return format == PixelFormat::Alpha8 ? 1 : 4; }
  /// The texel at (x, y) as drawn: RGBA, an Alpha8 texel being white.
  std::array<std::uint8_t, 4> Texel(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(bytesPerTexel());
    if (format == PixelFormat::Alpha8) return {255, 255, 255, rgba[i]};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

struct Vertex2D {
  float x, y;     ///< pixels
  float u, v;     ///< texture coordinates
  std::uint8_t r, g, b, a;
};

struct Batch2D {
  const Image2D* image = nullptr;  ///< null: plain colour
  std::uint32_t firstIndex = 0, indexCount = 0;
  int clipX = 0, clipY = 0, clipW = -1, clipH = -1;  ///< clipW < 0: no clip
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Batch2D> batches;
  void Clear() { vertices.clear(); indices.clear(); batches.clear(); }
};

}  // namespace fd

#include "platform/core/Scene.h"

namespace fd {

/// A scene system that has 2D geometry to draw over the 3D picture (the UI). The renderer
/// draws every such system's list after the scene, in ascending order().
class Overlay2D : public SceneSystem {
 public:
  virtual const DrawList2D* drawList() const = 0;
  virtual int order() const { return 0; }
};

}  // namespace fd
