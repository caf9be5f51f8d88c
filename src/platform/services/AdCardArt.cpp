// The card pictures, painted on the CPU at load: night silhouettes, a corridor, a scratched
// wall. Coordinates are fractions of the picture (x right, y down); radii are fractions of
// its height so circles stay round.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/services/AdCard.h"

namespace fd {
namespace {

struct Col {
  float r, g, b;
};

Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Mixes the cell and seed into a repeatable number from 0 to 1, both ends included, so a card
// looks the same each time it is painted at a given size. The arithmetic is unsigned because it
// relies on wrapping round, which would be undefined for int.
float Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffffu) / 16777215.0f;
}

// Blends the hashes of the four lattice corners around the point. floor, not a plain cast, keeps
// cells continuous below zero, and the cubic easing flattens the slope at cell edges so the grid
// shows less: a fraction of 0.25 becomes 0.0625 * 2.5 = 0.156.
float ValueNoise(float x, float y, std::uint32_t seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Adds octaves at double the frequency and half the weight, with a new seed for each. Dividing by
// the weights' sum, 0.9375 for four octaves, keeps the result within 0 to 1, which the painters'
// thresholds count on. octaves must be at least 1, or this divides zero by zero.
float Fbm(float x, float y, std::uint32_t seed, int octaves = 4) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i, x *= 2, y *= 2, amp *= 0.5f) {
    sum += ValueNoise(x, y, seed + static_cast<std::uint32_t>(i)) * amp;
    norm += amp;
  }
  return sum / norm;
}

