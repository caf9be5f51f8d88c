#include "platform/ui/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fd {
namespace {

// The opaque 3 x 3 block in the top-left corner that WhiteUV points at.
void MarkWhiteBlock(Image2D& page) {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) page.rgba[static_cast<std::size_t>(y) * Font::kPageSize + static_cast<std::size_t>(x)] = 255;
}

}  // namespace

struct Font::Face {
  // stb_truetype keeps pointers into these bytes inside info, so data must not be resized or freed
  // while info is in use.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  int unitsPerEm = 2048;
  float ScaleFor(int px) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px)); }
};

// Defined here, where Face is complete; the header only declares Face, and unique_ptr cannot
// delete an incomplete type.
Font::~Font() = default;

Font* Font::Default(bool bold) {
  static std::unique_ptr<Font> fonts[2];
  static bool tried[2] = {false, false};
  static std::mutex m;
  std::lock_guard lock(m);
  int i = bold ? 1 : 0;
  if (!tried[i]) {
    // Set before loading, so a missing font is looked up and logged once and later calls return
    // null at once.
    tried[i] = true;
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // A copy in the assets folder wins, so a phone build can ship its own.
    std::filesystem::path inAssets = std::filesystem::path(paths::AssetDir()) / "fonts" / name;
    std::string file = std::filesystem::exists(inAssets) ? inAssets.string()
                                                          : std::string("/usr/share/fonts/truetype/dejavu/") + name;
    std::string error;
    fonts[i] = Load(file, &error);
    if (!fonts[i]) log::Error("no UI font: " + error + " (install fonts-dejavu-core)");
  }
  return fonts[i].get();
}

std::unique_ptr<Font> Font::Load(const std::string& file, std::string* error) {
  FileRead read = ReadFile(file, FileKind::Font);
  if (!read) {
    if (error) *error = "cannot open " + read.Message();
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->data.assign(read.bytes.begin(), read.bytes.end());
  // Index 0 selects the first face, which also covers collection files holding several.
  int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (face->data.size() < 12 || offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    if (error) *error = file + " is not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  // The em size: the scale that maps one em to one pixel, inverted.
  float s = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  // A scale of 1/2048 gives 2048 units per em.
  face->unitsPerEm = s > 0 ? static_cast<int>(std::lround(1.0f / s)) : 2048;
  std::unique_ptr<Font> font(new Font());
  font->face_ = std::move(face);
  // The first page exists from the start, so WhiteUV has a page to refer to before any glyph is
  // baked.
  font->NewPage();
  return font;
}

// Rounds to the nearest whole size, then clamps: 15.6 gives 16 and 500 gives 160. NaN and
// infinities give the minimum.
int Font::ClampPixelSize(float size) {
  if (!std::isfinite(size)) return kMinPixelSize;
  int px = static_cast<int>(std::lround(size));
  return std::clamp(px, kMinPixelSize, kMaxPixelSize);
}

float Font::Ascent(int px) const { return face_->ascent * face_->ScaleFor(px); }
// The font stores descent as a negative number below the baseline, hence the minus here and the
// subtraction in LineHeight. With ascent 1900, descent -480, no gap and an em of 2048, size 16
// gives a line of 2380 / 2048 * 16, about 18.6 pixels.
float Font::Descent(int px) const { return -face_->descent * face_->ScaleFor(px); }
float Font::LineHeight(int px) const {
  return (face_->ascent - face_->descent + face_->lineGap) * face_->ScaleFor(px);
}

float Font::Kerning(int left, int right, int px) const {
  return stbtt_GetCodepointKernAdvance(&face_->info, left, right) * face_->ScaleFor(px);
}

bool Font::IsPage(const Image2D* image) const {
  for (const auto& p : pages_)
    if (p.get() == image) return true;
  return false;
}

void Font::NewPage() {
  // Coverage only: the renderer draws it as white with that alpha, so text is tinted by
  // vertex colour, at a quarter of an RGBA page's bytes.
  auto page = std::make_unique<Image2D>();
  page->width = page->height = kPageSize;
  page->format = PixelFormat::Alpha8;
  page->rgba.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
  MarkWhiteBlock(*page);
  pages_.push_back(std::move(page));
  space_.emplace_back();
}

void Font::StartOver() {
  // Pages stay (the renderer may hold them by address); their pixels and the glyph table go.
  glyphs_.clear();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    Image2D& p = *pages_[i];
    std::fill(p.rgba.begin(), p.rgba.end(), std::uint8_t{0});
    MarkWhiteBlock(p);
    ++p.version;
    space_[i] = PageSpace{};
  }
  ++generation_;
}

bool Font::Reserve(int w, int h, int& page, int& x, int& y) {
  // Shelf packing: a glyph goes on the first shelf of the page that is tall enough and not
  // much taller, else on a new shelf.
  for (std::size_t p = 0; p < space_.size(); ++p) {
    PageSpace& s = space_[p];
    // The height test accepts glyphs down to about three quarters of the shelf: a shelf 20 high
    // takes heights 14 to 20, since 14 * 4 = 56 = 20 * 3 - 4.
    for (Shelf& shelf : s.shelves)
      if (h <= shelf.height && h * 4 >= shelf.height * 3 - 4 && shelf.x + w <= kPageSize) {
        page = static_cast<int>(p);
        x = shelf.x;
        y = shelf.y;
        shelf.x += w;
        return true;
      }
    // A new shelf takes the height of its first glyph and starts at x 4; nextY then moves below
    // it, so shelves never overlap.
    if (s.nextY + h <= kPageSize && w <= kPageSize) {
      s.shelves.push_back({s.nextY, h, w + 4});
      page = static_cast<int>(p);
      x = 4;
      y = s.nextY;
      s.nextY += h;
      return true;
    }
  }
  return false;
}

const GlyphInfo& Font::Glyph(int codepoint, int px) {
  px = std::clamp(px, kMinPixelSize, kMaxPixelSize);
  std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(codepoint)) << 8) | static_cast<std::uint64_t>(px);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  GlyphInfo g;
  float scale = face_->ScaleFor(px);
  int glyph = stbtt_FindGlyphIndex(&face_->info, codepoint);
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face_->info, glyph, &advance, &lsb);
  g.advance = advance * scale;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&face_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0) {
    int page = 0, ax = 0, ay = 0;
    // One texel of padding on each side keeps linear filtering from bleeding neighbours in.
    if (!Reserve(w + 2, h + 2, page, ax, ay)) {
      if (static_cast<int>(pages_.size()) < kMaxPages) {
        NewPage();
      } else {
        StartOver();
      }
      if (!Reserve(w + 2, h + 2, page, ax, ay)) return glyphs_[key] = g;
    }
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&face_->info, bitmap.data(), w, h, w, scale, scale, glyph);
    Image2D& img = *pages_[static_cast<std::size_t>(page)];
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        img.rgba[static_cast<std::size_t>(ay + 1 + row) * kPageSize + static_cast<std::size_t>(ax + 1 + col)] =
            bitmap[static_cast<std::size_t>(row) * w + col];
    ++img.version;
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    float inv = 1.0f / kPageSize;
    g.u0 = (ax + 1) * inv;
    g.v0 = (ay + 1) * inv;
    g.u1 = (ax + 1 + w) * inv;
    g.v1 = (ay + 1 + h) * inv;
    g.page = &img;
  }
  return glyphs_[key] = g;
}

}  // namespace fd
