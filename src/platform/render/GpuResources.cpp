/*
 * Turns shader text, mesh data and images into GL objects and keeps them so that later requests
 * reuse them. Meshes are interleaved into one float array each, on worker threads when many load
 * together, and go up on the calling thread. A material texture is first being read, then perhaps
 * going up on the loader, then filed under its name with a slot; names found by loader jobs must
 * be absorbed before a name is taken as new. The direct and the loader path share one upload
 * routine, so both group textures into array layers alike. A GL context must be current wherever
 * objects are made or deleted.
 */
#include "platform/render/GpuResources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/TaskPool.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/Shaders.h"

namespace fd {
namespace {

// Returns 0 on failure, a name GL gives to no shader, so callers can test the result directly. The
// failed shader object is deleted here.
GLuint Compile(GLenum stage, const std::string& source, const char* what) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char logText[2048] = {};
    glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
    log::Error(std::string("shader ") + what + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " does not compile: " + logText);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, const std::string& defines, bool withFrameBlock,
                    const char* what) {
  // GLSL wants the version line ahead of other code; the defines follow it so that the frame block
  // and the stage source can both use them.
  std::string head = std::string(gl::VersionLine()) + defines;
  if (withFrameBlock) head += shaders::kFrameBlock;
  GLuint vs = Compile(GL_VERTEX_SHADER, head + vertex, what);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragment, what);
  // Tested only after both stages have compiled, so errors in both are logged in one run.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Detached, the driver can free the stage objects (their source and compiled IR); only
  // deleted, they stay alive as long as the program.
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  // The linked program no longer depends on its stage objects, so its status can still be asked
  // for after they are gone.
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char logText[2048] = {};
    glGetProgramInfoLog(p, sizeof logText, nullptr, logText);
    log::Error(std::string("shader ") + what + " does not link: " + logText);
    glDeleteProgram(p);
    return 0;
  }
  if (withFrameBlock) {
    // GL gives GL_INVALID_INDEX when the block is not active in the linked program, and binding
    // that index would be a GL error. Programs that have the block all read binding point 0.
    GLuint block = glGetUniformBlockIndex(p, "Frame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, 0);
  }
  return p;
}

// ---- GlState ------------------------------------------------------------------------

void GlState::BeginFrame() {
  stats = {};
  // Not 0, because 0 is a valid argument meaning "nothing bound": with ~0u recorded, even a first
  // UseProgram(0) differs and reaches GL.
  program_ = ~0u;
  for (GLuint& t : textures_) t = ~0u;
}

void GlState::UseProgram(GLuint program) {
  // Compares with the last program bound through this object; a direct glUseProgram elsewhere goes
  // unseen until BeginFrame forgets the record.
  if (program == program_) return;
  glUseProgram(program);
  program_ = program;
  ++stats.programBinds;
}

// unit must be 0 to 3, the size of textures_; it is not checked. A skipped bind also leaves the
// active texture unit as it was, so callers cannot count on unit being active afterwards.
void GlState::BindTexture(int unit, GLuint texture, GLenum target) {
  if (textures_[unit] == texture) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(target, texture);
  textures_[unit] = texture;
  ++stats.textureBinds;
}

// The offset is in bytes into the index buffer of the bound VAO. Indices are 32 bits, so a draw
// starting at index 6 passes 24.
void GlState::DrawElements(GLenum mode, GLsizei count, std::size_t byteOffset) {
  glDrawElements(mode, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(byteOffset));
  ++stats.drawCalls;
  if (mode == GL_TRIANGLES) stats.triangles += count / 3;
}

void GlState::DrawElementsInstanced(GLenum mode, GLsizei count, GLsizei instances) {
  glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instances);
  ++stats.drawCalls;
  ++stats.instancedDraws;
  // 36 indices drawn for 10 instances add 12 * 10 = 120 triangles but a single draw call. Modes
  // other than GL_TRIANGLES add no triangles.
  if (mode == GL_TRIANGLES) stats.triangles += count / 3 * instances;
}

void GlState::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  glDrawArrays(mode, first, count);
  ++stats.drawCalls;
  if (mode == GL_TRIANGLES) stats.triangles += count / 3;
}

