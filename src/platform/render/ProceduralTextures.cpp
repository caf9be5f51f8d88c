/*
 * Draws tileable textures from formulas, loads image files, and turns either into mip levels. A
 * shader maps a point of the unit square to a colour; RenderRows samples it for each pixel and
 * MipChain halves the picture down to 1 x 1. BakedProceduralLevels and BakedProceduralTexture keep
 * the levels in the baked cache under name and size, and draw only when no fitting entry is found.
 * Futures carry levels from pool tasks to whoever asked; prefetched ones wait in EarlyReads until
 * taken. GetTextureImage keeps full-size pictures in memory separately.
 */
#include "platform/render/ProceduralTextures.h"

#include <stb_image.h>
#include <stb_perlin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "platform/core/BakedCache.h"
#include "platform/core/FileReader.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"

namespace fd {
namespace {

struct Col {
  float r, g, b;
};
Col operator*(Col c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col Mix(Col a, Col b, float t) { return a * (1.0f - t) + b * t; }

// Smoothstep: flat at 0 and 1 outside the edges, which must differ because their distance is the
// divisor. A quarter of the way gives 0.0625 * 2.5 = 0.156.
float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Integer hash to [0, 1).
float Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t seed = 0) {
  std::uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, so the result cannot round up to 1; Wood needs that when it cuts
  // a doubled hash to 0 or 1.
  return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Tileable noise in [-1, 1] over the unit square: cells x cells lattice, power of two.
float Noise(float u, float v, int cells, float z = 0.0f) {
  // Passing cells as the wrap makes opposite edges meet. z picks a slice of the noise, so shaders
  // pass different values to get different patterns.
  return stb_perlin_noise3(u * static_cast<float>(cells), v * static_cast<float>(cells), z, cells, cells, 0);
}

// Tileable fractal noise; each octave doubles the lattice.
float Fbm(float u, float v, int cells, int octaves, float z = 0.0f) {
  float sum = 0, amp = 0.5f, norm = 0;
  // The noise wraps at 256 cells at most, so finer octaves are left out and norm counts only those
  // summed: 128 cells with 3 octaves uses 128 and 256 and divides by 0.75. Starting above 256, or
  // with no octaves, would divide 0 by 0.
  for (int i = 0; i < octaves && cells <= 256; ++i, cells *= 2, amp *= 0.5f) {
    sum += Noise(u, v, cells, z + static_cast<float>(i) * 7.31f) * amp;
    norm += amp;
  }
  return sum / norm;
}

// Tileable noise stretched along u: few cells across u, many along v (wood grain).
float Grain(float u, float v, int cellsU, int cellsV, float z) {
  return stb_perlin_noise3(u * static_cast<float>(cellsU), v * static_cast<float>(cellsV), z, cellsU, cellsV, 0);
}

using Shader = std::function<Col(float u, float v)>;

// Rows [y0, y1) of a size x size picture; each pixel depends on its place only, so bands of rows
// may be made on different threads.
void RenderRows(Image2D& img, const Shader& shade, int y0, int y1) {
  const int size = img.width;
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < size; ++x) {
      // Sampling pixel centres keeps u and v strictly between 0 and 1: at size 512 the last is
      // 511.5 / 512 = 0.999. Shaders rely on this when they cut u * 8 down to an index of at most
      // 7.
      Col c = shade((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv);
      std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(Clamp01(c.r) * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(Clamp01(c.g) * 255.0f + 0.5f);
      p[2] = static_cast<std::uint8_t>(Clamp01(c.b) * 255.0f + 0.5f);
      p[3] = 255;
    }
  }
}

std::shared_ptr<Image2D> Blank(int size) {
  auto img = std::make_shared<Image2D>();
  img->width = img->height = size;
  img->rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  return img;
}

std::shared_ptr<Image2D> Render(int size, const Shader& shade) {
  auto img = Blank(size);
  RenderRows(*img, shade, 0, size);
  return img;
}

// Floor boards running along u: 8 rows, two boards per row with staggered joints.
Col Wood(float u, float v) {
  const int rows = 8;
  float rv = v * static_cast<float>(rows);
  auto row = static_cast<std::uint32_t>(std::min(rows - 1, static_cast<int>(rv)));
  float inRow = rv - static_cast<float>(row);
  // The row's hash shifts its boards sideways. With offset 0.6, u = 0.7 gives along 1.3, wrapped
  // to 0.3: board 0, 0.6 of the way along it.
  float offset = Hash(row, 1, 11);
  float along = u + offset;
  along -= std::floor(along);
  auto board = static_cast<std::uint32_t>(along * 2.0f);
  float inBoard = along * 2.0f - static_cast<float>(board);
  // Numbers the boards 0 to 15. Tone, grain slice and knot all come from id, so it must stay the
  // same across a board, also where the board wraps round the picture's edge.
  std::uint32_t id = row * 2 + ((board + static_cast<std::uint32_t>(offset * 2.0f)) & 1u);
  float tone = 0.78f + 0.4f * Hash(id, 3, 5);
  float z = static_cast<float>(id) * 3.7f;
  // Grain: long streaks bent by low-frequency noise, plus growth rings.
  float warp = Grain(u, v, 2, 8, z) * 2.5f;
  float rings = std::sin((inRow * 9.0f + warp) * 6.2831853f * 1.5f);
  float streak = Grain(u, v, 4, 128, z + 1.3f) * 0.5f + 0.5f;
  float g = 0.55f * streak + 0.45f * (rings * 0.5f + 0.5f);
  Col light{0.50f, 0.33f, 0.19f}, dark{0.27f, 0.16f, 0.08f};
  Col c = Mix(dark, light, g) * tone;
  // Knots now and then.
  float kx = Hash(id, 7, 2) * 0.8f + 0.1f, ky = 0.3f + 0.4f * Hash(id, 9, 4);
  // About 35 boards in 100 get a knot. kx stays within 0.1 to 0.9 and ky within 0.3 to 0.7, so the
  // knot, which fades out at k = 0.2 (0.067 of a board, 0.09 of a row), is not cut off by an edge.
  if (Hash(id, 13, 1) < 0.35f) {
    // Stretched along the grain, a dark heart inside lighter rings.
    float dx = (inBoard - kx) * 3.0f, dy = (inRow - ky) * 2.2f;
    float k = std::sqrt(dx * dx + dy * dy);
    float ringsK = 0.5f + 0.5f * std::sin(k * 70.0f);
    c = c * (0.5f + 0.5f * Smooth(0.02f, 0.08f, k)) * (1.0f - 0.18f * ringsK * (1.0f - Smooth(0.08f, 0.2f, k)));
  }
  // Dark seams between rows and at board ends, a little wear.
  float seam = std::min(Smooth(0.0f, 0.035f, inRow), Smooth(0.0f, 0.035f, 1.0f - inRow));
  float joint = std::min(Smooth(0.0f, 0.006f, inBoard), Smooth(0.0f, 0.006f, 1.0f - inBoard));
  float wear = 0.9f + 0.1f * Fbm(u, v, 4, 3, 5.0f);
  // Taking the smaller value keeps the crossing of a seam and a joint from being darkened twice;
  // 35% of the brightness is left there.
  return c * (0.35f + 0.65f * std::min(seam, joint)) * wear;
}

// Old striped wallpaper with a small diamond motif, yellowed in patches.
Col Wallpaper(float u, float v) {
  const int stripes = 8;
  float su = u * static_cast<float>(stripes);
  float inStripe = su - std::floor(su);
  Col paper{0.62f, 0.58f, 0.47f}, stripe{0.45f, 0.44f, 0.37f}, motif{0.36f, 0.31f, 0.24f};
  // Leaves 0 to 0.58 of the stripe plain; the middle of that, 0.29, is where the diamond is
  // centred.
  float band = Smooth(0.58f, 0.6f, inStripe) * (1.0f - Smooth(0.94f, 0.96f, inStripe));
  Col c = Mix(paper, stripe, band);
  // A diamond every cell in the plain part of the stripe.
  float cv = v * static_cast<float>(stripes * 2);
  float inCell = cv - std::floor(cv);
  // A stripe is 1/8 wide and a cell 1/16 high, so dx is doubled to measure both in cell heights.
  // Otherwise the diamond would be stretched sideways.
  float dx = std::fabs(inStripe - 0.29f) * 2.0f, dy = std::fabs(inCell - 0.5f);
  float diamond = 1.0f - Smooth(0.16f, 0.2f, dx + dy);
  float ring = Smooth(0.1f, 0.12f, dx + dy);
  c = Mix(c, motif, diamond * ring * 0.85f);
  // Fine thin line at the stripe edges.
  float line = 1.0f - Smooth(0.0f, 0.01f, std::fabs(inStripe - 0.56f));
  c = Mix(c, motif, line * 0.6f);
  float age = Fbm(u, v, 2, 4, 3.0f);
  float fibre = Noise(u, v, 128, 9.0f) * 0.04f;
  Col yellow{0.55f, 0.47f, 0.30f};
  c = Mix(c, yellow, Smooth(0.05f, 0.5f, age) * 0.35f);
  return c * (0.94f + fibre + 0.06f * age);
}

// 4 x 4 square tiles with grout, each a slightly different white.
Col Tiles(float u, float v) {
  const int n = 4;
  float tu = u * static_cast<float>(n), tv = v * static_cast<float>(n);
  auto ix = static_cast<std::uint32_t>(tu), iy = static_cast<std::uint32_t>(tv);
  float fu = tu - static_cast<float>(ix), fv = tv - static_cast<float>(iy);
  // Distance to the nearest side, 0 to 0.5 of a tile. Grout ends at 0.022 and the bevel at 0.06,
  // so at 0.03 the tile is fully there but still shaded.
  float edge = std::min(std::min(fu, 1.0f - fu), std::min(fv, 1.0f - fv));
  float tone = 0.88f + 0.1f * Hash(ix, iy, 21);
  Col tile = Col{0.86f, 0.87f, 0.84f} * tone;
  tile = tile * (0.96f + 0.04f * Noise(u, v, 64, 2.0f));
  float bevel = Smooth(0.015f, 0.06f, edge);
  tile = tile * (0.8f + 0.2f * bevel);
  Col grout = Col{0.36f, 0.35f, 0.32f} * (0.9f + 0.15f * Fbm(u, v, 16, 2, 4.0f));
  float g = Smooth(0.012f, 0.022f, edge);
  Col c = Mix(grout, tile, g);
  float dirt = Smooth(0.2f, 0.7f, Fbm(u, v, 4, 4, 8.0f));
  return c * (1.0f - 0.18f * dirt);
}

// Painted plaster: off-white, cloudy, with a fine grain.
Col Plaster(float u, float v) {
  float cloud = Fbm(u, v, 4, 5, 1.0f);
  float grain = Noise(u, v, 256, 3.0f);
  Col base{0.80f, 0.78f, 0.73f};
  return base * (0.93f + 0.09f * cloud + 0.035f * grain);
}

// Plaster with brown water stains that have darker rims.
Col Stains(float u, float v) {
  Col c = Plaster(u, v) * 0.92f;
  float s = Fbm(u, v, 4, 5, 12.0f) + 0.25f * Fbm(u, v, 16, 3, 14.0f);
  float inside = Smooth(0.12f, 0.2f, s);
  // Strongest at s = 0.2 and gone at 0.3: s = 0.25 gives 1 * (1 - 0.5) = 0.5.
  float rim = inside * (1.0f - Smooth(0.2f, 0.3f, s));
  Col stain{0.48f, 0.40f, 0.27f}, rimCol{0.33f, 0.26f, 0.16f};
  c = Mix(c, stain, inside * 0.4f);
  c = Mix(c, rimCol, rim * 0.45f);
  float mould = Smooth(0.35f, 0.5f, Fbm(u, v, 32, 2, 20.0f)) * inside;
  return Mix(c, Col{0.18f, 0.19f, 0.14f}, mould * 0.4f);
}

Col Concrete(float u, float v) {
  float cloud = Fbm(u, v, 4, 5, 30.0f);
  float speck = Noise(u, v, 256, 31.0f);
  // Only noise above 0.55 makes a pit, which keeps pits sparse; from 0.7 on it is at full depth.
  float pit = Smooth(0.55f, 0.7f, Noise(u, v, 128, 32.0f));
  Col c = Col{0.47f, 0.47f, 0.45f} * (0.9f + 0.15f * cloud + 0.06f * speck);
  return c * (1.0f - 0.35f * pit);
}

// Bare brick in running bond: 8 courses of 4 bricks, each a different burnt red, in grey mortar.
Col Brick(float u, float v) {
  const float rows = 8.0f, perRow = 4.0f;
  float tv = v * rows;
  auto row = static_cast<std::uint32_t>(tv);
  // Odd rows shift by half a brick, and the remainder below joins the two halves of a brick cut by
  // the picture's edge. In row 1, u = 0.95 gives tu 4.3 and column 0, as u = 0.05 does with 0.7,
  // so both halves get one tone.
  float tu = u * perRow + ((row & 1u) ? 0.5f : 0.0f);
  auto col = static_cast<std::uint32_t>(tu) % static_cast<std::uint32_t>(perRow);
  float fu = tu - std::floor(tu), fv = tv - static_cast<float>(row);
  float edge = std::min(std::min(fu, 1.0f - fu) * (rows / perRow) * 0.5f, std::min(fv, 1.0f - fv));
  float tone = Hash(col, row, 41);
  Col brick = Mix(Col{0.50f, 0.22f, 0.15f}, Col{0.36f, 0.17f, 0.12f}, tone);
  brick = brick * (0.88f + 0.14f * Fbm(u, v, 16, 3, 42.0f) + 0.05f * Noise(u, v, 256, 43.0f));
  Col mortar = Col{0.42f, 0.41f, 0.38f} * (0.9f + 0.1f * Noise(u, v, 128, 44.0f));
  Col c = Mix(mortar, brick, Smooth(0.04f, 0.08f, edge));
  float soot = Smooth(0.3f, 0.75f, Fbm(u, v, 4, 4, 45.0f));
  return c * (1.0f - 0.25f * soot);
}

Col Fabric(float u, float v) {
  const float threads = 128.0f;
  // A whole number of waves fits the square, so the weave goes on across the edges; at 512 pixels
  // a wave is 4 pixels long.
  float wu = std::sin(u * threads * 6.2831853f), wv = std::sin(v * threads * 6.2831853f);
  float weave = 0.5f + 0.25f * (wu * 0.5f + 0.5f) + 0.25f * (wv * 0.5f + 0.5f);
  float fuzz = Fbm(u, v, 32, 3, 40.0f);
  return Col{0.55f, 0.55f, 0.55f} * (0.78f + 0.22f * weave + 0.08f * fuzz);
}

Col Metal(float u, float v) {
  // u and v are swapped, so the streaks run along v: 2 cells that way, 256 across u.
  float brushed = Grain(v, u, 2, 256, 50.0f);
  float cloud = Fbm(u, v, 4, 4, 51.0f);
  return Col{0.62f, 0.63f, 0.64f} * (0.9f + 0.06f * brushed + 0.08f * cloud);
}

Col Checker(float u, float v) {
  // Eight squares each way, an even number, so the pattern also alternates across the edges.
  bool odd = ((static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) & 1) != 0;
  return odd ? Col{0.85f, 0.85f, 0.85f} : Col{0.25f, 0.25f, 0.25f};
}

// The keys are the names accepted as procedural textures. Pool tasks keep pointers to the entries,
// so the map must not change once built.
const std::map<std::string, Shader, std::less<>>& Shaders() {
  // Never destroyed: a worker may still be making a texture with one while the process exits.
  static const auto* shaders = new std::map<std::string, Shader, std::less<>>{
      {"wood", Wood},         {"wallpaper", Wallpaper}, {"tiles", Tiles},   {"plaster", Plaster},
      {"stains", Stains},     {"concrete", Concrete},   {"fabric", Fabric}, {"metal", Metal},
      {"brick", Brick},       {"checker", Checker},   {"white", [](float, float) { return Col{1, 1, 1}; }}};
  return *shaders;
}

}  // namespace

const std::vector<std::string>& ProceduralTextureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, fn] : Shaders()) n.push_back(name);
    return n;
  }();
  return names;
}

