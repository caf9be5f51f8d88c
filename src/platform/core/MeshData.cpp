/*
 * Supplies triangle meshes by name. Box, plane and quad are built from quads, the round shapes by
 * revolving a profile, and other names come from a model primitive or a JSON mesh file. GetMesh
 * tries these sources in that order under one lock and caches what succeeds. Generated and parsed
 * meshes pass through Finish, which sets the bounds before the data becomes const and shared.
 * MeshFilter::data keeps the last result for its component, and CheckMeshSetting uses the same
 * loading path to test a scene's settings.
 */
#include "platform/core/MeshData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/FileReader.h"
#include "platform/core/GltfModel.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneLoader.h"

namespace fd {
namespace {

constexpr std::size_t kMaxMeshFileBytes = 16u << 20;
constexpr std::size_t kMaxVertices = 1u << 20;
// Counts single indices, three to a triangle, so a mesh file may hold up to 1,048,576 triangles.
constexpr std::size_t kMaxIndices = 3u << 20;

// Adds a quad seen from the front (against its normal) with right axis r and up axis u:
// corners bottom-left, top-left, top-right, bottom-right, which is clockwise on screen.
void AddQuad(MeshData& m, Vec3 c, Vec3 r, Vec3 u, Vec3 n) {
  // Taken before the vertices are pushed, so the indices stay right when the mesh already holds
  // geometry: for a second quad base is 4 and the triangles are 4, 5, 6 and 4, 6, 7.
  auto base = static_cast<std::uint32_t>(m.positions.size());
  const Vec3 p[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
  const Vec2 t[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(p[i]);
    m.normals.push_back(n);
    m.uvs.push_back(t[i]);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// The viewer's right when looking at a face with outward normal n and up u.
Vec3 RightOf(Vec3 n, Vec3 u) { return Cross(u, -n); }

// Each face gets its own four corners, 24 vertices in all, because a corner shared by three faces
// could hold only one normal and the flat sides would shade as if rounded.
MeshData MakeBox() {
  MeshData m;
  struct Face {
    Vec3 n, u;
  };
  // The up axis must not be parallel to the normal, or RightOf gives a zero vector and the face
  // collapses; the top and bottom faces therefore use Z. For the first face, Cross((0,1,0),
  // (0,0,1)) gives right = (1,0,0).
  const Face faces[6] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                         {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}}};
  for (const Face& f : faces) AddQuad(m, f.n * 0.5f, RightOf(f.n, f.u) * 0.5f, f.u * 0.5f, f.n);
  return m;
}

MeshData MakePlane() {
  MeshData m;
  Vec3 n{0, 1, 0}, u{0, 0, 1};
  AddQuad(m, Vec3::Zero(), RightOf(n, u) * 0.5f, u * 0.5f, n);
  return m;
}

MeshData MakeQuad() {
  MeshData m;
  Vec3 n{0, 0, -1}, u{0, 1, 0};
  AddQuad(m, Vec3::Zero(), RightOf(n, u) * 0.5f, u * 0.5f, n);
  return m;
}

// A surface of revolution around +Y: rings from bottom to top, each a (radius, y, normal
// radial part, normal y part, v) profile point. Triangles face outwards.
struct ProfilePoint {
  float radius, y, nr, ny, v;
};

void AddRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  auto base = static_cast<std::uint32_t>(m.positions.size());
  // A ring has one vertex more than it has segments: the last lies on the first but carries u = 1
  // instead of 0, so the texture doesn't run backwards across the seam.
  const auto cols = static_cast<std::uint32_t>(segments + 1);
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      m.positions.push_back({p.radius * ca, p.y, p.radius * sa});
      m.normals.push_back(Vec3{p.nr * ca, p.ny, p.nr * sa}.Normalized());
      m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), p.v});
    }
  }
  // Comparing r + 1 avoids size() - 1, which would wrap for an empty profile. Fewer than two rings
  // give no triangles.
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With base 0, 25 columns, r = 1 and s = 2 this gives a = 27 and b = 28 on one ring, c = 52
      // and d = 53 on the next.
      std::uint32_t a = base + r * cols + s, b = a + 1, c = a + cols, d = c + 1;
      // With angle increasing from +X towards +Z, (a, c, d) and (a, d, b) are clockwise from outside.
      for (std::uint32_t i : {a, c, d, a, d, b}) m.indices.push_back(i);
    }
  }
}