// ---- MeshCache ----------------------------------------------------------------------

namespace {

// Normals averaged over vertices that share a position, so the outline band has no gaps
// at hard edges.
std::vector<Vec3> SmoothNormals(const MeshData& m) {
  // Hashed, not ordered: a tree of every vertex was most of a model's upload. Each position's
  // sum still adds its normals in vertex order, so the result is the same.
  struct Key {
    long x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    // The shifts make the result depend on the order of the coordinates, and the last step folds
    // high bits into the low ones. Collisions cost only time, since equality compares the whole
    // key.
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
      h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
  };
  const std::size_t n = m.positions.size();
  std::unordered_map<Key, std::uint32_t, Hash> slot;
  slot.reserve(n);
  std::vector<Vec3> sum;
  std::vector<std::uint32_t> of(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec3 p = m.positions[i];
    // Positions are matched on a grid of 1/10000 unit: 0.12341 and 0.12344 both give 1234 and
    // share a normal, while 0.12346 gives 1235 and does not.
    Key k{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    // The number offered is the index the next new sum will have; for a known position try_emplace
    // keeps the old one. Positions A, B, A give of = 0, 1, 0 and two sums.
    auto [it, added] = slot.try_emplace(k, static_cast<std::uint32_t>(sum.size()));
    if (added) sum.push_back({});
    of[i] = it->second;
    sum[it->second] += i < m.normals.size() ? m.normals[i] : Vec3::Up();
  }
  std::vector<Vec3> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec3 s = sum[of[i]];
    // Opposite normals, as on the two sides of a thin sheet, cancel to nearly zero and have no
    // direction to normalise, so such vertices get up.
    out[i] = s.SqrLength() > 1e-12f ? s.Normalized() : Vec3::Up();
  }
  return out;
}

// What goes into a mesh's vertex buffer: position, normal, uv, smoothed normal.
std::vector<float> Interleave(const MeshData& m) {
  std::vector<Vec3> smooth = SmoothNormals(m);
  std::vector<float> v;
  // Eleven floats a vertex, 3 + 3 + 2 + 3. The stride and attribute offsets in Upload must change
  // together with this layout.
  v.reserve(m.positions.size() * 11);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::Up();
    Vec2 t = i < m.uvs.size() ? m.uvs[i] : Vec2{};
    Vec3 s = smooth[i];
    for (float f : {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, s.x, s.y, s.z}) v.push_back(f);
  }
  return v;
}

}  // namespace

// The instance buffer is not deleted here: it was handed to the constructor, and the cache only
// refers to it.
MeshCache::~MeshCache() {
  for (auto& [k, e] : entries_) {
    glDeleteVertexArrays(1, &e.gpu.vao);
    glDeleteBuffers(1, &e.gpu.vbo);
    glDeleteBuffers(1, &e.gpu.ibo);
  }
}

// Looks up by address, so changes made to a MeshData after its upload are not noticed. mesh must
// not be null. The reference stays valid as the map grows, because unordered_map does not move its
// elements.
const GpuMesh& MeshCache::Get(const std::shared_ptr<const MeshData>& mesh) {
  auto it = entries_.find(mesh.get());
  if (it != entries_.end()) return it->second.gpu;
  return Upload(mesh, Interleave(*mesh));
}