// A float picture that later strokes paint over, so the order of calls is the depth order. Colours
// may leave the 0 to 1 range while painting; ToImage clamps them once at the end.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Col{0, 0, 0}) {}

  Col& At(int x, int y) { return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)]; }
  void Blend(int x, int y, Col c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    Col& p = At(x, y);
    p = Mix(p, c, std::min(a, 1.0f));
  }

  void Gradient(Col top, Col bottom) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) At(x, y) = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(h_ - 1));
  }

  /// Fills a polygon (any shape, even-odd) with 2 x 2 samples per pixel for soft edges.
  void Polygon(std::initializer_list<Vec2> fractions, Col c, float alpha = 1) { Polygon(std::vector<Vec2>(fractions), c, alpha); }
  void Polygon(const std::vector<Vec2>& fractions, Col c, float alpha = 1) {
    std::vector<Vec2> p;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 f : fractions) {
      Vec2 q{f.x * static_cast<float>(w_), f.y * static_cast<float>(h_)};
      p.push_back(q);
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    int ix0 = std::max(0, static_cast<int>(x0) - 1), iy0 = std::max(0, static_cast<int>(y0) - 1);
    int ix1 = std::min(w_ - 1, static_cast<int>(x1) + 1), iy1 = std::min(h_ - 1, static_cast<int>(y1) + 1);
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x) {
        int hits = 0;
        for (float sy : {0.25f, 0.75f})
          for (float sx : {0.25f, 0.75f}) hits += Inside(p, static_cast<float>(x) + sx, static_cast<float>(y) + sy) ? 1 : 0;
        // Coverage scales the opacity: three of four samples inside gives 0.75 of alpha.
        if (hits) Blend(x, y, c, alpha * static_cast<float>(hits) * 0.25f);
      }
  }

  void Rect(float x0, float y0, float x1, float y1, Col c, float alpha = 1) { Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c, alpha); }

  /// A stroke of the given width (fraction of the height) from a to b.
  void Line(Vec2 a, Vec2 b, float width, Col c, float alpha = 1) {
    // Works in pixels, since width is a share of the height while x is a share of the width; in
    // fractions a slanted stroke would come out skewed. The corners go back to fractions because
    // Polygon scales them again.
    float ax = a.x * static_cast<float>(w_), ay = a.y * static_cast<float>(h_);
    float bx = b.x * static_cast<float>(w_), by = b.y * static_cast<float>(h_);
    float dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    // The normal below divides by the length.
    if (len < 1e-4f) return;
    float hw = width * static_cast<float>(h_) * 0.5f, nx = -dy / len * hw, ny = dx / len * hw;
    float W = static_cast<float>(w_), H = static_cast<float>(h_);
    Polygon({{(ax + nx) / W, (ay + ny) / H}, {(bx + nx) / W, (by + ny) / H}, {(bx - nx) / W, (by - ny) / H}, {(ax - nx) / W, (ay - ny) / H}}, c, alpha);
  }

  /// A disc with a soft rim; soft is the rim's share of the radius.
  void Disc(Vec2 centre, float radius, Col c, float alpha = 1, float soft = 0.1f) {
    Radial(centre, radius, [&](int x, int y, float d) {
      float edge = std::clamp((1 - d) / std::max(soft, 1e-3f), 0.0f, 1.0f);
      Blend(x, y, c, alpha * edge);
    });
  }

  /// Light added around a point, falling off to nothing at radius.
  void Glow(Vec2 centre, float radius, Col c, float strength) {
    Radial(centre, radius, [&](int x, int y, float d) {
      // Squared falloff: halfway out, a quarter of the strength remains. At has no bounds check,
      // but Radial passes on only pixels that lie on the canvas.
      float k = (1 - d) * (1 - d) * strength;
      Col& p = At(x, y);
      p = {p.r + c.r * k, p.g + c.g * k, p.b + c.b * k};
    });
  }

  void Grain(float amount, std::uint32_t seed) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float n = (Hash(x, y, seed) - 0.5f) * amount;
        Col& p = At(x, y);
        p = {p.r + n, p.g + n, p.b + n};
      }
  }

  void Vignette(float strength) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float u = static_cast<float>(x) / static_cast<float>(w_) - 0.5f, v = static_cast<float>(y) / static_cast<float>(h_) - 0.5f;
        // The corner has u * u + v * v = 0.5, times 2.2 is 1.1, clamped to 1, so it keeps 1 -
        // strength of its light: 0.3 for a strength of 0.7. The centre is unchanged.
        float k = 1 - strength * std::clamp((u * u + v * v) * 2.2f, 0.0f, 1.0f);
        Col& p = At(x, y);
        p = {p.r * k, p.g * k, p.b * k};
      }
  }

  /// Calls fn(x, y, value) with a per-pixel value made by f(u, v) on fractions.
  template <class F>
  void Each(F&& fn) {
    // fn gets the pixel's indices and its centre as two fractions: in a picture 100 wide, x = 0
    // gives u = 0.005.
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) fn(x, y, (static_cast<float>(x) + 0.5f) / static_cast<float>(w_), (static_cast<float>(y) + 0.5f) / static_cast<float>(h_));
  }

  std::shared_ptr<Image2D> ToImage() const {
    auto img = std::make_shared<Image2D>();
    img->width = w_;
    img->height = h_;
    img->rgba.resize(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      // Stored in display space already; only clamp.
      img->rgba[i * 4 + 0] = static_cast<std::uint8_t>(std::clamp(px_[i].r, 0.0f, 1.0f) * 255.0f + 0.5f);
      img->rgba[i * 4 + 1] = static_cast<std::uint8_t>(std::clamp(px_[i].g, 0.0f, 1.0f) * 255.0f + 0.5f);
      img->rgba[i * 4 + 2] = static_cast<std::uint8_t>(std::clamp(px_[i].b, 0.0f, 1.0f) * 255.0f + 0.5f);
      img->rgba[i * 4 + 3] = 255;
    }
    return img;
  }

  float aspect() const { return static_cast<float>(w_) / static_cast<float>(h_); }

 private:
  // Even-odd test: a ray to the right flips the answer at each edge it crosses. Comparing both
  // ends with the same strict test counts a corner where the outline passes through once, and
  // skips level edges, whose height would be a zero divisor.
  static bool Inside(const std::vector<Vec2>& p, float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
  }

  // Visits the pixels whose centres lie inside the circle, giving fn the distance as a share of
  // the radius, 0 at the centre and just below 1 at the rim. Distances are in pixels on both axes,
  // which keeps circles round at any aspect.
  template <class F>
  void Radial(Vec2 centre, float radius, F&& fn) {
    float cx = centre.x * static_cast<float>(w_), cy = centre.y * static_cast<float>(h_), r = radius * static_cast<float>(h_);
    int x0 = std::max(0, static_cast<int>(cx - r)), x1 = std::min(w_ - 1, static_cast<int>(cx + r) + 1);
    int y0 = std::max(0, static_cast<int>(cy - r)), y1 = std::min(h_ - 1, static_cast<int>(cy + r) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        float d = std::sqrt(dx * dx + dy * dy) / r;
        if (d < 1) fn(x, y, d);
      }
  }

  int w_, h_;
  std::vector<Col> px_;
};

