/*
 * Turns glTF binaries into meshes in the game's space and keeps the parsed models in one table for
 * the process. GetGltfModel and PrefetchGltfModel both take a slot from the table; whoever claims
 * it first reads the file through ReadAsset and parses it, and others wait on the slot's future.
 * ParseGltfModel checks the header, lets tinygltf parse without file access, and hands the result
 * to Builder, which walks the nodes and bakes their matrices into the vertices. Problems found on
 * that walk are thrown as Fail and become an error text in ParseGltfModel.
 */
#include "platform/core/GltfModel.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "platform/core/FileReader.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"

// tinygltf: no image decoding (textures are named, not decoded here) and no file access of its
// own, so a model can never make it read outside the assets folder.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NOEXCEPTION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#endif
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fd {
namespace {

// Thrown by the accessor readers and Builder, and caught in ParseGltfModel, which puts the asset
// path in front of the reason.
struct Fail {
  std::string why;
};

// Reads accessor `index` as `comps` floats per element, checking that it lies inside its buffer.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int comps, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
    throw Fail{std::string(what) + ": no such accessor"};
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  // Only plain floats are taken; glTF also allows some attributes as scaled integers, and those
  // are refused here.
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(a.type) != comps)
    throw Fail{std::string(what) + ": expected " + std::to_string(comps) + " floats per vertex"};
  // A sparse accessor lists replacements for some elements, which the plain copy below would leave
  // out.
  if (a.sparse.isSparse) throw Fail{std::string(what) + ": sparse accessors are not supported"};
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
    throw Fail{std::string(what) + ": no buffer view"};
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size())
    throw Fail{std::string(what) + ": buffer view points at no buffer"};
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  std::size_t elem = sizeof(float) * static_cast<std::size_t>(comps);
  // A stride of 0 means the elements are packed: three floats then lie 12 bytes apart.
  std::size_t stride = v.byteStride ? v.byteStride : elem;
  std::size_t start = v.byteOffset + a.byteOffset;
  // The order matters for unsigned numbers: count is tested before count - 1, and byteOffset
  // before it is subtracted from the size. The last element needs only its own bytes, not a full
  // stride: 4 elements of 12 bytes at stride 32 need 3 * 32 + 12 = 108.
  if (stride < elem || a.count == 0 || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
      a.byteOffset + (a.count - 1) * stride + elem > v.byteLength)
    throw Fail{std::string(what) + ": data lies outside its buffer"};
  std::vector<float> out(a.count * static_cast<std::size_t>(comps));
  for (std::size_t i = 0; i < a.count; ++i) {
    // Copied with memcpy because the bytes in the buffer need not be aligned for a float.
    std::memcpy(&out[i * static_cast<std::size_t>(comps)], data.data() + start + i * stride, elem);
    // One NaN or infinity would spread into the bounds and normals, so the whole model is refused.
    for (int c = 0; c < comps; ++c)
      if (!std::isfinite(out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)]))
        throw Fail{std::string(what) + ": a number is not finite"};
  }
  return out;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits and checks each against vertices, the number of
// positions in the same primitive, so the mesh never points past its own arrays.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& m, int index, std::size_t vertices) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) throw Fail{"indices: no such accessor"};
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  std::size_t size = 0;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: throw Fail{"indices: expected unsigned integers"};
  }
  // Three indices make a triangle, so a count of 7 is refused. A count of 0 passes this test and
  // is refused with the range check below.
  if (a.type != TINYGLTF_TYPE_SCALAR || a.count % 3 != 0) throw Fail{"indices: expected whole triangles"};
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
    throw Fail{"indices: no buffer view"};
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size())
    throw Fail{"indices: buffer view points at no buffer"};
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  std::size_t stride = v.byteStride ? v.byteStride : size;
  if (a.count == 0 || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
      a.byteOffset + (a.count - 1) * stride + size > v.byteLength)
    throw Fail{"indices: data lies outside its buffer"};
  const unsigned char* p = data.data() + v.byteOffset + a.byteOffset;
  std::vector<std::uint32_t> out(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    std::uint32_t x = 0;
    if (size == 1) x = p[i * stride];
    else if (size == 2) { std::uint16_t s; std::memcpy(&s, p + i * stride, 2); x = s; }
    else std::memcpy(&x, p + i * stride, 4);
    if (x >= vertices) throw Fail{"indices: index " + std::to_string(x) + " is past the last vertex"};
    out[i] = x;
  }
  return out;
}