// Builds a fan around a centre vertex. The rim vertices are not shared with the wall from
// AddRevolution, since cap and wall need different normals along the same edge.
void AddCap(MeshData& m, float y, float radius, bool top, int segments) {
  auto centre = static_cast<std::uint32_t>(m.positions.size());
  Vec3 n{0, top ? 1.0f : -1.0f, 0};
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float ca = std::cos(a), sa = std::sin(a);
    m.positions.push_back({radius * ca, y, radius * sa});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * ca, 0.5f + 0.5f * sa});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    std::uint32_t a = centre + 1 + s, b = a + 1;
    // Angles run from +X towards +Z, which is anticlockwise seen from above, so the top fan swaps
    // a and b to stay clockwise; the bottom fan is seen from below and keeps them.
    if (top) {
      for (std::uint32_t i : {centre, b, a}) m.indices.push_back(i);
    } else {
      for (std::uint32_t i : {centre, a, b}) m.indices.push_back(i);
    }
  }
}

MeshData MakeCylinder() {
  MeshData m;
  const int seg = 24;
  AddRevolution(m, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, seg);
  AddCap(m, 1.0f, 0.5f, true, seg);
  AddCap(m, -1.0f, 0.5f, false, seg);
  return m;
}

// Hemisphere rings of radius r from the equator (offset y0) towards a pole (sign).
void AddHemisphere(std::vector<ProfilePoint>& out, float r, float y0, float sign, int rings, float v0, float v1,
                   bool includeEquator) {
  // Ring 0 is the equator and the last ring the pole. With r = 0.5, y0 = 0, sign = -1 and 8 rings,
  // i = 4 gives phi = 45 degrees, a radius of about 0.354 and y of about -0.354.
  for (int i = includeEquator ? 0 : 1; i <= rings; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rings);
    float phi = t * kPi * 0.5f;
    float nr = std::cos(phi), ny = std::sin(phi) * sign;
    out.push_back({r * nr, y0 + r * ny, nr, ny, v0 + (v1 - v0) * t});
  }
}

MeshData MakeSphere() {
  std::vector<ProfilePoint> profile;
  std::vector<ProfilePoint> lower;
  AddHemisphere(lower, 0.5f, 0.0f, -1.0f, 8, 0.5f, 0.0f, true);
  // AddHemisphere runs from equator to pole, but AddRevolution needs rings from bottom to top;
  // without the reversal the lower half's triangles would face inwards.
  std::reverse(lower.begin(), lower.end());
  profile = lower;
  // The lower half already ends with the equator, so it is left out here: 9 + 8 = 17 rings.
  AddHemisphere(profile, 0.5f, 0.0f, 1.0f, 8, 0.5f, 1.0f, false);
  MeshData m;
  AddRevolution(m, profile, 24);
  return m;
}

MeshData MakeCapsule() {
  std::vector<ProfilePoint> lower;
  AddHemisphere(lower, 0.5f, -0.5f, -1.0f, 6, 0.25f, 0.0f, true);
  std::reverse(lower.begin(), lower.end());
  std::vector<ProfilePoint> profile = lower;
  // Both equators are kept, at y = -0.5 and y = 0.5: the strip AddRevolution puts between them is
  // the straight wall, with v running from 0.25 to 0.75.
  AddHemisphere(profile, 0.5f, 0.5f, 1.0f, 6, 0.75f, 1.0f, true);
  MeshData m;
  AddRevolution(m, profile, 24);
  return m;
}

std::shared_ptr<const MeshData> Finish(MeshData m) {
  m.ComputeBounds();
  return std::make_shared<const MeshData>(std::move(m));
}

// Keep these names the same as those in IsProceduralMesh: CheckMeshSetting accepts a name on that
// list without trying to build it.
std::shared_ptr<const MeshData> MakeProcedural(const std::string& name) {
  if (name == "box" || name == "cube") return Finish(MakeBox());
  if (name == "plane") return Finish(MakePlane());
  if (name == "quad") return Finish(MakeQuad());
  if (name == "cylinder") return Finish(MakeCylinder());
  if (name == "sphere") return Finish(MakeSphere());
  if (name == "capsule") return Finish(MakeCapsule());
  return nullptr;
}