Col FromRgba(Rgba c) { return {c.r, c.g, c.b}; }
constexpr Col kInk{0.008f, 0.008f, 0.012f};
constexpr Col kWarm{1.0f, 0.72f, 0.38f};

// The thin, tall figure the cards keep showing: head, narrow body, long arms.
void Figure(Canvas& c, Vec2 feet, float height, Col ink) {
  // Divided by the aspect because x fractions span the width: at 16:9 a height of 0.3 gives 0.027
  // / 1.78 = 0.015.
  float w = height * 0.09f / c.aspect() * 1.0f;
  float head = height * 0.065f;
  Vec2 neck{feet.x, feet.y - height * 0.84f};
  c.Disc({neck.x, neck.y - head * 0.9f}, head, ink, 1, 0.2f);
  c.Polygon({{neck.x - w * 0.55f, neck.y}, {neck.x + w * 0.55f, neck.y}, {feet.x + w * 0.75f, feet.y - height * 0.45f},
             {feet.x + w * 0.35f, feet.y}, {feet.x - w * 0.35f, feet.y}, {feet.x - w * 0.75f, feet.y - height * 0.45f}},
            ink);
  c.Line({neck.x - w * 0.6f, neck.y + height * 0.03f}, {feet.x - w * 1.3f, feet.y - height * 0.3f}, height * 0.025f, ink);
  c.Line({neck.x + w * 0.6f, neck.y + height * 0.03f}, {feet.x + w * 1.3f, feet.y - height * 0.3f}, height * 0.025f, ink);
}

// Painted back to front: sky, moon, clouds, trees, ground, house, then fog over the foot of it.
// Grain and vignette come last so they cover the whole scene.
void PaintHouse(Canvas& c, Col accent) {
  c.Gradient({0.012f, 0.016f, 0.04f}, {0.075f, 0.07f, 0.095f});
  c.Glow({0.2f, 0.17f}, 0.55f, {0.16f, 0.18f, 0.24f}, 0.6f);
  c.Disc({0.2f, 0.17f}, 0.07f, {0.86f, 0.86f, 0.8f}, 1, 0.08f);
  c.Each([&](int x, int y, float u, float v) {  // thin clouds across the moon
    float n = Fbm(u * 6, v * 14, 7);
    if (v < 0.6f && n > 0.55f) c.Blend(x, y, {0.03f, 0.035f, 0.05f}, (n - 0.55f) * 2.2f);
  });
  // The outline starts at the bottom left and ends at the bottom right, so the treetops close into
  // a filled shape. Even points are raised by an extra 0.03, which makes the jagged tips.
  std::vector<Vec2> trees{{0, 1}};
  for (int i = 0; i <= 48; ++i) {
    float u = static_cast<float>(i) / 48.0f;
    trees.push_back({u, 0.74f - Hash(i, 3, 11) * 0.09f - (i % 2 ? 0.0f : 0.03f)});
  }
  trees.push_back({1, 1});
  c.Polygon(trees, {0.02f, 0.024f, 0.03f});
  c.Rect(0, 0.82f, 1, 1, {0.028f, 0.028f, 0.032f});
  // The house, right of centre so the title leaves it clear: body, roof, chimney, porch.
  const float dx = 0.12f;
  c.Rect(0.3f + dx, 0.47f, 0.64f + dx, 0.86f, kInk);
  c.Polygon({{0.27f + dx, 0.49f}, {0.47f + dx, 0.27f}, {0.67f + dx, 0.49f}}, kInk);
  c.Rect(0.56f + dx, 0.3f, 0.59f + dx, 0.42f, kInk);
  c.Polygon({{0.44f + dx, 0.72f}, {0.5f + dx, 0.66f}, {0.56f + dx, 0.72f}}, kInk);
  for (float x : {0.33f + dx, 0.53f + dx}) c.Rect(x, 0.55f, x + 0.055f, 0.65f, {0.035f, 0.04f, 0.055f});
  c.Rect(0.47f + dx, 0.74f, 0.53f + dx, 0.86f, {0.03f, 0.03f, 0.04f});
  // One lit window upstairs, and someone standing in it.
  c.Glow({0.47f + dx, 0.42f}, 0.2f, kWarm, 0.35f);
  c.Rect(0.445f + dx, 0.36f, 0.495f + dx, 0.46f, kWarm);
  Figure(c, {0.471f + dx, 0.462f}, 0.09f, kInk);
  // After the figure, so that the window bar crosses in front of it.
  c.Rect(0.445f + dx, 0.405f, 0.495f + dx, 0.41f, {0.3f, 0.18f, 0.08f});
  c.Glow({0.47f + dx, 0.86f}, 0.12f, accent, 0.25f);
  c.Each([&](int x, int y, float u, float v) {  // ground fog
    float band = std::clamp(1 - std::fabs(v - 0.84f) / 0.08f, 0.0f, 1.0f);
    c.Blend(x, y, {0.13f, 0.13f, 0.15f}, band * Fbm(u * 5, v * 18, 21) * 0.45f);
  });
  c.Grain(0.035f, 5);
  c.Vignette(0.7f);
}