// A node's local matrix, column-major as glTF stores it.
std::array<double, 16> LocalMatrix(const tinygltf::Node& n) {
  std::array<double, 16> out{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // glTF gives a node either a full matrix or separate translation, rotation and scale; a matrix
  // of 16 numbers is used as it is.
  if (n.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(i)] = n.matrix[static_cast<std::size_t>(i)];
    return out;
  }
  // These defaults change nothing: no move, scale 1 and the unit quaternion, whose order is x, y,
  // z, w. Parts the node leaves out keep them.
  double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < 3 && i < n.translation.size(); ++i) t[i] = n.translation[i];
  for (std::size_t i = 0; i < 3 && i < n.scale.size(); ++i) s[i] = n.scale[i];
  for (std::size_t i = 0; i < 4 && i < n.rotation.size(); ++i) q[i] = n.rotation[i];
  double x = q[0], y = q[1], z = q[2], w = q[3];
  // Three numbers per column. A quarter turn about Z has z = w = 0.7071, so the first column
  // becomes (0, 1, 0) and X turns into Y.
  double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
  // Scaling whole columns applies the scale before the rotation, and the translation comes last.
  // With scale 2 on X, no rotation and a move of 5, x = 1 ends at 2 * 1 + 5 = 7.
  for (int c = 0; c < 3; ++c)
    for (int rr = 0; rr < 3; ++rr) out[static_cast<std::size_t>(c * 4 + rr)] = r[c * 3 + rr] * s[c];
  out[12] = t[0];
  out[13] = t[1];
  out[14] = t[2];
  return out;
}

// Computes a times b with element (r, c) at c * 4 + r, so b acts on a point first. Visit passes
// the parent as a; swapping the two would apply the parent's transform before the child's.
std::array<double, 16> Mul(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  std::array<double, 16> o{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(k * 4 + r)] * b[static_cast<std::size_t>(c * 4 + k)];
      o[static_cast<std::size_t>(c * 4 + r)] = s;
    }
  return o;
}

// The square root stands in for the display curve: linear 0.25 becomes 0.5. Clamping first keeps a
// negative number away from sqrt.
float ToDisplay(double linear) { return static_cast<float>(std::sqrt(std::max(0.0, std::min(1.0, linear)))); }

// Good for one Build, which moves the result out. It holds references to the parsed model and the
// path, so both must outlive it.
class Builder {
 public:
  Builder(const tinygltf::Model& m, const std::string& assetPath) : m_(m), assetPath_(assetPath) {}

  GltfModel Build() {
    // tinygltf leaves defaultScene at -1 when the file names none; the first scene is used then.
    int sceneIndex = m_.defaultScene >= 0 ? m_.defaultScene : 0;
    if (m_.scenes.empty()) {
      // Without a scene there are no placed nodes to follow, so each mesh is taken once at the
      // origin.
      for (std::size_t i = 0; i < m_.meshes.size(); ++i) AddMesh(static_cast<int>(i), Identity());
    } else {
      if (static_cast<std::size_t>(sceneIndex) >= m_.scenes.size()) throw Fail{"the default scene does not exist"};
      for (int n : m_.scenes[static_cast<std::size_t>(sceneIndex)].nodes) Visit(n, Identity(), 0);
    }
    if (out_.primitives.empty()) throw Fail{"the model holds no triangles"};
    // A member is not moved by a plain return, so the move is spelled out to avoid copying the
    // model.
    return std::move(out_);
  }

 private:
  static std::array<double, 16> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

