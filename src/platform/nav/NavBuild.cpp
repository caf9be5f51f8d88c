// Building the navigation mesh: static geometry in, tile-cache layers out, and the disk cache.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/MeshData.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavInternal.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace fd {

namespace {

// Objects with any of these components are left out of the static geometry, since the mesh would
// keep a hole or floor where they once stood.
bool Moves(const SceneObject& o) {
  return o.GetComponent<NavObstacle>() || o.GetComponent<NavAgent>() || o.GetComponent<Rigidbody>();
}

void AddMesh(NavGeometry& g, const MeshData& mesh, const Mat4& toWorld) {
  // Taken before the new vertices go in. With 24 floats stored, base is 8, and the mesh's index 2
  // becomes 10.
  const int base = static_cast<int>(g.verts.size() / 3);
  for (const Vec3& p : mesh.positions) {
    Vec3 w = toWorld.TransformPoint(p);
    g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
  }
  for (std::uint32_t i : mesh.indices) g.tris.push_back(base + static_cast<int>(i));
}

void AddObject(NavGeometry& g, const SceneObject& o) {
  if (const MeshFilter* f = o.GetComponent<MeshFilter>()) {
    if (auto mesh = f->data()) AddMesh(g, *mesh, o.localToWorld());
    // A MeshFilter settles the matter: box colliders on the same object are ignored, even when the
    // filter has no data.
    return;
  }
  for (const auto& c : o.components()) {
    auto* box = dynamic_cast<const BoxCollider*>(c.get());
    if (!box || box->isTrigger || !box->enabled() || box->IsBeingDestroyed()) continue;
    static const auto unit = GetMesh("box");
    // The shared box mesh is scaled to the collider's size and moved to its center in local space,
    // then follows the object's own transform.
    if (unit) AddMesh(g, *unit, o.localToWorld() * Mat4::TRS(box->center, Quat::Identity(), box->size));
  }
}

// Takes the running hash as input, so several blocks can be chained by passing each result on to
// the next call.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

constexpr std::uint64_t kFnvBasis = 1469598103934665603ull;
constexpr char kCacheMagic[8] = {'F', 'D', 'N', 'A', 'V', 'C', 'A', 'C'};
// Part of both the header and the key. Raise it when the file layout or the build steps change, so
// that older caches are rebuilt.
constexpr std::uint32_t kCacheVersion = 1;
// 64 MiB.
constexpr std::uintmax_t kMaxCacheBytes = 64u << 20;

// Written to disk as raw bytes, so its layout is the file format. The payload follows directly:
// for each layer a 32-bit length and then that many bytes.
struct CacheHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t layerCount;
  std::uint64_t key;
  std::uint64_t payloadHash;
  std::uint64_t payloadBytes;
  dtTileCacheParams tc;
  dtNavMeshParams nm;
};

// Rounded up to a multiple of 4, as Detour aligns the data after the header: 54 would become 56,
// and 56 stays 56.
const int kLayerHeaderSize = (static_cast<int>(sizeof(dtTileCacheLayerHeader)) + 3) & ~3;

bool LayerLooksSound(const std::vector<unsigned char>& data, const NavParams& p) {
  if (data.size() < static_cast<std::size_t>(kLayerHeaderSize)) return false;
  dtTileCacheLayerHeader h;
  // Copied out instead of cast, because the byte vector holds no header object to point at.
  std::memcpy(&h, data.data(), sizeof h);
  if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return false;
  if (h.tx < 0 || h.tx >= p.tw || h.ty < 0 || h.ty >= p.th || h.tlayer < 0 || h.tlayer >= kNavMaxLayersPerTile)
    return false;
  if (h.width != p.cfg.tileSize || h.height != p.cfg.tileSize) return false;
  // The max values are inclusive, so they must stay below width and height.
  if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height) return false;
  // Each cell has three bytes, one each for height, area and connections. A 48 by 48 tile thus
  // needs 6912 bytes after the header, no more and no less.
  return data.size() == static_cast<std::size_t>(kLayerHeaderSize) + std::size_t{h.width} * h.height * 3;
}

}  // namespace