void PaintCorridor(Canvas& c, Col accent) {
  const float L = 0.42f, R = 0.58f, T = 0.33f, B = 0.6f;  // the far wall
  Col wall{0.085f, 0.075f, 0.055f}, floor{0.1f, 0.062f, 0.038f};
  c.Polygon({{0, 0}, {1, 0}, {R, T}, {L, T}}, {0.05f, 0.048f, 0.045f});
  c.Polygon({{0, 0}, {L, T}, {L, B}, {0, 1}}, wall);
  c.Polygon({{1, 0}, {R, T}, {R, B}, {1, 1}}, wall);
  c.Polygon({{0, 1}, {L, B}, {R, B}, {1, 1}}, floor);
  c.Rect(L, T, R, B, {0.15f, 0.125f, 0.095f});
  // Wallpaper stripes: vertical on the side walls, closer together with depth.
  for (int i = 1; i < 26; ++i) {
    // Perspective spacing: t runs from 0.26 at i = 1 to 0.90 at i = 25, in shrinking steps that do
    // not reach the far wall at 1.
    float t = 1 - 1 / (1 + static_cast<float>(i) * 0.35f);
    for (int side = 0; side < 2; ++side) {
      float x = side ? 1 - t * (1 - R) : t * L;
      // Depth along the wall, 0 at the picture's edge and 1 at the far wall; it places the
      // stripe's ends on the slanting ceiling and floor lines and thins the stripe towards a fifth
      // of its width.
      float k = side ? (1 - x) / (1 - R) : x / L;
      float top = T * k, bottom = 1 - (1 - B) * k, w = 0.006f * (1 - k * 0.8f);
      c.Polygon({{x - w, top}, {x + w, top}, {x + w, bottom}, {x - w, bottom}}, {0.05f, 0.045f, 0.03f}, 0.7f);
    }
  }
  for (int i = 0; i <= 8; ++i) {  // floor boards run towards the far wall
    float u = static_cast<float>(i) / 8.0f;
    c.Line({u, 1}, {L + (R - L) * u, B}, 0.004f, {0.045f, 0.028f, 0.016f});
  }
  c.Each([&](int x, int y, float u, float v) {  // wood and damp
    if (v > B && Fbm(u * 40, v * 4, 3) > 0.6f) c.Blend(x, y, {0.06f, 0.035f, 0.02f}, 0.5f);
    if (v < 0.85f && (u < L || u > R) && Fbm(u * 8, v * 8, 9) > 0.62f) c.Blend(x, y, {0.04f, 0.04f, 0.02f}, 0.5f);
  });
  // A door at the end stands ajar; light spills through the gap.
  c.Rect(0.465f, 0.42f, 0.535f, B, {0.06f, 0.04f, 0.025f});
  c.Rect(0.503f, 0.425f, 0.512f, B, Mix(kWarm, accent, 0.35f));
  c.Polygon({{0.503f, B}, {0.512f, B}, {0.66f, 1}, {0.44f, 1}}, Mix(kWarm, accent, 0.5f), 0.18f);
  c.Glow({0.5f, 0.17f}, 0.3f, {0.5f, 0.42f, 0.3f}, 0.25f);
  c.Disc({0.5f, 0.08f}, 0.025f, {0.9f, 0.8f, 0.6f}, 1, 0.3f);
  c.Glow({0.508f, 0.52f}, 0.16f, accent, 0.3f);
  Figure(c, {0.485f, 0.62f}, 0.3f, kInk);
  c.Grain(0.04f, 17);
  c.Vignette(0.85f);
}