bool IsProceduralTexture(std::string_view name) { return Shaders().count(name) != 0; }

std::shared_ptr<Image2D> MakeProceduralTexture(std::string_view name, int size) {
  auto it = Shaders().find(name);
  if (it == Shaders().end()) return nullptr;
  if (name == "white") size = 4;
  size = std::clamp(size, 4, 2048);
  return Render(size, it->second);
}

// Averages 2 x 2 blocks, rounding to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 gives 2. An odd
// last column or row is dropped: width 5 becomes 2, from columns 0 to 3.
Image2D HalveImage(const Image2D& img) {
  Image2D out;
  out.width = std::max(1, img.width / 2);
  out.height = std::max(1, img.height / 2);
  out.linearFilter = img.linearFilter;
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  // The clamp serves sides of length 1, which have no second row or column: 4 x 1 becomes 2 x 1
  // with its one row read twice.
  auto at = [&](int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(std::min(y, img.height - 1)) * static_cast<std::size_t>(img.width) +
                      static_cast<std::size_t>(std::min(x, img.width - 1))) * 4];
  };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t *a = at(2 * x, 2 * y), *b = at(2 * x + 1, 2 * y), *c = at(2 * x, 2 * y + 1),
                         *d = at(2 * x + 1, 2 * y + 1);
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4];
      for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  return out;
}