NavGeometry GatherNavGeometry(Scene& scene) {
  NavGeometry g;
  // Nested sources can reach the same object twice; its triangles must go in once.
  std::unordered_set<const SceneObject*> seen;
  // A lambda cannot name itself, so it is handed in as self for the recursion.
  auto visit = [&](const SceneObject& o, bool children, auto&& self) -> void {
    // Returning here also skips the children, so whatever hangs below a moving or inactive object
    // is left out unless a source further down starts its own visit.
    if (!o.activeInHierarchy() || o.IsBeingDestroyed() || Moves(o)) return;
    if (seen.insert(&o).second) AddObject(g, o);
    // The descent goes on even if the object was already added, because the earlier visit may have
    // come from a source that leaves out children.
    if (children)
      for (const SceneObject* c : o.children()) self(*c, true, self);
  };
  scene.ForEachObject([&](SceneObject& o) {
    const NavMeshSource* src = o.GetComponent<NavMeshSource>();
    if (src && src->enabled()) visit(o, src->includeChildren, visit);
  });
  // Without vertices there is no first point to start from, and the bounds are left as they were.
  if (!g.verts.empty()) {
    for (int a = 0; a < 3; ++a) g.bmin[a] = g.bmax[a] = g.verts[static_cast<std::size_t>(a)];
    for (std::size_t i = 0; i < g.verts.size(); i += 3)
      for (std::size_t a = 0; a < 3; ++a) {
        g.bmin[a] = std::min(g.bmin[a], g.verts[i + a]);
        g.bmax[a] = std::max(g.bmax[a], g.verts[i + a]);
      }
  }
  return g;
}

NavParams MakeNavParams(const NavGeometry& g, const NavSettings& s) {
  NavParams p;
  rcConfig& cfg = p.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up and climb rounds down, so the grid never promises more room than
  // the agent has. With cells of 0.25, a height of 1.8 gives 8 cells, a radius of 0.4 gives 2 and
  // a climb of 0.4 gives 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // Each tile is built with a margin of its neighbours' geometry, so that erosion by the radius
  // comes out right at the seam. A radius of 2 cells gives a border of 5, and a tile of 48 is then
  // rasterized as 58 by 58.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, g.bmin);
  rcVcopy(cfg.bmax, g.bmax);
  // Room above the highest floor for an agent to stand.
  cfg.bmax[1] += s.agentHeight;
  int gw = 0, gh = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
  // Rounds up so that a partial tile still counts: 100 cells with tiles of 48 need 3.
  p.tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
  p.th = (gh + cfg.tileSize - 1) / cfg.tileSize;

  dtTileCacheParams& tc = p.tc;
  rcVcopy(tc.orig, cfg.bmin);
  tc.cs = cfg.cs;
  tc.ch = cfg.ch;
  tc.width = cfg.tileSize;
  tc.height = cfg.tileSize;
  // The tile cache takes these in world units, while the rcConfig fields above hold cells.
  tc.walkableHeight = s.agentHeight;
  tc.walkableRadius = s.agentRadius;
  tc.walkableClimb = s.agentClimb;
  tc.maxSimplificationError = cfg.maxSimplificationError;
  // Each layer takes a tile entry of its own, hence the factor.
  tc.maxTiles = p.tw * p.th * kNavMaxLayersPerTile;
  tc.maxObstacles = 256;

  dtNavMeshParams& nm = p.nm;
  rcVcopy(nm.orig, cfg.bmin);
  nm.tileWidth = cfg.tileSize * cfg.cs;
  nm.tileHeight = cfg.tileSize * cfg.cs;
  // Tiles and polygons share 22 bits of a polygon reference. A maxTiles of 100 rounds up to 128,
  // which takes 7 bits and leaves 15, or 32768 polygons per tile. The cap of 14 keeps at least 8
  // bits for polygons.
  int tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tc.maxTiles)))), 14);
  int polyBits = 22 - tileBits;
  nm.maxTiles = 1 << tileBits;
  nm.maxPolys = 1 << polyBits;
  return p;
}

// Hashes raw bytes in the order gathered. The same scene visited in another order gives another
// key, which costs a rebuild but never loads a wrong mesh for that reason.
std::uint64_t NavGeometryKey(const NavGeometry& g, const NavSettings& s) {
  std::uint64_t h = Fnv(kFnvBasis, &kCacheVersion, sizeof kCacheVersion);
  const float sv[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight};
  h = Fnv(h, sv, sizeof sv);
  h = Fnv(h, &s.tileSize, sizeof s.tileSize);
  h = Fnv(h, g.verts.data(), g.verts.size() * sizeof(float));
  h = Fnv(h, g.tris.data(), g.tris.size() * sizeof(int));
  return h;
}