// Reads a flat list of finite numbers whose length is a multiple of stride.
std::vector<float> ReadNumbers(const Json& doc, const char* key, std::size_t stride, std::size_t maxItems,
                               bool required, double bound) {
  std::vector<float> out;
  auto it = doc.find(key);
  if (it == doc.end()) {
    // A missing optional list and an empty one both come back empty, which ParseMeshJson treats as
    // not given.
    if (required) throw SceneDataError(std::string("/") + key, "missing");
    return out;
  }
  if (!it->is_array()) throw SceneDataError(std::string("/") + key, "expected a list of numbers");
  if (it->size() % stride != 0)
    throw SceneDataError(std::string("/") + key, "length " + std::to_string(it->size()) + " is not a multiple of " +
                                                     std::to_string(stride));
  // The limit counts groups, not numbers: with stride 3, kMaxVertices allows three times as many
  // numbers.
  if (it->size() / stride > maxItems)
    throw SceneDataError(std::string("/") + key, "more than " + std::to_string(maxItems) + " entries");
  out.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    if (!v.is_number()) throw SceneDataError(std::string("/") + key + "/" + std::to_string(i), "expected a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > bound)
      throw SceneDataError(std::string("/") + key + "/" + std::to_string(i), "number out of range");
    out.push_back(static_cast<float>(d));
  }
  return out;
}

}  // namespace

// The cross product's length is twice the triangle's area, so summing it unnormalised gives large
// triangles more weight. Every index must already be below positions.size(); ParseMeshJson checks
// that before it calls this.
void ComputeMeshNormals(MeshData& m) {
  m.normals.assign(m.positions.size(), Vec3::Zero());
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    Vec3 n = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    m.normals[a] += n;
    m.normals[b] += n;
    m.normals[c] += n;
  }
  // The sum is zero for a vertex no triangle uses, or where the contributions cancel out; it gets
  // the up vector because a zero vector has no direction to normalise.
  for (Vec3& n : m.normals) n = n.SqrLength() > 0 ? n.Normalized() : Vec3::Up();
}


void MeshData::ComputeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = Vec3::Zero();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box: x values 3 and 5
  // give 3 to 5, not 0 to 5.
  boundsMin = boundsMax = positions[0];
  for (const Vec3& p : positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
  }
}

// Each check reports by throwing SceneDataError, and the catch at the end turns that into a null
// result with a message.
std::shared_ptr<const MeshData> ParseMeshJson(std::string_view text, std::string* error) {
  try {
    Json doc = ParseJsonLimited(text, 8, kMaxMeshFileBytes);
    if (!doc.is_object()) throw SceneDataError("", "expected an object with positions and indices");
    std::vector<float> pos = ReadNumbers(doc, "positions", 3, kMaxVertices, true, kWorldBound);
    std::vector<float> nrm = ReadNumbers(doc, "normals", 3, kMaxVertices, false, kWorldBound);
    std::vector<float> uv = ReadNumbers(doc, "uvs", 2, kMaxVertices, false, kWorldBound);
    auto idxIt = doc.find("indices");
    if (idxIt == doc.end() || !idxIt->is_array()) throw SceneDataError("/indices", "expected a list of vertex indices");
    if (idxIt->size() % 3 != 0) throw SceneDataError("/indices", "length is not a multiple of 3");
    if (idxIt->size() > kMaxIndices) throw SceneDataError("/indices", "too many indices");
    const std::size_t n = pos.size() / 3;
    if (n == 0) throw SceneDataError("/positions", "no vertices");
    if (!nrm.empty() && nrm.size() / 3 != n) throw SceneDataError("/normals", "count differs from positions");
    if (!uv.empty() && uv.size() / 2 != n) throw SceneDataError("/uvs", "count differs from positions");
    MeshData m;
    m.positions.resize(n);
    for (std::size_t i = 0; i < n; ++i) m.positions[i] = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
    m.indices.reserve(idxIt->size());
    for (std::size_t i = 0; i < idxIt->size(); ++i) {
      const Json& v = (*idxIt)[i];
      // The type is tested before the value is read, and the sign before the cast to size_t, where
      // -1 would become a huge number. As n is at most 1,048,576, the later narrowing to 32 bits
      // loses nothing.
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || static_cast<std::size_t>(v.get<std::int64_t>()) >= n)
        throw SceneDataError("/indices/" + std::to_string(i), "expected a vertex index below " + std::to_string(n));
      m.indices.push_back(static_cast<std::uint32_t>(v.get<std::int64_t>()));
    }
    if (nrm.empty()) {
      ComputeMeshNormals(m);
    } else {
      m.normals.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        Vec3 v{nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]};
        m.normals[i] = v.SqrLength() > 1e-12f ? v.Normalized() : Vec3::Up();
      }
    }
    // Sized even when the file gives no uvs, so that uvs always has one entry per position; the
    // loop below then stops at once.
    m.uvs.resize(n);
    for (std::size_t i = 0; i < n && !uv.empty(); ++i) m.uvs[i] = {uv[2 * i], uv[2 * i + 1]};
    return Finish(std::move(m));
  } catch (const SceneDataError& e) {
    if (error) *error = (e.path().empty() ? "" : e.path() + ": ") + e.problem();
    return nullptr;
  }
}

