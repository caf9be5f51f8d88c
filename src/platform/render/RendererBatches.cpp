// Static batches on the GPU: one merged mesh per planned batch (see StaticBatches), drawn by
// the instanced lit program as one instance with an identity model. Each vertex carries its
// member's colour, texture layer and look, which instances carry otherwise.
#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/RendererImpl.h"

namespace fd {
namespace {

// Turns each planned static batch into one GPU mesh and queues it for the lit pass each frame.
// PrepareBatches must run before AddBatchItems, since it plans the batches, sizes batchMeshes and
// has UploadBatch bake the members into world space. Later frames only rebuild the batches that
// Refresh reports. AddBatchItems then reads frameLights and queues either the merged mesh or its
// visible members one by one. The plan, batchMeshes and batchLights share one index, so they must
// be replaced together.
constexpr int kBatchFloats = 18;  // position, normal, uv, colour, layer and uv settings, highlight and emission

void Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  // Zeroing the names makes a second release harmless and leaves vao 0, which marks a mesh with
  // nothing to draw.
  m = {};
}

}  // namespace

// Leaves batchWorld and batchesDue alone; PrepareBatches sets them once the new plan is uploaded.
void Renderer::Impl::ReleaseBatches() {
  for (BatchMesh& b : batchMeshes) Release(b.gpu);
  batchMeshes.clear();
  batchLights.clear();
  batches.Clear();
}

void Renderer::Impl::PrepareBatches(RenderWorld& world) {
  if (batchesDue || batchWorld != &world) {
    ReleaseBatches();
    // The texture key is the number of the array holding the texture, not its name, so different
    // textures in one array can share a batch and its single bind.
    batches.Build(world, LightSet::kMaxPoints, LightSet::kMaxSpots,
                  [&](const std::string& texture) { return std::to_string(textures->Get(texture).array); }, restingBatching,
                  mergeLooks);
    batchMeshes.resize(batches.batches().size());
    for (std::size_t i = 0; i < batchMeshes.size(); ++i) UploadBatch(i);
    batchWorld = &world;
    batchesDue = false;
    return;
  }
  for (std::size_t i : batches.Refresh()) UploadBatch(i);
}

void Renderer::Impl::UploadBatch(std::size_t index) {
  BatchMesh& out = batchMeshes[index];
  // Released before the empty check, so a batch that has lost all its members ends with vao 0 and
  // is skipped when drawing.
  Release(out.gpu);
  const StaticBatches::Batch& b = batches.batches()[index];
  if (b.members.empty()) return;
  // The first member stands for the whole batch in texture array and specular variant; what may
  // differ between members goes into the vertices below.
  const Material& look = *batches.materials()[b.members.front().material].material;
  out.material = batches.materials()[b.members.front().material].material.get();
  out.texture = textures->Get(look.mainTexture);
  out.variant = look.IsKeywordEnabled(material_keys::kSpecularOff) ? kSpecularOff : 0;

  std::vector<float> v;
  std::vector<std::uint32_t> idx;
  for (const StaticBatches::Member& m : b.members) {
    const MeshData& mesh = *m.mesh;
    const Mat4& model = m.renderer->gameObject().localToWorld();
    const Rgba c = batches.materials()[m.material].color;
    const float layer = textures->Get(batches.materials()[m.material].texture).layer;
    float l[5];
    LookOf(*batches.materials()[m.material].material, l);
    // Normals as the lit shader turns them: by the model's rotation and scale, divided by the
    // squared scale (the inverse-transpose of a TRS matrix).
    Vec3 col[3], s2;
    for (int k = 0; k < 3; ++k) col[k] = {model.At(0, k), model.At(1, k), model.At(2, k)};
    s2 = {col[0].SqrLength(), col[1].SqrLength(), col[2].SqrLength()};
    // Vertices written so far, which shifts this member's indices: after a 24-vertex mesh v holds
    // 432 floats, and 432 / 18 = 24.
    const auto base = static_cast<std::uint32_t>(v.size() / kBatchFloats);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      Vec3 p = model.TransformPoint(mesh.positions[i]);
      Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::Up();
      // With scale (2, 1, 1), normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
      n = col[0] * (n.x / s2.x) + col[1] * (n.y / s2.y) + col[2] * (n.z / s2.z);
      // A zero scale axis makes the sum NaN, which fails this comparison too, so the normal falls
      // back to up.
      n = n.SqrLength() > 0 ? n.Normalized() : Vec3::Up();
      Vec2 t = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{};
      // The look is written out of order, uv scale and tiling first, so that they sit beside the
      // layer in attribute 9 and the other three values fill attribute 10.
      for (float f : {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a, layer, l[3], l[4], l[0], l[1], l[2]})
        v.push_back(f);
    }
    // A mirrored pose turns the winding; the batch is drawn clockwise throughout.
    const float det = Dot(col[0], Cross(col[1], col[2]));
    // Swapping the last two corners turns 0, 1, 2 into 0, 2, 1 for a mirrored member. Leftover
    // indices that make no full triangle are dropped.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      idx.push_back(base + mesh.indices[i]);
      idx.push_back(base + mesh.indices[det < 0 ? i + 2 : i + 1]);
      idx.push_back(base + mesh.indices[det < 0 ? i + 1 : i + 2]);
    }
  }

  GpuMesh& g = out.gpu;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  const GLsizei stride = kBatchFloats * sizeof(float);
  // Offsets count floats and must match the push order above; the last attribute ends at 15 + 3 =
  // kBatchFloats.
  const struct {
    GLuint location;
    GLint size;
    int offset;
  } attributes[] = {{0, 3, 0}, {1, 3, 3}, {2, 2, 6}, {8, 4, 8}, {9, 3, 12}, {10, 3, 15}};
  for (const auto& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::size_t>(a.offset) * sizeof(float)));
  }
  // glVertexAttribPointer records the buffer bound at the time, so this bind makes locations 4 to
  // 7 read the identity matrix while the earlier attributes keep the vertex buffer.
  glBindBuffer(GL_ARRAY_BUFFER, identityBuffer);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float), reinterpret_cast<const void*>(i * 4 * sizeof(float)));
    glVertexAttribDivisor(4 + i, 1);
  }
  glGenBuffers(1, &g.ibo);
  // The index buffer binding is stored in the vertex array, so it has to happen before that is
  // unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(idx.size());
  glBindVertexArray(0);
}

