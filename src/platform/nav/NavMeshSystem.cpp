/*
 * Builds the walkable mesh from a scene's static geometry, cuts obstacles out of it and answers
 * position and path queries on it. Build starts from an empty state, takes tile layers from a
 * cache or rasterises them, and turns them into a tile cache, a mesh, a query object and a crowd,
 * which live together in Impl until Reset frees them. Obstacles are registered first and carved
 * later: UpdateObstacles compares their poses with the carved ones, and the queries call it before
 * searching. Without a built mesh the pointers stay null, so queries fail and updates do nothing.
 * Settings have to be in place before Build, since cell sizes and agent dimensions shape the
 * layers.
 */
#include "platform/nav/NavMeshSystem.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/core/BakedCache.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavInternal.h"
#include "platform/nav/NavObstacle.h"

namespace fd {

namespace {

// A route needing more polygons than this is cut off, so CalculatePath reports it as Partial even
// when the target can be reached.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Crowd slots. When they are used up addAgent gives a negative index, so the agent stays off the
// mesh and Animate tries to place it again next frame.
constexpr int kMaxAgents = 32;

Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

// The JSON path the loader gave a component: /objects/i/children/j/.../components/k
std::string ComponentPath(const Scene& scene, const Component& c) {
  // Built from the object up to its root by prepending, so the root ends up first: the second
  // component of the first child of the third root gives /objects/2/children/0/components/1.
  std::string path;
  for (const SceneObject* x = &c.gameObject(); x; x = x->parent()) {
    const auto& siblings = x->parent() ? x->parent()->children() : scene.roots();
    auto i = std::find(siblings.begin(), siblings.end(), x) - siblings.begin();
    path = (x->parent() ? "/children/" : "/objects/") + std::to_string(i) + path;
  }
  const auto& list = c.gameObject().components();
  auto k = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }) - list.begin();
  return path + "/components/" + std::to_string(k);
}

}  // namespace

float NavPath::Length() const {
  float len = 0;
  // Starts at the second corner, so a path with no corner or just one has length 0. Corners
  // (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
  for (std::size_t i = 1; i < corners.size(); ++i) len += Distance(corners[i - 1], corners[i]);
  return len;
}

// ---- Impl ----------------------------------------------------------------------------

void NavMeshSystem::Impl::Reset() {
  // Agents and obstacles stay registered and lose just their handles into what is freed below;
  // Animate and UpdateObstacles place and carve them again on the next mesh. The snapped
  // destination must go too, because meshVersion does not change here and would still match.
  for (auto& a : agents) a->idx = -1, a->requested = false, a->snapped = false;
  for (auto& o : obstacles) o->ref = 0;
  // The crowd, the query and the tiles' users go before the mesh they refer to. The freeing
  // functions accept null, so this also works after a half-finished Build, and the nulls set below
  // let the destructor call Reset again.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeTileCache(tileCache);
  dtFreeNavMesh(navMesh);
  crowd = nullptr;
  query = nullptr;
  tileCache = nullptr;
  navMesh = nullptr;
  built = false;
  tiles = 0;
}

// Returns 0 and leaves onMesh untouched when there is no mesh, the point is not finite or the box
// holds no polygon the filter accepts.
dtPolyRef NavMeshSystem::Impl::Nearest(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const {
  if (!query || !p.IsFinite()) return 0;
  const float c[3] = {p.x, p.y, p.z}, e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float out[3];
  // An empty search box still counts as success in Detour and just leaves ref at 0, hence the
  // second test.
  if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, out)) || !ref) return 0;
  onMesh = V(out);
  return ref;
}

dtPolyRef NavMeshSystem::Impl::NearestGrowing(Vec3 p, Vec3& onMesh) const {
  // The lower bound keeps the first box from having no width when agentRadius is 0, which
  // Configure accepts. With a radius of 0.4 the boxes reach 0.8, 2, 8 and then 32 sideways, so a
  // point near the mesh is settled by the small, cheap search.
  const float r = std::max(settings.agentRadius, 0.1f);
  for (Vec3 e : {Vec3{r * 2, settings.agentHeight, r * 2}, Vec3{2, 4, 2}, Vec3{8, 8, 8}, Vec3{32, 32, 32}})
    if (dtPolyRef ref = Nearest(p, e, onMesh)) return ref;
  return 0;
}

// ---- the system -----------------------------------------------------------------------

