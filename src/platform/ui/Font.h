#pragma once
// Font: a TrueType face (stb_truetype) with a glyph atlas that bakes glyphs on first use,
// one entry per glyph and pixel size, so text stays sharp at every canvas scale.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/Math.h"

namespace fd {

/// One baked glyph at one pixel size. Box offsets are pixels from the pen on the baseline, y down.
struct GlyphInfo {
  float advance = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  const Image2D* page = nullptr;  ///< null for glyphs with no pixels (space)
};

class Font {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMinPixelSize = 4;
  static constexpr int kMaxPixelSize = 160;
  /// Atlas pages kept before the atlas starts over (every layout rebakes then).
  static constexpr int kMaxPages = 6;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// DejaVu Sans (or its bold face), loaded once for the process; null when the file is missing.
  static Font* Default(bool bold = false);
  /// Loads a .ttf file; null with the reason in error.
  static std::unique_ptr<Font> Load(const std::string& file, std::string* error = nullptr);

  /// Pixel sizes are whole numbers in [kMinPixelSize, kMaxPixelSize].
  static int ClampPixelSize(float size);
  float Ascent(int pixelSize) const;   ///< above the baseline, positive
  float Descent(int pixelSize) const;  ///< below the baseline, positive
  float LineHeight(int pixelSize) const;
  float Kerning(int left, int right, int pixelSize) const;
  /// The glyph of a code point, baked into the atlas on first use.
  const GlyphInfo& Glyph(int codepoint, int pixelSize);

  /// Bumped whenever the atlas starts over; cached layouts compare it.
  std::uint32_t generation() const { return generation_; }
  const std::vector<std::unique_ptr<Image2D>>& pages() const { return pages_; }
  /// A texel of every page that is fully white, so plain rectangles can share a text batch.
  static Vec2 WhiteUV() { return {1.5f / kPageSize, 1.5f / kPageSize}; }
  bool IsPage(const Image2D* image) const;

 private:
  Font() = default;
  struct Shelf {
    int y, height, x;
  };
  struct PageSpace {
    std::vector<Shelf> shelves;
    int nextY = 4;  // the white block sits in the top-left corner
  };
  bool Reserve(int w, int h, int& page, int& x, int& y);
  void NewPage();
  void StartOver();

  struct Face;
  std::unique_ptr<Face> face_;
  std::vector<std::unique_ptr<Image2D>> pages_;
  std::vector<PageSpace> space_;
  std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
  std::uint32_t generation_ = 1;
};

}  // namespace fd