void MeshCache::Load(const std::vector<std::shared_ptr<const MeshData>>& meshes) {
  // Shared with the helpers, which may start after this returns and then find nothing left.
  struct Work {
    std::vector<std::shared_ptr<const MeshData>> meshes;
    std::vector<std::vector<float>> arrays;
    std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<std::size_t> next{0};
    void Run() {
      // fetch_add hands each index to exactly one thread. With 3 meshes the threads draw 0, 1 and
      // 2 between them, and whoever draws 3 or more stops.
      for (std::size_t i; (i = next.fetch_add(1)) < meshes.size();) {
        arrays[i] = Interleave(*meshes[i]);
        // Release pairs with the acquire wait in the upload loop: a thread that sees the flag also
        // sees the finished array.
        done[i].store(true, std::memory_order_release);
        done[i].notify_one();
      }
    }
  };
  auto work = std::make_shared<Work>();
  std::unordered_set<const MeshData*> seen;
  // Leaves out null pointers, meshes already up and repeats within the list, so each remaining
  // mesh is uploaded once.
  for (const auto& m : meshes)
    if (m && !entries_.count(m.get()) && seen.insert(m.get()).second) work->meshes.push_back(m);
  const std::size_t n = work->meshes.size();
  if (n == 0) return;
  // Sized before any helper is posted; the threads then write only to their own elements and
  // nothing reallocates under them.
  work->arrays.resize(n);
  work->done = std::make_unique<std::atomic<bool>[]>(n);
  // One less than the meshes because this thread works too: 3 meshes and 8 workers give 2 helpers,
  // and a single mesh gives none.
  const int helpers = static_cast<int>(std::min<std::size_t>(Workers().threads(), n - 1));
  for (int h = 0; h < helpers; ++h) Workers().Post([work] { work->Run(); }, true);
  work->Run();
  // Uploaded in the order given, as Get one by one would: the same buffer names.
  for (std::size_t i = 0; i < n; ++i) {
    // Run returns here once no index is left to draw, but a helper may still be filling an array
    // it drew earlier, hence the wait for each one.
    work->done[i].wait(false, std::memory_order_acquire);
    Upload(work->meshes[i], std::move(work->arrays[i]));
  }
}

const GpuMesh& MeshCache::Upload(const std::shared_ptr<const MeshData>& mesh, std::vector<float> v) {
  const MeshData& m = *mesh;
  Entry e;
  e.data = mesh;
  glGenVertexArrays(1, &e.gpu.vao);
  // Bound before the rest because the VAO records the attribute pointers, the enabled arrays and
  // the index buffer binding made below.
  glBindVertexArray(e.gpu.vao);
  glGenBuffers(1, &e.gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  const GLsizei stride = 11 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
  glGenBuffers(1, &e.gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  e.gpu.indexCount = static_cast<GLsizei>(m.indices.size());
  // Locations 4 to 10 advance once per instance instead of once per vertex. Their pointers are set
  // by PointInstances further down.
  for (GLuint i = 0; i < 7; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribDivisor(4 + i, 1);
  }
  glBindVertexArray(e.gpu.vao);
  auto& slot = entries_[mesh.get()];
  // Stored before PointInstances, so that the reference returned is to the map's own entry and not
  // to the local one, which is moved from.
  slot = std::move(e);
  PointInstances(slot.gpu, 0);
  // Unbound so that a later index buffer bind cannot replace the one recorded in this mesh's VAO.
  glBindVertexArray(0);
  return slot.gpu;
}

// Leaves the mesh's VAO bound. Attributes 0 to 4 of the seven take four floats each from float 0
// to 19, the next takes three at 20 and the last three at 23: 26 floats, or 104 bytes. A batch
// that starts at instance 10 therefore passes 1040.
void MeshCache::PointInstances(const GpuMesh& mesh, std::size_t byteOffset) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Per instance: the model matrix's four columns, the material's colour, its texture's layer
  // with the uv scale and tiling, and the highlight exponent, specular and emission.
  for (GLuint i = 0; i < 7; ++i)
    glVertexAttribPointer(4 + i, i < 5 ? 4 : 3, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                          reinterpret_cast<const void*>(byteOffset + (i < 6 ? i * 4 : 23) * sizeof(float)));
}

// ---- TextureCache -------------------------------------------------------------------

namespace {

GLuint Upload(const Image2D& img, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed. With GL's default alignment of 4, a one-byte-a-texel image 5 wide
  // would be read as if each row took 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (img.format == PixelFormat::Alpha8) {
    // One byte a texel on the GPU too; sampled as white with that alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img.width, img.height, 0, GL_RED, GL_UNSIGNED_BYTE, img.rgba.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    // The swizzle parameters for R, G, B and A are consecutive enum values, so adding c reaches
    // each in turn.
    for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + c, swizzle[c]);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  }
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // Must be set: GL's default minifying filter wants mipmaps, and without them the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, img.linearFilter ? GL_LINEAR : GL_NEAREST);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, img.linearFilter ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return t;
}