// Largest level first, with a side of 1 staying at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1,
// and 512 x 512 makes 10 levels.
TextureLevels MipChain(Image2D level0) {
  TextureLevels t;
  t.levels.push_back(std::move(level0));
  while (t.levels.back().width > 1 || t.levels.back().height > 1) t.levels.push_back(HalveImage(t.levels.back()));
  return t;
}

namespace {

using LevelsPromise = std::promise<std::shared_ptr<const TextureLevels>>;

// Raw RGBA bytes with no sizes written; ReadBakedLevels works those out from the size it is asked
// for. A 512 texture takes 1398100 bytes.
std::string LevelsPayload(const TextureLevels& t) {
  std::string out;
  for (const Image2D& l : t.levels) out.append(l.rgba.begin(), l.rgba.end());
  return out;
}

std::uint64_t LevelsKey(std::string_view name, int size) {
  // Bump the version when a texture's pixels or the entry's layout change, so old entries go unused.
  return baked::Hash("textures-2/" + std::string(name) + "/" + std::to_string(size));
}

std::shared_ptr<TextureLevels> ReadBakedLevels(std::uint64_t key, int size) {
  // The entry keeps a square picture's levels end to end: read straight into them, with no
  // payload-sized copy (a load reads a dozen megabytes). A size that does not fit: made again.
  auto t = std::make_shared<TextureLevels>();
  const bool read = baked::ReadInto("texture", key, [&](std::size_t bytes) -> std::vector<FilePart> {
    std::size_t total = 0;
    // Must halve as HalveImage does, or the total would not match what LevelsPayload wrote. The
    // break is needed because max holds s at 1.
    for (int s = size;; s = std::max(1, s / 2)) {
      total += static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4;
      if (s == 1) break;
    }
    t->levels.clear();
    if (total != bytes) return {};
    std::vector<FilePart> parts;
    for (int s = size;; s = std::max(1, s / 2)) {
      Image2D& l = t->levels.emplace_back();
      l.width = l.height = s;
      l.rgba.resize(static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4);
      parts.push_back({l.rgba.data(), l.rgba.size()});
      if (s == 1) break;
    }
    return parts;
  });
  return read ? t : nullptr;
}

// Makes a procedural texture in bands of rows on the pool; the band that finishes last makes the
// mip chain, bakes the entry and hands the levels over.
void MakeInBands(const Shader& shade, int size, std::uint64_t key, std::shared_ptr<LevelsPromise> done, TaskPool& pool) {
  struct Job {
    std::shared_ptr<Image2D> img;
    std::atomic<int> left;
    std::shared_ptr<LevelsPromise> done;
    std::uint64_t key;
  };
  constexpr int kRows = 64;
  // Rounds up: size 100 gives 163 / 64 = 2 bands, rows 0 to 63 and 64 to 99.
  const int bands = (size + kRows - 1) / kRows;
  auto job = std::make_shared<Job>();
  job->img = Blank(size);
  // Set before the first Post, since a band may finish while others are still being posted.
  job->left = bands;
  job->done = std::move(done);
  job->key = key;
  // The tasks hold shade by reference, so it must outlive them; the entries of Shaders() do.
  for (int b = 0; b < bands; ++b)
    pool.Post([job, &shade, b, size] {
      RenderRows(*job->img, shade, b * kRows, std::min(size, (b + 1) * kRows));
      // fetch_sub returns the count before subtracting, so one band alone sees 1. By then all rows
      // are written and the picture can be moved out.
      if (job->left.fetch_sub(1) != 1) return;
      auto levels = std::make_shared<TextureLevels>(MipChain(std::move(*job->img)));
      // Written before set_value, which gives the levels away.
      baked::Write("texture", job->key, LevelsPayload(*levels));
      job->done->set_value(std::move(levels));
    });
}

}  // namespace

