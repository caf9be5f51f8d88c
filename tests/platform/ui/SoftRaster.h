/*
 * Rasterise fills a SoftImage with the clear colour, then walks the batches and their index
 * triples in list order, so later triangles blend over earlier ones. For each pixel centre inside
 * a triangle it interpolates vertex colour and texture position, multiplies by a Sample of the
 * batch's image if there is one, and blends the result in. Tests can read the finished picture
 * through at or CountRed.
 */
#pragma once
// A small CPU rasteriser for DrawList2D: what a GL renderer would draw with straight-alpha
// blending, so UI tests can check pixels without a GPU.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/Math.h"

namespace fd::test {

struct SoftImage {
  int width = 0, height = 0;
  std::vector<Rgba> px;
  Rgba& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
  const Rgba& at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

inline Rgba Sample(const Image2D& img, float u, float v) {
  // Bilinear, clamped to the edge, as a GL_LINEAR / CLAMP_TO_EDGE texture.
  float x = u * img.width - 0.5f, y = v * img.height - 0.5f;
  // floor matters left of the first texel centre: at u = 0, x is -0.5, giving x0 = -1 and fx =
  // 0.5, and both texels clamp to column 0. A plain cast would give x0 = 0 and a negative weight.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto texel = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, img.width - 1);
    ty = std::clamp(ty, 0, img.height - 1);
    const auto p = img.Texel(tx, ty);
    return Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
  };
  Rgba a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  auto mix = [](Rgba p, Rgba q, float t) {
    return Rgba(p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t);
  };
  return mix(mix(a, b, fx), mix(c, d, fx), fy);
}

inline SoftImage Rasterise(const DrawList2D& list, int width, int height, Rgba clear = {0, 0, 0, 1}) {
  SoftImage out;
  out.width = width;
  out.height = height;
  out.px.assign(static_cast<std::size_t>(width) * height, clear);
  for (const Batch2D& batch : list.batches) {
    // A leftover of one or two indices at the end of a batch is ignored.
    for (std::uint32_t i = batch.firstIndex; i + 3 <= batch.firstIndex + batch.indexCount; i += 3) {
      const Vertex2D* v[3] = {&list.vertices[list.indices[i]], &list.vertices[list.indices[i + 1]],
                              &list.vertices[list.indices[i + 2]]};
      auto edge = [](const Vertex2D& a, const Vertex2D& b, float px, float py) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
      };
      // Twice the signed area. Zero is skipped because the weights below divide by it. A negative
      // value means the opposite winding, and swapping two corners lets both windings draw with
      // positive weights inside.
      float area = edge(*v[0], *v[1], v[2]->x, v[2]->y);
      if (area == 0) continue;
      if (area < 0) {
        std::swap(v[1], v[2]);
        area = -area;
      }
      int x0 = std::max(0, static_cast<int>(std::floor(std::min({v[0]->x, v[1]->x, v[2]->x}))));
      int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({v[0]->x, v[1]->x, v[2]->x}))));
      int y0 = std::max(0, static_cast<int>(std::floor(std::min({v[0]->y, v[1]->y, v[2]->y}))));
      int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({v[0]->y, v[1]->y, v[2]->y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          float px = x + 0.5f, py = y + 0.5f;
          float w[3];
          bool inside = true;
          for (int e = 0; e < 3; ++e) {
            // Edge e lies opposite corner e, so w[e] / area is that corner's weight, and the three
            // weights sum to 1.
            const Vertex2D& a = *v[(e + 1) % 3];
            const Vertex2D& b = *v[(e + 2) % 3];
            w[e] = edge(a, b, px, py);
            float dx = b.x - a.x, dy = b.y - a.y;
            // Pixels on an edge belong to exactly one of the two triangles sharing it.
            bool owns = dy > 0 || (dy == 0 && dx < 0);
            // Two neighbours with the same winding run their shared edge in opposite directions,
            // so dy, or dx on a level edge, flips sign and one of them owns it. Without this a
            // translucent quad would blend twice along its diagonal.
            if (w[e] < 0 || (w[e] == 0 && !owns)) inside = false;
          }
          if (!inside) continue;
          float l0 = w[0] / area, l1 = w[1] / area, l2 = w[2] / area;
          float u = l0 * v[0]->u + l1 * v[1]->u + l2 * v[2]->u;
          float tv = l0 * v[0]->v + l1 * v[1]->v + l2 * v[2]->v;
          auto ch = [&](std::uint8_t Vertex2D::*m) {
            return (l0 * (v[0]->*m) + l1 * (v[1]->*m) + l2 * (v[2]->*m)) / 255.0f;
          };
          Rgba c(ch(&Vertex2D::r), ch(&Vertex2D::g), ch(&Vertex2D::b), ch(&Vertex2D::a));
          if (batch.image) {
            Rgba t = Sample(*batch.image, u, tv);
            c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
          }
          Rgba& d = out.at(x, y);
          // White at alpha 0.5 over opaque black gives 0.5 in each colour channel and alpha 0.5 +
          // 1 * 0.5 = 1.
          d = {c.r * c.a + d.r * (1 - c.a), c.g * c.a + d.g * (1 - c.a), c.b * c.a + d.b * (1 - c.a),
               c.a + d.a * (1 - c.a)};
        }
    }
  }
  return out;
}

/// Pixels in [x0, x1) x [y0, y1) whose red channel exceeds threshold.
inline int CountRed(const SoftImage& img, int x0, int y0, int x1, int y1, float threshold = 0.5f) {
  int n = 0;
  // Clipping to the image matters because at does no bounds check; a rectangle wholly outside
  // counts 0.
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += img.at(x, y).r > threshold ? 1 : 0;
  return n;
}

/// Writes the image as a PNG into $FIVEDAYS_TEST_DUMP when that is set (for looking at it).
void DumpIfAsked(const SoftImage& img, const std::string& name);

}  // namespace fd::test