// Appends to layers as it goes, tile by tile. On false the vector may already hold layers of
// earlier tiles, so the caller must not use it as a complete result.
bool BuildNavLayers(const NavGeometry& g, const NavParams& p, dtTileCacheCompressor& comp,
                    std::vector<std::vector<unsigned char>>& layers) {
  const rcConfig& base = p.cfg;
  const int ntris = static_cast<int>(g.tris.size() / 3);
  const int nverts = static_cast<int>(g.verts.size() / 3);
  const float tileWorld = static_cast<float>(base.tileSize) * base.cs;
  const float border = static_cast<float>(base.borderSize) * base.cs;
  // Bin triangles by the tiles (with their borders) they can touch.
  std::vector<std::vector<int>> bins(static_cast<std::size_t>(p.tw * p.th));
  for (int t = 0; t < ntris; ++t) {
    float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.verts[static_cast<std::size_t>(g.tris[static_cast<std::size_t>(t * 3 + k)]) * 3];
      mn[0] = std::min(mn[0], v[0]);
      mx[0] = std::max(mx[0], v[0]);
      // Index 2 is z: tiles lie on the ground plane, and height plays no part in the binning.
      mn[1] = std::min(mn[1], v[2]);
      mx[1] = std::max(mx[1], v[2]);
    }
    // The border widens the range so that a triangle also reaches tiles that see it only in their
    // margin. With tiles 12 wide and a border of 1.5, one spanning 11 to 11.5 goes into tiles 0
    // and 1. Clamping keeps the indices inside bins.
    int x0 = std::max(0, static_cast<int>(std::floor((mn[0] - border - base.bmin[0]) / tileWorld)));
    int x1 = std::min(p.tw - 1, static_cast<int>(std::floor((mx[0] + border - base.bmin[0]) / tileWorld)));
    int y0 = std::max(0, static_cast<int>(std::floor((mn[1] - border - base.bmin[2]) / tileWorld)));
    int y1 = std::min(p.th - 1, static_cast<int>(std::floor((mx[1] + border - base.bmin[2]) / tileWorld)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) bins[static_cast<std::size_t>(y * p.tw + x)].push_back(t);
  }

  rcContext ctx(false);
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (int ty = 0; ty < p.th; ++ty) {
    for (int tx = 0; tx < p.tw; ++tx) {
      const auto& bin = bins[static_cast<std::size_t>(ty * p.tw + tx)];
      if (bin.empty()) continue;
      rcConfig cfg = base;
      // Only x and z are narrowed to the tile; the height range stays that of the whole mesh.
      cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
      cfg.bmin[2] = base.bmin[2] + static_cast<float>(ty) * tileWorld - border;
      cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
      cfg.bmax[2] = base.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;
      tris.clear();
      for (int t : bin)
        for (int k = 0; k < 3; ++k) tris.push_back(g.tris[static_cast<std::size_t>(t * 3 + k)]);
      const int n = static_cast<int>(bin.size());
      // Zero means not walkable. The marking step below only raises triangles that are flat
      // enough, so old values must not carry over from the previous tile.
      areas.assign(static_cast<std::size_t>(n), 0);

      rcHeightfield* solid = rcAllocHeightfield();
      rcCompactHeightfield* chf = nullptr;
      rcHeightfieldLayerSet* lset = nullptr;
      // From here ok carries the result: each stage runs only if the one before succeeded, while
      // the frees in between run either way.
      bool ok = solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
      if (ok) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), n, areas.data());
        ok = rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), areas.data(), n, *solid, cfg.walkableClimb);
      }
      if (ok) {
        // This filter makes spans walkable, such as low steps, and the next two take walkability
        // away. It comes first so that they also judge the spans it added.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        chf = rcAllocCompactHeightfield();
        ok = chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
      }
      rcFreeHeightField(solid);
      // Erosion comes before the split into layers, so every layer already keeps the agent's
      // radius from walls and edges.
      if (ok) ok = rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
      if (ok) {
        lset = rcAllocHeightfieldLayerSet();
        ok = lset && rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
      }
      rcFreeCompactHeightfield(chf);
      if (ok) {
        // Layers above the limit are dropped, which keeps tlayer in the range that maxTiles and
        // LayerLooksSound count on.
        for (int i = 0; i < std::min(lset->nlayers, kNavMaxLayersPerTile); ++i) {
          const rcHeightfieldLayer& layer = lset->layers[i];
          dtTileCacheLayerHeader header{};
          header.magic = DT_TILECACHE_MAGIC;
          header.version = DT_TILECACHE_VERSION;
          header.tx = tx;
          header.ty = ty;
          header.tlayer = i;
          rcVcopy(header.bmin, layer.bmin);
          rcVcopy(header.bmax, layer.bmax);
          // The header stores sizes in single bytes, so tileSize must not exceed 255.
          header.width = static_cast<unsigned char>(layer.width);
          header.height = static_cast<unsigned char>(layer.height);
          header.minx = static_cast<unsigned char>(layer.minx);
          header.maxx = static_cast<unsigned char>(layer.maxx);
          header.miny = static_cast<unsigned char>(layer.miny);
          header.maxy = static_cast<unsigned char>(layer.maxy);
          header.hmin = static_cast<unsigned short>(layer.hmin);
          header.hmax = static_cast<unsigned short>(layer.hmax);
          unsigned char* data = nullptr;
          int size = 0;
          if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
            ok = false;
            break;
          }
          layers.emplace_back(data, data + size);
          // The buffer came from Detour's allocator and has been copied, so it is returned the
          // same way.
          dtFree(data);
        }
      }
      rcFreeHeightfieldLayerSet(lset);
      if (!ok) return false;
    }
  }
  return true;
}