NavMeshSystem::NavMeshSystem(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
  // NavMeshProcess gives this flag to walkable polygons and 0 to the others, so searches with this
  // filter pass over the latter.
  impl_->filter.setIncludeFlags(kNavWalkFlag);
  impl_->filter.setExcludeFlags(0);
}

NavMeshSystem::~NavMeshSystem() {
  // Components can outlive the system; with the back pointer cleared they no longer refer to it.
  for (auto& a : impl_->agents) a->agent->system_ = nullptr;
  for (auto& o : impl_->obstacles) o->obstacle->system_ = nullptr;
}

const NavSettings& NavMeshSystem::settings() const { return impl_->settings; }
// Just stored, without the range checks of Configure. The mesh follows at the next Build, but
// UpdateObstacles reads agentRadius from here at once.
void NavMeshSystem::SetSettings(const NavSettings& s) { impl_->settings = s; }
bool NavMeshSystem::built() const { return impl_->built; }
bool NavMeshSystem::loadedFromCache() const { return impl_->fromCache; }
const std::string& NavMeshSystem::cachePath() const { return impl_->cachePath; }
int NavMeshSystem::tileCount() const { return impl_->tiles; }

void NavMeshSystem::Configure(const nlohmann::json& settings, const std::string& jsonPath) {
  if (settings.contains("nav")) {
    const nlohmann::json& n = settings["nav"];
    const std::string base = jsonPath + "/nav";
    if (!n.is_object()) throw SceneDataError(base, "expected an object");
    // Values are read into a copy, so an error in any nav setting throws with the stored settings
    // unchanged.
    NavSettings s = impl_->settings;
    struct Range {
      const char* key;
      float* value;
      double lo, hi;
    };
    const Range ranges[] = {{"agentRadius", &s.agentRadius, 0.0, 5.0},  {"agentHeight", &s.agentHeight, 0.05, 10.0},
                            {"agentClimb", &s.agentClimb, 0.0, 5.0},    {"agentSlope", &s.agentSlope, 0.0, 89.0},
                            {"cellSize", &s.cellSize, 0.02, 1.0},       {"cellHeight", &s.cellHeight, 0.01, 1.0}};
    // tileSize is listed by hand because it is a whole number checked apart from the table; the
    // loop adds the other keys.
    std::set<std::string> known = {"tileSize"};
    for (const Range& r : ranges) {
      known.insert(r.key);
      if (!n.contains(r.key)) continue;
      const auto& v = n[r.key];
      if (!v.is_number()) throw SceneDataError(base + "/" + r.key, "expected a number");
      double d = v.get<double>();
      // Both ends are allowed. Written as a negation so that NaN, which fails every comparison, is
      // refused as well.
      if (!(d >= r.lo && d <= r.hi))
        throw SceneDataError(base + "/" + r.key, "must be from " + std::to_string(r.lo) + " to " + std::to_string(r.hi));
      *r.value = static_cast<float>(d);
    }
    if (n.contains("tileSize")) {
      const auto& v = n["tileSize"];
      // The type is tested first, so 32.5 is refused instead of being cut to 32.
      if (!v.is_number_integer() || v.get<int>() < 8 || v.get<int>() > 250)
        throw SceneDataError(base + "/tileSize", "a whole number of cells from 8 to 250");
      s.tileSize = v.get<int>();
    }
    // A misspelt key is an error with its own path, where it would otherwise leave the default in
    // force silently.
    for (auto it = n.begin(); it != n.end(); ++it)
      if (!known.count(it.key())) throw SceneDataError(base + "/" + it.key(), "unknown navigation setting");
    impl_->settings = s;
  }
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  scene_.ForEachObject([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      if (auto* ob = dynamic_cast<NavObstacle*>(c.get())) {
        if (!positive(ob->size.x) || !positive(ob->size.y) || !positive(ob->size.z))
          throw SceneDataError(ComponentPath(scene_, *ob) + "/size", "every side of an obstacle must be larger than 0");
        if (ob->carvingMoveThreshold < 0 || ob->carvingTimeToStationary < 0)
          throw SceneDataError(ComponentPath(scene_, *ob), "carving thresholds cannot be negative");
      } else if (auto* a = dynamic_cast<NavAgent*>(c.get())) {
        if (!positive(a->radius)) throw SceneDataError(ComponentPath(scene_, *a) + "/radius", "must be larger than 0");
        if (!positive(a->height)) throw SceneDataError(ComponentPath(scene_, *a) + "/height", "must be larger than 0");
        if (a->speed < 0) throw SceneDataError(ComponentPath(scene_, *a) + "/speed", "cannot be negative");
        if (a->acceleration < 0)
          throw SceneDataError(ComponentPath(scene_, *a) + "/acceleration", "cannot be negative");
        if (a->angularSpeed < 0)
          throw SceneDataError(ComponentPath(scene_, *a) + "/angularSpeed", "cannot be negative");
        if (a->stoppingDistance < 0)
          throw SceneDataError(ComponentPath(scene_, *a) + "/stoppingDistance", "cannot be negative");
      }
    }
  });
}