  void Visit(int index, const std::array<double, 16>& parent, int depth) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.nodes.size()) throw Fail{"a node index does not exist"};
    // Scene roots have depth 0, so depth 32 is the last one allowed. A node that lists itself as a
    // child reaches 33 and ends here instead of recursing without end.
    if (depth > 32) throw Fail{"nodes nest deeper than 32 levels (or loop)"};
    const tinygltf::Node& n = m_.nodes[static_cast<std::size_t>(index)];
    std::array<double, 16> world = Mul(parent, LocalMatrix(n));
    if (n.mesh >= 0) AddMesh(n.mesh, world);
    for (int c : n.children) Visit(c, world, depth + 1);
  }

  // index is never negative: Visit tests it and Build counts up from 0. A mesh used by two nodes
  // is baked twice, each time with that node's matrix, and counts twice toward the limits.
  void AddMesh(int index, const std::array<double, 16>& xf) {
    if (static_cast<std::size_t>(index) >= m_.meshes.size()) throw Fail{"a node names a mesh that does not exist"};
    for (const tinygltf::Primitive& p : m_.meshes[static_cast<std::size_t>(index)].primitives) AddPrimitive(p, xf);
  }

  void AddPrimitive(const tinygltf::Primitive& p, const std::array<double, 16>& xf) {
    // -1 is tinygltf's mark for a mode that was not set, and glTF's default mode is triangles.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) throw Fail{"only triangle primitives are supported"};
    if (out_.primitives.size() >= GltfLimits::kMaxPrimitives)
      throw Fail{"more than " + std::to_string(GltfLimits::kMaxPrimitives) + " primitives"};
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) throw Fail{"a primitive has no positions"};
    // Check the vertex count before reading, so a bomb is refused without allocating it.
    if (pos->second < 0 || static_cast<std::size_t>(pos->second) >= m_.accessors.size())
      throw Fail{"positions: no such accessor"};
    std::size_t count = m_.accessors[static_cast<std::size_t>(pos->second)].count;
    // The total runs over the whole model, so many small primitives meet the same limit as one
    // large one.
    vertices_ += count;
    if (vertices_ > GltfLimits::kMaxVertices)
      throw Fail{"more than " + std::to_string(GltfLimits::kMaxVertices) + " vertices"};
    std::vector<float> P = ReadFloats(m_, pos->second, 3, "positions");
    std::vector<float> N, T;
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) N = ReadFloats(m_, it->second, 3, "normals");
    if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) T = ReadFloats(m_, it->second, 2, "uvs");
    // Normals hold three floats per vertex like positions, uvs two: for 4 vertices the sizes must
    // be 12, 12 and 8. The loop below indexes all three by vertex and relies on this.
    if ((!N.empty() && N.size() != P.size()) || (!T.empty() && T.size() / 2 != count))
      throw Fail{"attribute counts differ from the positions'"};
    MeshData mesh;
    mesh.positions.resize(count);
    mesh.normals.resize(count);
    mesh.uvs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const float* v = &P[i * 3];
      double x = xf[0] * v[0] + xf[4] * v[1] + xf[8] * v[2] + xf[12];
      double y = xf[1] * v[0] + xf[5] * v[1] + xf[9] * v[2] + xf[13];
      double z = xf[2] * v[0] + xf[6] * v[1] + xf[10] * v[2] + xf[14];
      // glTF is right-handed; mirroring X makes it the game's left-handed space (the winding is
      // turned below to match).
      mesh.positions[i] = {static_cast<float>(-x), static_cast<float>(y), static_cast<float>(z)};
      if (!N.empty()) {
        // A direction has no place, so the translation in elements 12 to 14 is left out; X is
        // mirrored as for positions.
        const float* n = &N[i * 3];
        double nx = xf[0] * n[0] + xf[4] * n[1] + xf[8] * n[2];
        double ny = xf[1] * n[0] + xf[5] * n[1] + xf[9] * n[2];
        double nz = xf[2] * n[0] + xf[6] * n[1] + xf[10] * n[2];
        Vec3 nn{static_cast<float>(-nx), static_cast<float>(ny), static_cast<float>(nz)};
        // The matrix may change the length, so the normal is made unit length again. Below a
        // length of about 0.000001 there is no direction to keep, and up is used instead of
        // dividing by almost nothing.
        mesh.normals[i] = nn.SqrLength() > 1e-12f ? nn.Normalized() : Vec3::Up();
      }
      // glTF counts V down from the top of the image; 1 - V counts it up from the bottom, so 0.25
      // becomes 0.75.
      if (!T.empty()) mesh.uvs[i] = {T[i * 2], 1.0f - T[i * 2 + 1]};
    }
    if (p.indices >= 0) {
      mesh.indices = ReadIndices(m_, p.indices, count);
    } else {
      if (count % 3 != 0) throw Fail{"an unindexed primitive is not whole triangles"};
      mesh.indices.resize(count);
      // Without an index list each three vertices in a row form a triangle, so the indices are
      // simply 0, 1, 2 and on.
      for (std::size_t i = 0; i < count; ++i) mesh.indices[i] = static_cast<std::uint32_t>(i);
    }
    // The mirror flips which side a triangle's winding calls its front; swap two corners back.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    indices_ += mesh.indices.size();
    if (indices_ > GltfLimits::kMaxIndices) throw Fail{"more than " + std::to_string(GltfLimits::kMaxIndices) + " indices"};
    // Comes after the corner swap, so it works on the triangles in their final winding.
    if (N.empty()) ComputeMeshNormals(mesh);
    mesh.ComputeBounds();

    GltfPrimitive prim;
    // From here the mesh is const and shared, so its holders need no copies; the local mesh is
    // empty of use after the move.
    prim.mesh = std::make_shared<const MeshData>(std::move(mesh));
    // A primitive without a material keeps the defaults of GltfPrimitive.
    if (p.material >= 0) {
      if (static_cast<std::size_t>(p.material) >= m_.materials.size()) throw Fail{"a primitive names no material"};
      Material(m_.materials[static_cast<std::size_t>(p.material)], prim);
    }
    out_.primitives.push_back(std::move(prim));
  }

  void Material(const tinygltf::Material& mat, GltfPrimitive& prim) {
    prim.materialName = mat.name;
    const auto& pbr = mat.pbrMetallicRoughness;
    // Red, green and blue are linear in glTF and go through ToDisplay; alpha is coverage, not
    // light, and stays as it is.
    if (pbr.baseColorFactor.size() == 4)
      prim.baseColor = {ToDisplay(pbr.baseColorFactor[0]), ToDisplay(pbr.baseColorFactor[1]),
                        ToDisplay(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
    prim.roughness = static_cast<float>(std::max(0.0, std::min(1.0, pbr.roughnessFactor)));
    int tex = pbr.baseColorTexture.index;
    if (tex >= 0) {
      // A texture is reached in steps, material to texture to image, and each index comes from the
      // file, so each is checked before use.
      if (static_cast<std::size_t>(tex) >= m_.textures.size()) throw Fail{"a material names a texture that does not exist"};
      int src = m_.textures[static_cast<std::size_t>(tex)].source;
      if (src < 0 || static_cast<std::size_t>(src) >= m_.images.size()) throw Fail{"a texture names no image"};
      const tinygltf::Image& img = m_.images[static_cast<std::size_t>(src)];
      if (img.uri.empty()) throw Fail{"embedded images are not supported; name an image file next to the model"};
      // Image names are relative to the model: "models/house.glb" gives "models/", and a model
      // without a folder gives an empty prefix because npos + 1 is 0.
      std::string folder = assetPath_.substr(0, assetPath_.find_last_of('/') + 1);
      // A texture is confined to assets/ like every other asset name.
      std::string problem = CheckAssetPath(img.uri);
      if (!problem.empty()) throw Fail{"texture '" + img.uri + "': " + problem};
      prim.texture = folder + img.uri;
    }
  }

  const tinygltf::Model& m_;
  const std::string& assetPath_;
  GltfModel out_;
  std::size_t vertices_ = 0, indices_ = 0;
};

// tinygltf may ask for files (external buffers); a model may only use the binary chunk.
bool NoFileExists(const std::string&, void*) { return false; }
std::string NoExpand(const std::string& s, void*) { return s; }
// The text placed in err comes back from the loader, so ParseGltfModel can report why the load
// failed.
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err = "external file '" + path + "' refused: a model keeps its data inside the .glb";
  return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Reports success without storing pixels; returning false would make tinygltf fail the whole
// model.
bool NoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

}  // namespace

