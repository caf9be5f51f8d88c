/*
 * Answers shortest-path queries on a grid laid over the house floor. The constructor marks once
 * which cells an agent of the given radius can stand in, and Find then searches those cells,
 * keeping its costs in arrays that are reused from query to query. A query stamp tells current
 * costs from old ones, so nothing is cleared between searches. Because Find writes to that shared
 * state, one grid can serve one search at a time.
 */
#pragma once
// A plain grid A* over the house's floor, the yardstick for the navigation mesh's path query:
// 8-connected cells, no corner cutting, octile distance as heuristic, a binary heap.
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "tests/fixtures/nav/HouseFixture.h"

namespace fd::bench {

class GridAStar {
 public:
  GridAStar(const fixtures::HouseFixture& house, float cell, float radius) : cell_(cell) {
    w_ = static_cast<int>(std::ceil(fixtures::HouseFixture::kWidth / cell));
    h_ = static_cast<int>(std::ceil(fixtures::HouseFixture::kDepth / cell));
    walk_.assign(static_cast<std::size_t>(w_ * h_), 1);
    for (int z = 0; z < h_; ++z)
      for (int x = 0; x < w_; ++x) {
        // A cell is judged by its centre: with cells of 0.1, cell 0 is tested at 0.05.
        float px = (static_cast<float>(x) + 0.5f) * cell, pz = (static_cast<float>(z) + 0.5f) * cell;
        // Solids whose top is at or below 0.3 do not block. The others are widened by the radius
        // on each side, so the search can treat the agent as a point.
        for (const auto& b : house.solids)
          if (b.max.y > 0.3f && px > b.min.x - radius && px < b.max.x + radius && pz > b.min.z - radius &&
              pz < b.max.z + radius)
            walk_[static_cast<std::size_t>(z * w_ + x)] = 0;
      }
    g_.assign(walk_.size(), 0);
    stamp_.assign(walk_.size(), 0);
  }

  /// Length of the shortest grid path between two floor points, or -1.
  float Find(Vec3 from, Vec3 to) {
    const int s = Index(from), t = Index(to);
    if (s < 0 || t < 0 || !walk_[static_cast<std::size_t>(s)] || !walk_[static_cast<std::size_t>(t)]) return -1;
    // Stamps start at 0 and the first query uses 1, so each cell begins as unvisited.
    ++now_;
    using Entry = std::pair<float, int>;
    // std::greater puts the smallest estimate on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    Set(s, 0);
    open.push({Heuristic(s, t), s});
    static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open.empty()) {
      auto [f, i] = open.top();
      open.pop();
      const float gi = g_[static_cast<std::size_t>(i)];
      // A cell is pushed again whenever a cheaper way to it is found, and its older entries stay
      // in the heap. They show a larger estimate than the current cost gives, and the small margin
      // absorbs rounding.
      if (f > gi + Heuristic(i, t) + 1e-4f) continue;  // a stale entry
      // Costs are in cell steps, so the cell size turns them into a length. The heuristic never
      // overestimates, so the first arrival at the target is the shortest.
      if (i == t) return gi * cell_;
      const int x = i % w_, z = i / w_;
      for (int k = 0; k < 8; ++k) {
        int nx = x + dx[k], nz = z + dz[k];
        if (nx < 0 || nz < 0 || nx >= w_ || nz >= h_ || !Walk(nx, nz)) continue;
        // A diagonal step needs both cells beside it free. They are inside the grid because nx and
        // nz have passed the range check.
        if (k >= 4 && (!Walk(x + dx[k], z) || !Walk(x, z + dz[k]))) continue;
        int n = nz * w_ + nx;
        float ng = gi + (k < 4 ? 1.0f : 1.41421356f);
        if (stamp_[static_cast<std::size_t>(n)] == now_ && g_[static_cast<std::size_t>(n)] <= ng) continue;
        Set(n, ng);
        open.push({ng + Heuristic(n, t), n});
      }
    }
    return -1;
  }

 private:
  int Index(Vec3 p) const {
    // With cells of 0.25 and 40 cells per row, x 1.1 and z 0.6 fall in column 4, row 2, index 84.
    int x = static_cast<int>(p.x / cell_), z = static_cast<int>(p.z / cell_);
    return x < 0 || z < 0 || x >= w_ || z >= h_ ? -1 : z * w_ + x;
  }
  bool Walk(int x, int z) const { return walk_[static_cast<std::size_t>(z * w_ + x)] != 0; }
  void Set(int i, float g) {
    stamp_[static_cast<std::size_t>(i)] = now_;
    g_[static_cast<std::size_t>(i)] = g;
  }
  float Heuristic(int a, int b) const {
    // As many diagonal steps as the shorter side allows, then straight ones: 5 across and 2 down
    // cost 5 + 2 * 0.4142, about 5.83.
    float ax = static_cast<float>(std::abs(a % w_ - b % w_)), az = static_cast<float>(std::abs(a / w_ - b / w_));
    return std::max(ax, az) + 0.41421356f * std::min(ax, az);
  }

  float cell_;
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> walk_;
  std::vector<float> g_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t now_ = 0;
};

}  // namespace fd::bench