bool IsOpaqueGrey(const Image2D& img) {
  // Without the empty test, an image with no texels would pass the loop and count as grey.
  if (img.format != PixelFormat::Rgba8 || img.rgba.empty()) return false;
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    if (img.rgba[i + 1] != img.rgba[i] || img.rgba[i + 2] != img.rgba[i] || img.rgba[i + 3] != 255) return false;
  return true;
}

// Material textures with their mip chains made on the CPU (glGenerateMipmap would have llvmpipe
// build a blit shader and run it, the largest cost of a load), as the layers of one 2D array:
// every layer the same size, format and number of levels.
GLuint UploadArray(const std::vector<const TextureLevels*>& layers, bool grey) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D_ARRAY, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Storage for the whole chain at once where there is glTexStorage (GL 4.2, GLES 3.0): half
  // the upload time on llvmpipe of level-by-level glTexImage.
  static const bool storage = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage")
                                                    : epoxy_gl_version() >= 30;
  // The first layer stands for all of them: layers must not be empty, and each must have the same
  // sizes and number of levels as the first.
  const std::vector<Image2D>& first = layers.front()->levels;
  const auto levels = static_cast<GLsizei>(first.size());
  const auto count = static_cast<GLsizei>(layers.size());
  // An opaque grey picture (plaster, concrete, stains) goes up as one byte a texel read back as
  // grey: the same texels at a quarter of the driver's copy.
  const GLenum internal = grey ? GL_R8 : GL_RGBA8, format = grey ? GL_RED : GL_RGBA;
  if (storage) glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, internal, first[0].width, first[0].height, count);
  // Without glTexStorage each level is first allocated for all layers with no pixels, since
  // glTexImage3D defines a whole level at once. The loop below fills the layers in both cases.
  for (GLsizei i = 0; i < levels && !storage; ++i) {
    const Image2D& l = first[static_cast<std::size_t>(i)];
    glTexImage3D(GL_TEXTURE_2D_ARRAY, i, static_cast<GLint>(internal), l.width, l.height, count, 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  std::vector<std::uint8_t> luma;
  for (GLsizei layer = 0; layer < count; ++layer)
    for (GLsizei i = 0; i < levels; ++i) {
      const Image2D& l = layers[static_cast<std::size_t>(layer)]->levels[static_cast<std::size_t>(i)];
      const std::uint8_t* px = l.rgba.data();
      if (grey) {
        luma.resize(l.rgba.size() / 4);
        // Keeps the red byte of each texel; that is enough because grey is passed only for chains
        // where IsOpaqueGrey held for every level.
        for (std::size_t k = 0; k < luma.size(); ++k) luma[k] = l.rgba[k * 4];
        px = luma.data();
      }
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, i, 0, 0, layer, l.width, l.height, 1, format, GL_UNSIGNED_BYTE, px);
    }
  if (grey) {
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_SWIZZLE_R + c, swizzle[c]);
  }
  // GL otherwise expects the chain to run down to 1x1 and treats a shorter one as incomplete. Five
  // levels give a maximum of 4.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return tex;
}

std::uint64_t SamplePixels(const Image2D& img) {
  std::uint64_t h = 1469598103934665603ull;
  const std::size_t n = img.rgba.size();
  if (n == 0) return h;
  for (std::size_t k = 0; k < 16; ++k) {
    // Sixteen bytes spread over the image, shifted to vary the channel: for 64 bytes the first
    // offsets are 0, 7, 10 and 13. The clamp below matters for tiny sizes; with 16 bytes the last
    // offset would be 16. Changes elsewhere in the image do not show in the hash and need a new
    // version.
    std::size_t i = (n / 16) * k + (k * 7) % 4;
    h = (h ^ img.rgba[std::min(i, n - 1)]) * 1099511628211ull;
  }
  return h;
}

}  // namespace

TextureCache::TextureCache() {
  Image2D w;
  w.width = w.height = 1;
  w.rgba = {255, 255, 255, 255};
  white_ = Upload(w, false);
  TextureLevels one;
  one.levels.push_back(w);
  // The slot has a real array behind it, so there is something valid to bind, while layer -1 marks
  // it as white.
  whiteSlot_ = {UploadArray({&one}, false), -1.0f};
}