// Does not wait for the levels. A pool task tries the baked entry first; on a miss it posts the
// bands and ends without waiting for them, so no pool thread is blocked. An unknown name gives a
// ready future holding null. The tasks hold pool by reference, so it must outlive them.
std::shared_future<std::shared_ptr<const TextureLevels>> BakedProceduralLevels(std::string_view name, int size,
                                                                               TaskPool& pool) {
  auto done = std::make_shared<LevelsPromise>();
  std::shared_future<std::shared_ptr<const TextureLevels>> result = done->get_future().share();
  auto it = Shaders().find(name);
  if (it == Shaders().end()) {
    done->set_value(nullptr);
    return result;
  }
  if (name == "white") size = 4;
  // Settled before the key is made, so requests for 3000 and 2048 share one entry.
  size = std::clamp(size, 4, 2048);
  const std::uint64_t key = LevelsKey(name, size);
  const Shader* shade = &it->second;
  pool.Post([shade, size, key, done, &pool] {
    if (auto levels = ReadBakedLevels(key, size)) done->set_value(std::move(levels));
    else MakeInBands(*shade, size, key, done, pool);
  });
  return result;
}

std::shared_ptr<Image2D> BakedProceduralTexture(std::string_view name, int size) {
  // On the calling thread: a caller may itself be one of the pool's tasks.
  auto it = Shaders().find(name);
  if (it == Shaders().end()) return nullptr;
  if (name == "white") size = 4;
  size = std::clamp(size, 4, 2048);
  const std::uint64_t key = LevelsKey(name, size);
  std::shared_ptr<TextureLevels> levels = ReadBakedLevels(key, size);
  if (!levels) {
    // The whole mip chain is made and baked though just level 0 is returned, because
    // BakedProceduralLevels reads the same entry.
    levels = std::make_shared<TextureLevels>(MipChain(std::move(*Render(size, it->second))));
    baked::Write("texture", key, LevelsPayload(*levels));
  }
  return std::make_shared<Image2D>(std::move(levels->levels[0]));
}