std::shared_ptr<const GltfModel> ParseGltfModel(std::string_view bytes, const std::string& assetPath,
                                                std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const GltfModel> {
    if (error) *error = assetPath + ": " + why;
    return nullptr;
  };
  if (bytes.size() > GltfLimits::kMaxFileBytes)
    return fail("file larger than " + std::to_string(GltfLimits::kMaxFileBytes >> 20) + " MB");
  // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk, so the reads at
  // offsets 8 and 12 stay inside.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary (.glb)");
  // The header's and the chunks' lengths must fit the file before the parser trusts them.
  std::uint32_t total = 0, jsonLen = 0;
  std::memcpy(&total, bytes.data() + 8, 4);
  std::memcpy(&jsonLen, bytes.data() + 12, 4);
  if (total != bytes.size()) return fail("truncated or padded: header says " + std::to_string(total) + " bytes, file has " +
                                         std::to_string(bytes.size()));
  // Cannot wrap below zero, since the size was found to be at least 20 above.
  if (jsonLen > bytes.size() - 20) return fail("its JSON chunk runs past the end of the file");
  tinygltf::TinyGLTF loader;
  tinygltf::FsCallbacks fs{&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr};
  loader.SetFsCallbacks(fs);
  loader.SetImageLoader(&NoImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  // The size fits an unsigned int because it equals total, a 32-bit number.
  bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned int>(bytes.size()), "");
  // Only the first line of the parser's text is kept, so the error stays on one line.
  if (!ok) return fail(err.empty() ? "not a valid glTF binary" : err.substr(0, err.find('\n')));
  try {
    return std::make_shared<const GltfModel>(Builder(model, assetPath).Build());
  } catch (const Fail& f) {
    return fail(f.why);
  }
}