void NavMeshSystem::OnSceneBuilt() { Build(); }

bool NavMeshSystem::Build() {
  Impl& m = *impl_;
  m.Reset();
  m.fromCache = false;
  NavGeometry g = GatherNavGeometry(scene_);
  // Nothing to walk on is not logged as an error. The previous mesh is already gone by now, as it
  // is after the failures below.
  if (g.tris.empty()) return false;
  NavParams p = MakeNavParams(g, m.settings);
  std::uint64_t key = NavGeometryKey(g, m.settings);
  char name[40];
  // The name carries the key made from geometry and settings, so different input looks for a
  // different file. It takes 8 + 16 + 4 characters and the terminator, 29 of the 40 bytes.
  std::snprintf(name, sizeof name, "navmesh-%016" PRIx64 ".bin", key);
  m.cachePath = paths::CacheDir() + "/" + name;

  std::vector<std::vector<unsigned char>> layers;
  // The home's cache first, then the meshes baked with the build (the house's).
  const std::string shipped = baked::ShippedDir();
  // The second read runs only if the first fails. A hit there is not copied to the home cache, so
  // cachePath may then name a file that does not exist.
  if (ReadNavCache(m.cachePath, key, p, layers) ||
      (!shipped.empty() && ReadNavCache(shipped + "/" + name, key, p, layers))) {
    m.fromCache = true;
  } else {
    // A failed read may have left some layers behind.
    layers.clear();
    if (!BuildNavLayers(g, p, m.comp, layers)) {
      log::Error("nav: building the navigation mesh failed");
      return false;
    }
    WriteNavCache(m.cachePath, key, p, layers);
  }

  m.tileCache = dtAllocTileCache();
  m.navMesh = dtAllocNavMesh();
  m.query = dtAllocNavMeshQuery();
  m.crowd = dtAllocCrowd();
  // The tests stop at the first failure, so init is not called on a null pointer. The tile cache
  // keeps the addresses of alloc, comp and proc, which therefore have to outlive it; as members of
  // Impl they do, since its destructor frees the cache first.
  if (!m.tileCache || !m.navMesh || !m.query || !m.crowd ||
      dtStatusFailed(m.tileCache->init(&p.tc, &m.alloc, &m.comp, &m.proc)) || dtStatusFailed(m.navMesh->init(&p.nm))) {
    log::Error("nav: cannot set up the navigation mesh");
    m.Reset();
    return false;
  }
  for (auto& l : layers) {
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(l.size()), DT_ALLOC_PERM));
    std::memcpy(data, l.data(), l.size());
    // With this flag the tile cache owns the data and frees it with dtFree, which is why each
    // layer is copied into dtAlloc memory. A refused tile stays ours to free, and the build goes
    // on without it.
    if (dtStatusFailed(m.tileCache->addTile(data, static_cast<int>(l.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      log::Warning("nav: a navigation mesh tile was refused");
    }
  }
  for (int ty = 0; ty < p.th; ++ty)
    for (int tx = 0; tx < p.tw; ++tx) m.tileCache->buildNavMeshTilesAt(tx, ty, m.navMesh);
  m.tiles = 0;
  // The const pointer is needed: dtNavMesh's non-const getTile is private. Slots without a header
  // are empty and not counted.
  const dtNavMesh* nav = m.navMesh;
  for (int i = 0; i < nav->getMaxTiles(); ++i)
    if (const dtMeshTile* t = nav->getTile(i); t && t->header) ++m.tiles;
  if (dtStatusFailed(m.query->init(m.navMesh, 4096)) ||
      !m.crowd->init(kMaxAgents, std::max(m.settings.agentRadius, 0.5f) * 2, m.navMesh)) {
    log::Error("nav: cannot set up navigation queries");
    m.Reset();
    return false;
  }
  m.built = true;
  return true;
}

// ---- obstacles ------------------------------------------------------------------------

void NavMeshSystem::AddObstacle(NavObstacle& o) {
  if (o.system_ == this) return;
  o.system_ = this;
  auto st = std::make_unique<NavObstacleState>();
  st->obstacle = &o;
  impl_->obstacles.push_back(std::move(st));
}

void NavMeshSystem::RemoveObstacle(NavObstacle& o) {
  if (o.system_ != this) return;
  auto& list = impl_->obstacles;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->obstacle != &o) continue;
    // The record that holds the reference is erased below, so UpdateObstacles could not notice the
    // removal from its list; the flag tells it.
    if ((*it)->ref && impl_->tileCache) {
      impl_->tileCache->removeObstacle((*it)->ref);
      impl_->obstacleRemoved = true;  // the hole closes at the next update
    }
    list.erase(it);
    break;
  }
  o.system_ = nullptr;
}