std::shared_future<TextureRead> ReadTextureLevels(const std::string& name, TaskPool& pool) {
  if (IsProceduralTexture(name)) {
    auto levels = BakedProceduralLevels(name, 512, pool);
    // Deferred, so no thread is started: the wrapper runs in the first get or wait, which blocks
    // until the levels are there. Until then wait_for reports deferred, not ready.
    return std::async(std::launch::deferred, [levels] { return TextureRead{levels.get(), {}}; }).share();
  }
  auto done = std::make_shared<std::promise<TextureRead>>();
  std::shared_future<TextureRead> result = done->get_future().share();
  pool.Post([name, done] {
    TextureRead r;
    // A failed load leaves levels null and the reason in r.error; the promise is set either way,
    // so a waiter gets an answer.
    if (auto img = LoadImageAsset(name, &r.error)) r.levels = std::make_shared<TextureLevels>(MipChain(std::move(*img)));
    done->set_value(std::move(r));
  });
  return result;
}

namespace {
struct EarlyReads {
  std::mutex mutex;
  std::map<std::string, std::shared_future<TextureRead>, std::less<>> reads;
};
EarlyReads& Early() {
  static EarlyReads early;
  return early;
}
}  // namespace

void PrefetchTextureLevels(const std::string& name) {
  EarlyReads& e = Early();
  std::lock_guard lock(e.mutex);
  // Check and insertion share one lock, so two prefetches of a name start one read.
  if (!e.reads.count(name)) e.reads.emplace(name, ReadTextureLevels(name));
}