TextureCache::~TextureCache() {
  // Comes first so that arrays made by jobs still pending are filed in arrays_ and deleted with
  // the others.
  TakeUploads();
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &whiteSlot_.array);
  for (GLuint t : arrays_) glDeleteTextures(1, &t);
  // An entry whose image could not be uploaded holds 0, which glDeleteTextures ignores.
  for (auto& [k, e] : images_) glDeleteTextures(1, &e.texture);
}

void TextureCache::Prefetch(const std::string& name) {
  AbsorbClaims();
  if (name.empty() || named_.count(name) || reading_.count(name) || uploading_.count(name)) return;
  reading_.emplace(name, TakeOrReadTextureLevels(name));
}

// Filled by a loader job and read by the cache only after waiting for that job's ticket, so it
// needs no lock. Warnings travel as data and are logged when the result is filed.
struct TextureCache::Uploaded {
  std::vector<std::pair<std::string, TextureSlot>> slots;
  std::vector<GLuint> arrays;
  std::vector<std::pair<std::string, std::string>> warnings;  // once-keys and messages
};

namespace {

struct NamedRead {
  std::string name;
  TextureRead read;
};

// Same size, format and chain: one array (as many as the driver allows layers). Runs on the
// frame thread or on the loader's; touches nothing but GL and what it is given.
void UploadReads(std::vector<NamedRead>& reads, bool grouping, TextureSlot white, std::vector<std::pair<std::string, TextureSlot>>& slots,
                 std::vector<GLuint>& arrays, std::vector<std::pair<std::string, std::string>>& warnings) {
  struct Member {
    const NamedRead* read;
    bool grey;
  };
  std::vector<Member> members;
  for (const NamedRead& r : reads) {
    if (!r.read.levels || r.read.levels->levels.empty()) {
      // A failed read still gets a slot, the white one, so the name counts as loaded and is not
      // read again at each Get.
      warnings.emplace_back("texture:" + r.name, r.read.error + "; drawing white");
      slots.emplace_back(r.name, white);
      continue;
    }
    const auto& levels = r.read.levels->levels;
    members.push_back({&r, std::all_of(levels.begin(), levels.end(), IsOpaqueGrey)});
  }
  // Asked once, so a context must be current on the thread that gets here first. At least 1, or
  // the loop over a group would never advance.
  static const std::size_t maxLayers = [] {
    GLint n = 0;
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &n);
    return static_cast<std::size_t>(std::max(1, n));
  }();
  // Holds pointers into members, so it is filled only once members has stopped growing. With
  // grouping off, the index in the key makes every key unique and each texture gets its own array.
  // A grey and a coloured texture of equal size differ in key, as their formats differ.
  std::map<std::tuple<int, int, std::size_t, bool, std::size_t>, std::vector<const Member*>> groups;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& levels = members[i].read->read.levels->levels;
    groups[{levels[0].width, levels[0].height, levels.size(), members[i].grey, grouping ? 0 : i}].push_back(&members[i]);
  }
  for (const auto& [key, group] : groups)
    for (std::size_t from = 0; from < group.size(); from += maxLayers) {
      // A group larger than the driver's limit is split: 600 textures with a limit of 256 make
      // arrays of 256, 256 and 88, with layer numbers starting at 0 in each.
      const std::size_t n = std::min(maxLayers, group.size() - from);
      std::vector<const TextureLevels*> layers;
      for (std::size_t k = 0; k < n; ++k) layers.push_back(group[from + k]->read->read.levels.get());
      const GLuint array = UploadArray(layers, std::get<3>(key));
      arrays.push_back(array);
      for (std::size_t k = 0; k < n; ++k) slots.emplace_back(group[from + k]->read->name, TextureSlot{array, static_cast<float>(k)});
    }
  // Read afresh and dropped once uploaded: the GPU copy is the only one kept.
  for (NamedRead& r : reads) r.read.levels.reset();
}

}  // namespace