bool NavMeshSystem::ObstacleCarved(const NavObstacle& o) const {
  for (auto& st : impl_->obstacles)
    if (st->obstacle == &o) return st->ref != 0;
  return false;
}

// Brings the holes in line with the obstacles: first requests removals and new boxes, then
// rebuilds the tiles they touch. It returns before the rebuild when nothing changed, so it can run
// ahead of each query.
void NavMeshSystem::UpdateObstacles() {
  Impl& m = *impl_;
  if (!m.tileCache) return;
  const double now = GameClock().timeAsDouble();
  bool changed = false;
  for (auto& stp : m.obstacles) {
    NavObstacleState& st = *stp;
    NavObstacle& o = *st.obstacle;
    const SceneObject& obj = o.gameObject();
    const Vec3 centre = obj.TransformPoint(o.center);
    const Quat rot = obj.rotation();
    // A new obstacle usually differs from the record's initial pose, so its time at rest starts
    // with the first update that sees it.
    if (!(centre == st.lastCentre) || !(rot == st.lastRotation)) {
      st.lastMoveTime = now;
      st.lastCentre = centre;
      st.lastRotation = rot;
    }
    bool want = o.carving && o.isActiveAndEnabled() && centre.IsFinite();
    // With a time of 0.5, an obstacle last moved at 10.0 is wanted again from 10.5. Until then
    // want is false, so a hole it already had is closed below.
    if (want && o.carveOnlyStationary) want = now - st.lastMoveTime >= o.carvingTimeToStationary;
    // Measured from the carved pose, not the last one seen, so slow drift adds up: with a
    // threshold of 0.1 and steps of 0.04, the third step (0.12) cuts anew.
    bool recut = st.ref && want && !o.carveOnlyStationary &&
                 (Distance(centre, st.carvedCentre) > o.carvingMoveThreshold || Angle(rot, st.carvedRotation) > 5.0f);
    if (st.ref && (!want || recut)) {
      m.tileCache->removeObstacle(st.ref);
      st.ref = 0;
      changed = true;
    }
    // A recut has just cleared its reference above, so its new box is added in the same pass.
    if (!st.ref && want) {
      // Grown by the agents' radius, as the static geometry's walls are.
      Vec3 s = obj.lossyScale();
      const float r = m.settings.agentRadius;
      // The absolute value keeps a mirrored, negative scale from giving a negative extent. Height
      // is not grown: size 2 by 1 by 1 at scale 1 with radius 0.4 gives half extents 1.4, 0.5 and
      // 0.9.
      Vec3 half{std::fabs(o.size.x * s.x) * 0.5f + r, std::fabs(o.size.y * s.y) * 0.5f, std::fabs(o.size.z * s.z) * 0.5f + r};
      // Upright boxes turn about Y exactly; a tilted one carves its upright bounds.
      Vec3 up = rot * Vec3::Up();
      dtStatus status;
      // Up to about 2.6 degrees of tilt count as upright.
      if (up.y > 0.999f) {
        Vec3 f = rot * Vec3::Forward();
        float yaw = std::atan2(f.x, f.z);
        const float c[3] = {centre.x, centre.y, centre.z}, h[3] = {half.x, half.y, half.z};
        status = m.tileCache->addBoxObstacle(c, h, yaw, &st.ref);
      } else {
        // Each half axis is turned, then their absolute parts are summed per world axis. Half
        // extents of 1 in x and y tilted by 45 degrees about z reach 0.71 + 0.71 = 1.41 in both.
        Vec3 ax = rot * Vec3{half.x, 0, 0}, ay = rot * Vec3{0, half.y, 0}, az = rot * Vec3{0, 0, half.z};
        Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
               std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
        const float mn[3] = {centre.x - e.x, centre.y - e.y, centre.z - e.z};
        const float mx[3] = {centre.x + e.x, centre.y + e.y, centre.z + e.z};
        status = m.tileCache->addBoxObstacle(mn, mx, &st.ref);
      }
      if (dtStatusFailed(status)) {
        // With the reference at 0 the obstacle is tried again at the next update.
        st.ref = 0;
        log::WarnOnce("nav:obstacles", "nav: too many carving obstacles at once; some do not carve");
      } else {
        st.carvedCentre = centre;
        st.carvedRotation = rot;
        changed = true;
      }
    }
  }
  changed = changed || m.obstacleRemoved;
  m.obstacleRemoved = false;
  if (!changed) return;
  // Outdates the agents' snapped destinations and arrivals, which are compared with this number.
  ++m.meshVersion;
  // Rebuild every touched tile now, so that the next path query already sees the change.
  bool upToDate = false;
  // Each call rebuilds at most one tile, so it is repeated until the cache reports nothing
  // pending; the bound keeps a cache that does not settle from hanging the frame.
  for (int guard = 0; guard < 1024 && !upToDate; ++guard) m.tileCache->update(0, m.navMesh, &upToDate);
}