void Renderer::Impl::AddBatchItems(RenderWorld& world, Vec3 eye) {
  // Done before the early return, so no light sets from the previous frame remain.
  batchLights.assign(batchMeshes.size(), LightSet{});
  if (batchMeshes.empty()) return;
  const std::vector<char> seen = batches.Seen(world.visibleRenderers());
  for (std::size_t i = 0; i < batchMeshes.size(); ++i) {
    if (!batchMeshes[i].gpu.vao || !seen[i]) continue;
    const StaticBatches::Batch& b = batches.batches()[i];
    // One list serves every member as its own would when no light reaching one of them is cut,
    // or when the same lights reach them all.
    bool shared = frameLights.size() <= 64;
    std::uint64_t any = 0, first = 0;
    bool same = true;
    // Each member gets a bit mask of the lights reaching it, hence the limit of 64 lights; above
    // that the members are drawn separately.
    for (std::size_t k = 0; shared && k < b.members.size(); ++k) {
      std::uint64_t mask = 0;
      for (std::size_t l = 0; l < frameLights.size(); ++l)
        if (Reaches(frameLights[l], b.members[k].bounds)) mask |= std::uint64_t{1} << l;
      if (k == 0) first = mask;
      same = same && mask == first;
      any |= mask;
    }
    // Masks 01 and 10 for two point lights differ, but their union of two fits the limit of four,
    // so the batch stays whole. A union of five point lights would split it.
    if (shared && !same) {
      int points = 0, spots = 0;
      for (std::size_t l = 0; l < frameLights.size(); ++l)
        if (any >> l & 1) ++(frameLights[l].spot ? spots : points);
      shared = points <= LightSet::kMaxPoints && spots <= LightSet::kMaxSpots;
    }
    if (!shared) {
      for (const StaticBatches::Member& m : b.members)
        if (m.renderer->isVisible()) opaque.push_back(MakeItem(*m.renderer, eye));
      continue;
    }
    batchLights[i] = PickLights(frameLights, [&](std::size_t l) { return (any >> l & 1) != 0; });
    const BatchMesh& bm = batchMeshes[i];
    // The nearest point of the box to the eye; with the eye inside the box the distance is 0.
    Vec3 near{Clamp(eye.x, b.bounds.min.x, b.bounds.max.x), Clamp(eye.y, b.bounds.min.y, b.bounds.max.y),
              Clamp(eye.z, b.bounds.min.z, b.bounds.max.z)};
    // The vertices are already in world space with their winding corrected, so the item takes an
    // identity model and is not mirrored. It has no renderer; the batch index links it to its mesh
    // and lights.
    Item it{nullptr, bm.material, &bm.gpu, bm.texture, bm.variant, false, Distance(eye, near), Mat4{}, {}};
    it.bounds = b.bounds;
    it.batch = static_cast<int>(i);
    opaque.push_back(it);
  }
}

}  // namespace fd