bool IsProceduralMesh(std::string_view name) {
  for (std::string_view shape : {"box", "cube", "plane", "quad", "cylinder", "sphere", "capsule"})
    if (name == shape) return true;
  return false;
}

void CheckMeshSetting(const SettingsCheck& check, std::string_view key, const std::string& name) {
  if (name.empty() || IsProceduralMesh(name)) return;
  std::string file;
  std::size_t index = 0;
  bool primitive = SplitModelMeshName(name, &file, &index);
  check.Asset(key, primitive ? file : name, primitive ? FileKind::Model : FileKind::Mesh);
  // Without asset checking only the shape of the path has been verified, and the mesh is left to
  // load on first use.
  if (!check.checkingAssets()) return;
  std::string why;
  // Require takes its message by reference, so it sees the text GetMesh writes into why, whichever
  // argument is evaluated first.
  check.Require(GetMesh(name, &why) != nullptr, key, why);
}

std::shared_ptr<const MeshData> GetMesh(const std::string& nameOrPath, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const MeshData>> cache;
  // Held while loading too, so two threads asking for one name don't load it twice. The mutex is
  // not recursive: nothing called below may call GetMesh again.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(nameOrPath); it != cache.end()) return it->second;

  std::shared_ptr<const MeshData> mesh = MakeProcedural(nameOrPath);
  std::string modelFile;
  std::size_t primitive = 0;
  if (!mesh && SplitModelMeshName(nameOrPath, &modelFile, &primitive)) {
    std::string why;
    auto model = GetGltfModel(modelFile, &why);
    // Indices count from zero: a model with two primitives accepts 0 and 1 and refuses 2.
    if (!model || primitive >= model->primitives.size()) {
      if (error) *error = model ? nameOrPath + ": the model has " + std::to_string(model->primitives.size()) +
                                      " primitives" : why;
      return nullptr;
    }
    mesh = model->primitives[primitive].mesh;
  }
  if (!mesh) {
    FileRead file = ReadAsset(nameOrPath, FileKind::Mesh);
    if (!file) {
      if (error)
        *error = file.missing() ? "mesh '" + nameOrPath + "': no such procedural shape or file"
                                : "mesh '" + nameOrPath + "': " + file.problem;
      return nullptr;
    }
    const std::string& text = file.bytes;
    std::string why;
    mesh = ParseMeshJson(text, &why);
    if (!mesh) {
      if (error) *error = nameOrPath + ": " + why;
      return nullptr;
    }
  }
  // Failures return before this point and are not remembered, so a later call for the same name
  // tries again.
  cache.emplace(nameOrPath, mesh);
  return mesh;
}

std::shared_ptr<const MeshData> MeshFilter::data() const {
  // Assigning a new name to mesh is enough to switch meshes, as the stored name no longer matches.
  // After a failed load cached_ stays null, so each call asks GetMesh again.
  if (!cached_ || cachedName_ != mesh) {
    std::string error;
    cached_ = GetMesh(mesh, &error);
    cachedName_ = mesh;
    if (!cached_) log::WarnOnce("mesh:" + mesh, gameObject().name + ": " + error);
  }
  return cached_;
}

}  // namespace fd
