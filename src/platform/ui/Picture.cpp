/*
 * Turns a picture name into pixels and UV coordinates that can be drawn. Built-in shapes are
 * computed from signed distance functions and packed into one atlas on first use; other names are
 * read as assets, decoded to RGBA and kept in a cache for the life of the process. GetPicture
 * tries the built-in names first, then the cache, then the asset reader. The codec applies the
 * same split when scene data loads, so only names that are not built in are checked as asset
 * paths.
 */
#include "platform/ui/Picture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fd {
namespace {

// Coverage of a shape from its signed distance (pixels, negative inside), one pixel of
// anti-aliasing.
float Cover(float d) { return Clamp01(0.5f - d); }

// Signed distance to a segment from a to b thickened by r. h is the nearest point's position along
// the segment, clamped to 0..1 so the ends come out round. The two ends must differ, since the
// squared length is a divisor.
float Capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
  float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  float h = Clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
  float dx = pax - bax * h, dy = pay - bay * h;
  return std::sqrt(dx * dx + dy * dy) - r;
}

// The half extents hw and hh include the corner radius. q is measured from the corner circle's
// centre: for "rounded" (centre 64, half size 63, r 20), the point (127, 64) gives qx = 20 and qy
// = -43, so the distance is 20 + 0 - 20 = 0, exactly on the edge.
float RoundedBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
  float qx = std::fabs(px - cx) - hw + r, qy = std::fabs(py - cy) - hh + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// size x size pixels, white, alpha from a coverage function of the pixel centre.
std::unique_ptr<Image2D> Draw(int size, const std::function<float(float, float)>& alpha) {
  auto img = std::make_unique<Image2D>();
  img->width = img->height = size;
  img->rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
      img->rgba[i] = img->rgba[i + 1] = img->rgba[i + 2] = 255;
      img->rgba[i + 3] = static_cast<std::uint8_t>(std::lround(Clamp01(alpha(x + 0.5f, y + 0.5f)) * 255.0f));
    }
  return img;
}

// Returns null for a name without a branch here. BuiltIns dereferences the result, so every entry
// of kBuiltIns needs a branch.
std::unique_ptr<Image2D> MakeBuiltIn(const std::string& name) {
  const float c = 64.0f;
  auto disc = [c](float r) {
    return [c, r](float x, float y) { return Cover(std::hypot(x - c, y - c) - r); };
  };
  if (name == "white") return Draw(4, [](float, float) { return 1.0f; });
  if (name == "circle") return Draw(128, disc(63.0f));
  if (name == "dot") return Draw(128, disc(40.0f));
  // A band 5 pixels either side of radius 58, so it covers radii 53 to 63.
  if (name == "ring")
    return Draw(128, [c](float x, float y) { return Cover(std::fabs(std::hypot(x - c, y - c) - 58.0f) - 5.0f); });
  if (name == "rounded")
    return Draw(128, [c](float x, float y) { return Cover(RoundedBox(x, y, c, c, 63.0f, 63.0f, 20.0f)); });
  if (name == "knob") {
    // A disc that is brighter towards its centre; the vertex colour tints it.
    auto img = Draw(128, disc(62.0f));
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float t = Clamp01(std::hypot(x + 0.5f - c, y + 0.5f - c) / 62.0f);
        // Falls off with the square of the distance: 255 at the centre, 166 at the rim (255 *
        // 0.65).
        auto v = static_cast<std::uint8_t>(std::lround(255.0f * (1.0f - 0.35f * t * t)));
        std::size_t i = (static_cast<std::size_t>(y) * 128 + x) * 4;
        img->rgba[i] = img->rgba[i + 1] = img->rgba[i + 2] = v;
      }
    return img;
  }
  if (name == "hand")
    return Draw(128, [](float x, float y) {
      // An open hand: palm, four fingers and a thumb.
      float d = RoundedBox(x, y, 66, 86, 30, 28, 14);
      // The minimum of signed distances is the union of the shapes, so overlapping parts merge
      // without a seam.
      d = std::min(d, Capsule(x, y, 44, 66, 44, 26, 8));
      d = std::min(d, Capsule(x, y, 60, 62, 60, 14, 8));
      d = std::min(d, Capsule(x, y, 76, 62, 76, 18, 8));
      d = std::min(d, Capsule(x, y, 91, 68, 91, 32, 7.5f));
      d = std::min(d, Capsule(x, y, 38, 98, 18, 72, 8));
      return Cover(d);
    });
  return nullptr;
}

// The order fixes each picture's atlas cell and its index in Atlas::views. "white" has to stay
// first because BuiltInWhiteUV points into cell 0.
const char* const kBuiltIns[] = {"white", "circle", "dot", "ring", "rounded", "knob", "hand"};
constexpr int kCell = 128, kGutter = 2, kStride = kCell + 2 * kGutter, kColumns = 4;
// Two rows of four cells, 528 x 264 pixels, hold at most eight pictures; a ninth name needs
// another row.
constexpr int kAtlasW = kStride * kColumns, kAtlasH = kStride * 2;

struct Atlas {
  Image2D image;
  PictureView views[std::size(kBuiltIns)];
};