// ---- queries ----------------------------------------------------------------------------

bool NavMeshSystem::SamplePosition(Vec3 p, float maxDistance, Vec3& onMesh) {
  if (!p.IsFinite() || !(maxDistance > 0)) return false;
  UpdateObstacles();
  // An infinite distance passes the test above and is capped here, while NaN was refused there.
  float d = std::min(maxDistance, 1000.0f);
  Vec3 found;
  // The search box reaches further at its corners than d, up to 1.73 for d = 1, so the true
  // distance is checked too.
  if (!impl_->Nearest(p, {d, d, d}, found) || Distance(found, p) > d) return false;
  onMesh = found;
  return true;
}

bool NavMeshSystem::CalculatePath(Vec3 from, Vec3 to, NavPath& path) {
  path = {};
  if (!from.IsFinite() || !to.IsFinite()) {
    log::WarnOnce("nav:path", "nav: path query with non-finite points ignored");
    return false;
  }
  UpdateObstacles();
  Impl& m = *impl_;
  Vec3 a, b;
  // A fixed box, unlike the growing search for agents: an end with no mesh inside it fails the
  // query instead of snapping far away.
  dtPolyRef ra = m.Nearest(from, {2, 4, 2}, a);
  dtPolyRef rb = m.Nearest(to, {2, 4, 2}, b);
  if (!ra || !rb) return false;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
  m.query->findPath(ra, rb, fa, fb, &m.filter, polys, &npolys, kMaxPathPolys);
  if (npolys == 0) return false;
  float end[3] = {fb[0], fb[1], fb[2]};
  const bool complete = polys[npolys - 1] == rb;
  // When the target's polygon was not reached, Detour returns the way to the closest one it found.
  // The end point has to lie on that polygon, so it is moved there.
  if (!complete) m.query->closestPointOnPoly(polys[npolys - 1], fb, end, nullptr);
  float corners[kMaxCorners * 3];
  int ncorners = 0;
  m.query->findStraightPath(fa, end, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxCorners);
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(V(&corners[i * 3]));
  path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
  return true;
}

// Three consecutive points form one triangle, in world space.
NavDebugData NavMeshSystem::DebugData() const {
  NavDebugData out;
  const dtNavMesh* nav = impl_->navMesh;
  if (!nav) return out;
  for (int i = 0; i < nav->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nav->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      const dtPolyDetail& pd = tile->detailMeshes[p];
      for (int t = 0; t < pd.triCount; ++t) {
        const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(t)) * 4];
        for (int k = 0; k < 3; ++k) {
          // Indices below vertCount are the polygon's own corners, the rest are extra detail
          // vertices: with 4 corners, index 5 is entry vertBase + 1.
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.triangles.push_back(V(v));
        }
      }
    }
  }
  for (auto& st : impl_->agents) {
    // An index of 0 or more implies a live crowd, because Reset sets it back to -1 when freeing
    // it.
    if (st->idx < 0) continue;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(st->idx);
    std::vector<Vec3> line{V(ag->npos)};
    // The crowd holds just the next few corners, so the line may end short of the destination.
    for (int c = 0; c < ag->ncorners; ++c) line.push_back(V(&ag->cornerVerts[c * 3]));
    out.agentPaths.push_back(std::move(line));
  }
  return out;
}

}  // namespace fd