void TextureCache::ReadAndUpload(const std::vector<std::string>& names, std::function<std::vector<std::string>()> more) {
  AbsorbClaims();
  std::vector<std::pair<std::string, std::shared_future<TextureRead>>> reads;
  for (const std::string& name : names) {
    if (name.empty() || named_.count(name) || uploading_.count(name)) continue;
    auto r = reading_.find(name);
    if (r == reading_.end()) r = reading_.emplace(name, TakeOrReadTextureLevels(name)).first;
    // Without a loader the started read stays in reading_, where a later Load or Get picks it up.
    if (!loader_) continue;
    reads.emplace_back(name, std::move(r->second));
    reading_.erase(r);
    uploading_.insert(name);
  }
  // A job is posted even with no reads when more is given, because more may still find names.
  if (!loader_ || (reads.empty() && !more)) return;
  // What the job must not read again: every name up, going up or being read here.
  std::unordered_set<std::string> known = uploading_;
  for (const auto& [name, slot] : named_) known.insert(name);
  for (const auto& [name, read] : reading_) known.insert(name);
  auto result = std::make_shared<Uploaded>();
  auto claims = std::make_shared<std::promise<std::vector<std::string>>>();
  Pending pending{{}, result, claims->get_future().share()};
  // The job works on its own copies and the shared result, never on the cache's maps, which belong
  // to the calling thread. Grouping and the white slot are taken as they stand at this moment.
  pending.ticket = loader_->Post([reads = std::move(reads), more = std::move(more), known = std::move(known), claims, result,
                                  grouping = grouping_, white = whiteSlot_]() mutable {
    // The names only the job can find (a model's textures, once its file is parsed) join
    // those given, so all alike still share an array; they are claimed before the wait.
    std::vector<std::string> extra;
    if (more)
      for (std::string& name : more())
        if (!name.empty() && known.insert(name).second) {
          reads.emplace_back(name, TakeOrReadTextureLevels(name));
          extra.push_back(std::move(name));
        }
    // Set even when nothing extra was found, since AbsorbClaims waits on this future for every
    // job.
    claims->set_value(std::move(extra));
    std::vector<NamedRead> got;
    for (const auto& [name, read] : reads) got.push_back({name, read.get()});
    UploadReads(got, grouping, white, result->slots, result->arrays, result->warnings);
  });
  pending_.push_back(std::move(pending));
  unclaimed_ = true;
}

void TextureCache::AbsorbClaims() {
  // The flag is raised by ReadAndUpload, so calls with no new job return without walking the
  // pending list.
  if (!unclaimed_) return;
  unclaimed_ = false;
  for (Pending& p : pending_) {
    if (p.claimsTaken) continue;
    // Not claimed yet: the job has not begun, or waits for a model. Once begun it claims soon;
    // one the loader will never begin runs here.
    if (p.claims.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !loader_->WaitBegun(p.ticket))
      loader_->Wait(p.ticket);
    // Blocks until the job has named its textures, but not until they are up. From here on the
    // other methods see those names as under way and do not read them twice.
    for (const std::string& name : p.claims.get()) uploading_.insert(name);
    p.claimsTaken = true;
  }
}

void TextureCache::File(Uploaded& uploaded) {
  for (const auto& [key, message] : uploaded.warnings) log::WarnOnce(key, message);
  // Overwrites the white placeholder that Load put under the name.
  for (auto& [name, slot] : uploaded.slots) named_[name] = slot;
  arrays_.insert(arrays_.end(), uploaded.arrays.begin(), uploaded.arrays.end());
}

void TextureCache::TakeUploads() {
  AbsorbClaims();
  if (pending_.empty()) return;
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    // Only after this wait is the job's result complete and free to be read here.
    loader_->Wait(p.ticket);
    File(*p.result);
  }
  uploading_.clear();
}

void TextureCache::Load(const std::vector<std::string>& names) {
  AbsorbClaims();
  std::vector<NamedRead> reads;
  for (const std::string& name : names) {
    // Those on the loader are filed when first asked for, or when the load ends.
    if (name.empty() || named_.count(name) || uploading_.count(name)) continue;
    auto r = reading_.find(name);
    if (r == reading_.end()) r = reading_.emplace(name, TakeOrReadTextureLevels(name)).first;
    // Blocks until the texture is read; a name prefetched earlier costs only what remains of its
    // read.
    reads.push_back({name, r->second.get()});
    reading_.erase(r);
    // A placeholder until File puts in the real slot. It makes a name listed twice be skipped the
    // second time, when its read is already gone from reading_.
    named_[name] = whiteSlot_;
  }
  Uploaded uploaded;
  UploadReads(reads, grouping_, whiteSlot_, uploaded.slots, uploaded.arrays, uploaded.warnings);
  File(uploaded);
}