// Hands a prefetched read over once; a later call for the same name starts a new one. The lock
// ends with the inner block, so it is not held while a read is started.
std::shared_future<TextureRead> TakeOrReadTextureLevels(const std::string& name) {
  {
    EarlyReads& e = Early();
    std::lock_guard lock(e.mutex);
    if (auto it = e.reads.find(name); it != e.reads.end()) {
      auto read = std::move(it->second);
      e.reads.erase(it);
      return read;
    }
  }
  return ReadTextureLevels(name);
}

bool IsTextureSetting(const std::string& key, const std::string& value) {
  // "exture" matches both "texture" and "mainTexture".
  return key.find("exture") != std::string::npos && CheckAssetPath(value).empty();
}

std::shared_ptr<Image2D> ReadTextureImage(const std::string& name, std::string* error) {
  if (IsProceduralTexture(name)) return BakedProceduralTexture(name);
  return LoadImageAsset(name, error);
}

std::shared_ptr<Image2D> LoadImageAsset(const std::string& assetPath, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Image2D> {
    if (error) *error = "image '" + assetPath + "': " + why;
    return nullptr;
  };
  FileRead file = ReadAsset(assetPath, FileKind::Texture);
  if (!file) return fail(file.problem);
  if (file.bytes.empty()) return fail("file is empty");
  const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
  const std::size_t bytes = file.bytes.size();
  int w = 0, h = 0, comp = 0;
  // Check the header's size before decoding, so a hostile file cannot ask for gigabytes.
  if (!stbi_info_from_memory(data, static_cast<int>(bytes), &w, &h, &comp)) return fail(stbi_failure_reason());
  // Caps the decoded picture at 4096 * 4096 * 4 bytes, 64 MiB.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return fail("picture larger than 4096 x 4096");
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(bytes), &w, &h, &comp, 4);
  if (!pixels) return fail(stbi_failure_reason());
  auto img = std::make_shared<Image2D>();
  img->width = w;
  img->height = h;
  // The pixels are stb's to free, so they are copied out first.
  img->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return img;
}

// The lock is held during the read, so threads asking for one name load it once, while requests
// for other names wait too. Failures are not cached: a failed name is tried again and can report
// its error anew. A hit leaves error untouched.
std::shared_ptr<const Image2D> GetTextureImage(const std::string& name, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Image2D>, std::less<>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const Image2D> img = ReadTextureImage(name, error);
  if (img) cache.emplace(name, img);
  return img;
}

}  // namespace fd