bool ReadNavCache(const std::string& path, std::uint64_t key, const NavParams& p,
                  std::vector<std::vector<unsigned char>>& layers) {
  FileRead file = ReadFile(path, FileKind::NavCache, std::filesystem::path(path).parent_path().string());
  if (!file) {
    // A missing file is normal on a first start and is not reported; other read errors are.
    if (!file.missing()) log::Warning("nav: navigation mesh cache " + file.Message() + "; rebuilding it");
    return false;
  }
  const std::size_t size = file.bytes.size();
  if (size < sizeof(CacheHeader) || size > kMaxCacheBytes) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
  CacheHeader h;
  std::memcpy(&h, bytes, sizeof h);
  // The key ties the file to the exact geometry and settings, so an edited scene fails here and is
  // rebuilt.
  if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.version != kCacheVersion || h.key != key)
    return false;
  if (h.payloadBytes != size - sizeof h) return false;
  // The key covers the inputs, this the values derived from them, so a change in MakeNavParams
  // alone also rejects the file.
  if (std::memcmp(&h.tc, &p.tc, sizeof h.tc) != 0 || std::memcmp(&h.nm, &p.nm, sizeof h.nm) != 0) return false;
  if (h.layerCount > static_cast<std::uint32_t>(p.tc.maxTiles)) return false;
  const unsigned char* payload = bytes + sizeof h;
  // Checked before any length in the payload is used.
  if (Fnv(kFnvBasis, payload, static_cast<std::size_t>(h.payloadBytes)) != h.payloadHash) return false;
  std::size_t at = 0;
  std::vector<std::vector<unsigned char>> out;
  for (std::uint32_t i = 0; i < h.layerCount; ++i) {
    std::uint32_t n = 0;
    // at never passes payloadBytes, so the unsigned subtraction cannot wrap. With 10 bytes left, a
    // layer claiming 12 is refused below.
    if (h.payloadBytes - at < sizeof n) return false;
    std::memcpy(&n, payload + at, sizeof n);
    at += sizeof n;
    if (n > h.payloadBytes - at) return false;
    out.emplace_back(payload + at, payload + at + n);
    at += n;
    if (!LayerLooksSound(out.back(), p)) return false;
  }
  // Leftover bytes mean that the layer count and the payload disagree.
  if (at != h.payloadBytes) return false;
  // layers is touched only after every check has passed; a failed read leaves it as it was.
  layers = std::move(out);
  return true;
}

void WriteNavCache(const std::string& path, std::uint64_t key, const NavParams& p,
                   const std::vector<std::vector<unsigned char>>& layers) {
  std::vector<unsigned char> payload;
  for (const auto& l : layers) {
    // A fixed 32-bit length goes before each layer, matching what ReadNavCache reads back.
    auto n = static_cast<std::uint32_t>(l.size());
    const auto* b = reinterpret_cast<const unsigned char*>(&n);
    payload.insert(payload.end(), b, b + sizeof n);
    payload.insert(payload.end(), l.begin(), l.end());
  }
  CacheHeader h{};
  std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
  h.version = kCacheVersion;
  h.layerCount = static_cast<std::uint32_t>(layers.size());
  h.key = key;
  // Hashed once the payload is complete, with the same start value the reader uses.
  h.payloadHash = Fnv(kFnvBasis, payload.data(), payload.size());
  h.payloadBytes = payload.size();
  h.tc = p.tc;
  h.nm = p.nm;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(payload.data()), payload.size());
  // A failed write only costs the next start a rebuild.
  std::string why;
  if (!WriteFileReplacing(path, bytes, &why)) log::Warning("nav: cannot write the navigation mesh cache: " + why);
}

}  // namespace fd