TextureSlot TextureCache::Get(const std::string& name) {
  if (name.empty()) return whiteSlot_;
  auto it = named_.find(name);
  if (it != named_.end()) return it->second;
  AbsorbClaims();
  // The name may be in any pending job, so all of them are waited for. That empties uploading_, so
  // the Load below does not skip the name if no job delivered it.
  if (uploading_.count(name)) {
    TakeUploads();
    if ((it = named_.find(name)) != named_.end()) return it->second;
  }
  Load({name});
  return named_[name];
}

void TextureCache::SetGrouping(bool on) {
  if (on == grouping_) return;
  // Uploads under way were grouped by the old setting; they must be filed first so that they are
  // remade along with the rest.
  TakeUploads();
  grouping_ = on;
  std::vector<std::string> names;
  for (const auto& [name, slot] : named_) names.push_back(name);
  // The map's order is unspecified; sorting makes the layer order repeatable. Slots handed out
  // before this call name deleted arrays and must be fetched again.
  std::sort(names.begin(), names.end());
  for (GLuint t : arrays_) glDeleteTextures(1, &t);
  arrays_.clear();
  named_.clear();
  // Starts every read before Load waits for the first, so the reads can overlap.
  for (const std::string& name : names) Prefetch(name);
  Load(names);
}

GLuint TextureCache::Get(const Image2D& image, int frame) {
  ImageEntry& e = images_[&image];
  std::uint64_t sample = SamplePixels(image);
  if (e.texture == 0 || e.version != image.version || e.width != image.width || e.height != image.height ||
      e.sample != sample) {
    if (e.texture) glDeleteTextures(1, &e.texture);
    // The buffer must hold width * height * bytes per texel, so 64x64 at four bytes needs 16384.
    // Otherwise the entry keeps 0, white is returned, and the image is checked again at the next
    // call.
    e.texture = image.width > 0 && image.height > 0 &&
                        image.rgba.size() >= static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                                 static_cast<std::size_t>(image.bytesPerTexel())
                    ? Upload(image, false)
                    : 0;
    e.version = image.version;
    e.width = image.width;
    e.height = image.height;
    e.sample = sample;
  }
  e.lastUsed = frame;
  return e.texture ? e.texture : white_;
}

void TextureCache::Trim(int frame) {
  for (auto it = images_.begin(); it != images_.end();) {
    // An image last used in frame 100 survives frame 400 and goes in frame 401. Dropping it is
    // harmless to a later Get, which uploads it again.
    if (frame - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.texture);
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- RenderTarget -------------------------------------------------------------------

void RenderTarget::Ensure(int w, int h, int msaa, bool textureColor) {
  // One sample means no multisampling, so 0 and 1 are stored alike and switching between them does
  // not rebuild the target.
  if (msaa < 2) msaa = 0;
  if (fbo && w == width && h == height && msaa == samples && textureColor == colorIsTexture) return;
  // Must run before the fields are set: Release reads the old colorIsTexture to know whether color
  // is a texture or a renderbuffer.
  Release();
  width = w;
  height = h;
  samples = msaa;
  colorIsTexture = textureColor;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (textureColor) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  } else {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // With a sample count of 0 this makes an ordinary single-sample renderbuffer, so one call
    // serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  }
  glGenRenderbuffers(1, &depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::WarnOnce("fbo", "render target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
  // Leaves the default framebuffer bound, whatever was bound before; callers bind fbo themselves
  // before drawing into it.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) {
    if (colorIsTexture) glDeleteTextures(1, &color);
    else glDeleteRenderbuffers(1, &color);
  }
  if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
  // Zeroed names make a second Release do nothing and make the next Ensure build the target even
  // at the same size.
  fbo = color = depthStencil = 0;
  width = height = samples = 0;
}

}  // namespace fd