// Every built-in picture in one image, each cell surrounded by a copy of its edge so linear
// filtering never reads a neighbour.
const Atlas& BuiltIns() {
  static const Atlas atlas = [] {
    Atlas a;
    a.image.width = kAtlasW;
    a.image.height = kAtlasH;
    a.image.rgba.assign(static_cast<std::size_t>(kAtlasW) * kAtlasH * 4, 0);
    for (std::size_t i = 0; i < std::size(kBuiltIns); ++i) {
      std::unique_ptr<Image2D> pic = MakeBuiltIn(kBuiltIns[i]);
      // Skips the gutter to the cell's own top-left pixel: index 5 is column 1, row 1, so cx = cy
      // = 132 + 2 = 134.
      int cx = static_cast<int>(i % kColumns) * kStride + kGutter, cy = static_cast<int>(i / kColumns) * kStride + kGutter;
      for (int y = -kGutter; y < kCell + kGutter; ++y)
        for (int x = -kGutter; x < kCell + kGutter; ++x) {
          // Scales the source to the cell, which matters only for the 4 x 4 "white" (x = 127 reads
          // column 3). The clamp makes gutter positions repeat the nearest edge pixel.
          int sx = std::clamp(x * pic->width / kCell, 0, pic->width - 1);
          int sy = std::clamp(y * pic->height / kCell, 0, pic->height - 1);
          const std::uint8_t* src = &pic->rgba[(static_cast<std::size_t>(sy) * pic->width + sx) * 4];
          std::uint8_t* dst = &a.image.rgba[(static_cast<std::size_t>(cy + y) * kAtlasW + (cx + x)) * 4];
          std::copy(src, src + 4, dst);
        }
      PictureView& v = a.views[i];
      v.image = &a.image;
      // The UVs leave the gutter out: the first cell runs from 2/528 to 130/528 across.
      v.uv0 = {static_cast<float>(cx) / kAtlasW, static_cast<float>(cy) / kAtlasH};
      v.uv1 = {static_cast<float>(cx + kCell) / kAtlasW, static_cast<float>(cy + kCell) / kAtlasH};
      v.width = v.height = kCell;
    }
    return a;
  }();
  return atlas;
}

}  // namespace

bool IsBuiltInPicture(const std::string& name) {
  return std::any_of(std::begin(kBuiltIns), std::end(kBuiltIns), [&](const char* b) { return name == b; });
}

const Image2D* BuiltInPictureAtlas() { return &BuiltIns().image; }

// Works out to (66/528, 66/264) = (0.125, 0.25), far enough from the cell's edges that filtering
// reads only white.
Vec2 BuiltInWhiteUV() {
  // The middle of the "white" cell, the first one.
  return {(kGutter + kCell * 0.5f) / kAtlasW, (kGutter + kCell * 0.5f) / kAtlasH};
}

// An empty name or a picture that failed to load gives a default PictureView. Loaded images are
// owned by the cache through unique_ptr and entries are not removed, so the image pointer stays
// valid when the map grows.
PictureView GetPicture(const Picture& picture) {
  if (picture.empty()) return {};
  for (std::size_t i = 0; i < std::size(kBuiltIns); ++i)
    if (picture.name == kBuiltIns[i]) return BuiltIns().views[i];
  static std::unordered_map<std::string, std::unique_ptr<Image2D>> cache;
  auto it = cache.find(picture.name);
  if (it == cache.end()) {
    std::unique_ptr<Image2D> img;
    FileRead file = ReadAsset(picture.name, FileKind::Texture);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
    const int size = static_cast<int>(file.bytes.size());
    int w = 0, h = 0, n = 0;
    // The header's size is checked before decoding, so a small file cannot ask for gigabytes.
    if (!file) {
      log::Warning("cannot read picture " + file.Message());
    } else if (!stbi_info_from_memory(bytes, size, &w, &h, &n) || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
      // The last argument forces four channels whatever the file holds, which is why the copy
      // below takes w * h * 4 bytes; n still reports the file's own count.
      log::Warning("cannot read picture " + file.shown + ": not a picture of at most 4096 x 4096");
    } else if (unsigned char* data = stbi_load_from_memory(bytes, size, &w, &h, &n, 4)) {
      img = std::make_unique<Image2D>();
      img->width = w;
      img->height = h;
      img->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
      stbi_image_free(data);
    } else {
      log::Warning("cannot read picture " + file.shown + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    }
    // A failed load is stored as null too, so a bad picture is read and warned about once, not on
    // every call.
    it = cache.emplace(picture.name, std::move(img)).first;
  }
  PictureView v;
  if (const Image2D* img = it->second.get()) {
    v.image = img;
    v.width = img->width;
    v.height = img->height;
  }
  return v;
}

// Null and the empty string both mean no picture. Built-in names skip the path check and
// RequireAsset because no file stands behind them.
void Codec<Picture>::Read(const Json& v, Picture& out, LoadContext& ctx, const std::string& path) {
  if (v.is_null()) {
    out = Picture{};
    return;
  }
  if (!v.is_string()) detail::Fail(path, "expected a picture name or an asset path, found " + detail::Describe(v));
  std::string name = v.get<std::string>();
  if (!name.empty() && !IsBuiltInPicture(name)) {
    std::string problem = CheckAssetPath(name);
    if (!problem.empty()) detail::Fail(path, problem);
    ctx.RequireAsset(name, FileKind::Texture, path);
  }
  out.name = std::move(name);
}

}  // namespace fd