// Splits "models/house.glb#3" into the file "models/house.glb" and index 3. The outputs are
// written only when the whole name fits. Whether the model has such an index is for the caller to
// check.
bool SplitModelMeshName(std::string_view name, std::string* file, std::size_t* index) {
  auto hash = name.rfind('#');
  // At least four characters must precede the '#', or hash - 4 would wrap.
  if (hash == std::string_view::npos || hash < 4 || name.substr(hash - 4, 4) != ".glb") return false;
  std::string_view digits = name.substr(hash + 1);
  // Four digits cap the index at 9999, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 4) return false;
  std::size_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  *file = std::string(name.substr(0, hash));
  *index = v;
  return true;
}

namespace {

// Either model is set, or it is null and error says why.
struct ModelRead {
  std::shared_ptr<const GltfModel> model;
  std::string error;
};

ModelRead ReadModel(const std::string& assetPath) {
  ModelRead r;
  FileRead file = ReadAsset(assetPath, FileKind::Model);
  if (!file) r.error = file.missing() ? assetPath + ": no such model file" : file.Message();
  else r.model = ParseGltfModel(file.bytes, assetPath, &r.error);
  return r;
}

// One model file, read once: by a worker when it was prefetched, else by whoever asks first.
// The lock only guards the table; reading and parsing happen outside it, so models are made
// side by side.
struct ModelSlot {
  // exchange returns the old value, so exactly one caller of Claim sees false and goes on to Make.
  // A promise takes one value only, so Make must not run without a claim.
  std::atomic<bool> claimed{false};
  std::promise<ModelRead> promise;
  // Takes its future from promise, so it must be declared after it: members are initialized in
  // that order.
  std::shared_future<ModelRead> result = promise.get_future().share();
  // Whoever claims the slot makes the model; the rest wait for it. A waiter never waits for a
  // task still queued on the pool (it claims it instead), so a pool task may ask too.
  bool Claim() { return !claimed.exchange(true); }
  void Make(const std::string& assetPath) { promise.set_value(ReadModel(assetPath)); }
};

// Slots are held by shared_ptr, so threads still waiting on one keep it alive after it leaves the
// table.
struct ModelTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ModelSlot>, std::less<>> slots;
};

ModelTable& Models() {
  static ModelTable table;
  return table;
}

// The slot of a path, and whether it was new.
std::pair<std::shared_ptr<ModelSlot>, bool> SlotOf(const std::string& assetPath) {
  ModelTable& t = Models();
  std::lock_guard lock(t.mutex);
  auto [it, added] = t.slots.try_emplace(assetPath);
  // The slot is filled in under the same lock that added the entry, so no other thread can find a
  // null pointer.
  if (added) it->second = std::make_shared<ModelSlot>();
  return {it->second, added};
}

}  // namespace

void PrefetchGltfModel(const std::string& assetPath, TaskPool& pool) {
  auto [slot, added] = SlotOf(assetPath);
  // An existing slot means the model is made, in the making or queued, so no second task is
  // posted.
  if (!added) return;
  pool.Post([slot = slot, assetPath] {
    // The claim fails if GetGltfModel came first; the task then has nothing to do.
    if (slot->Claim()) slot->Make(assetPath);
  });
}

std::shared_ptr<const GltfModel> GetGltfModel(const std::string& assetPath, std::string* error) {
  auto [slot, added] = SlotOf(assetPath);
  if (slot->Claim()) slot->Make(assetPath);
  // Returns at once if this thread made the model, else waits for the one that did. The reference
  // points into the slot's shared state, which the local slot keeps alive.
  const ModelRead& r = slot->result.get();
  if (!r.model) {
    if (error) *error = r.error;
    // A failure is not kept: the next ask reads the file again (it may have been fixed).
    ModelTable& t = Models();
    std::lock_guard lock(t.mutex);
    // Several waiters may see the same failure. The comparison makes sure a late one does not
    // erase a newer slot that another thread has already put under this path.
    if (auto it = t.slots.find(assetPath); it != t.slots.end() && it->second == slot) t.slots.erase(it);
  }
  // A model that loaded stays in the table, so later calls share the same object and the file is
  // not read again.
  return r.model;
}

}  // namespace fd