void PaintTally(Canvas& c, Col accent) {
  // Writes each pixel outright, so this has to run before the light and the scratches. The plaster
  // noise scales u by the aspect to keep its grain square on a wide picture.
  c.Each([&](int x, int y, float u, float v) {
    float n = Fbm(u * 9 * c.aspect(), v * 9, 31, 5);
    float k = 0.75f + n * 0.5f;
    Col base{0.2f * k, 0.185f * k, 0.16f * k};
    float stain = Fbm(u * 3, v * 3, 41);
    if (stain > 0.58f) base = Mix(base, {0.08f, 0.06f, 0.035f}, std::min(1.0f, (stain - 0.58f) * 4));
    if (v > 0.55f) base = Mix(base, {0.09f, 0.05f, 0.03f}, Fbm(u * 30, v * 2, 51) * (v - 0.55f) * 1.2f);  // drips
    c.At(x, y) = base;
  });
  c.Glow({0.25f, 0.1f}, 0.9f, {0.22f, 0.18f, 0.12f}, 0.35f);
  // Draws a shaky stroke in six pieces, with the joints shifted sideways by up to 0.003 and the
  // last one exactly on b. For each piece a wider dark line goes down first, a little right and
  // below, so the stroke looks cut into the wall.
  auto scratch = [&](Vec2 a, Vec2 b, Col col, int seed) {
    const int n = 6;
    Vec2 prev = a;
    for (int i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / n;
      Vec2 p{a.x + (b.x - a.x) * t + (Hash(i, seed, 61) - 0.5f) * 0.006f, a.y + (b.y - a.y) * t};
      if (i == n) p = b;
      c.Line({prev.x + 0.002f, prev.y + 0.004f}, {p.x + 0.002f, p.y + 0.004f}, 0.018f, {0.03f, 0.025f, 0.02f}, 0.8f);
      c.Line(prev, p, 0.013f, col);
      prev = p;
    }
  };
  Col pale{0.62f, 0.58f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    float x = 0.56f + 0.065f * static_cast<float>(i);
    scratch({x + (Hash(i, 1, 71) - 0.5f) * 0.01f, 0.16f + Hash(i, 2, 71) * 0.03f}, {x + (Hash(i, 3, 71) - 0.5f) * 0.02f, 0.54f - Hash(i, 4, 71) * 0.03f}, pale, i);
  }
  // Crosses the four strokes, which stand at x from about 0.56 to 0.76, and is drawn last to lie
  // over them.
  scratch({0.52f, 0.46f}, {0.79f, 0.23f}, accent, 9);
  c.Grain(0.03f, 23);
  c.Vignette(0.8f);
}

}  // namespace

// Built once on first use, so the reference stays valid. A name added here needs a branch in
// PaintAdCardArt as well, or a card that loads would get no picture.
const std::vector<std::string>& AdCardArtNames() {
  static const std::vector<std::string> names{"house", "corridor", "tally"};
  return names;
}

std::shared_ptr<Image2D> PaintAdCardArt(std::string_view art, Rgba accentRgba, int width, int height) {
  // Too small a size gives null, as an unknown name does below; this also keeps Gradient's
  // division by h_ - 1 away from zero.
  if (width < 16 || height < 16) return nullptr;
  Canvas c(width, height);
  Col accent = FromRgba(accentRgba);
  if (art == "house") PaintHouse(c, accent);
  else if (art == "corridor") PaintCorridor(c, accent);
  else if (art == "tally") PaintTally(c, accent);
  else return nullptr;
  return c.ToImage();
}

}  // namespace fd
