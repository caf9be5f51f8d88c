#pragma once
// GPU copies the renderer keeps: shader programs, meshes, textures, render targets. Only
// the renderer's own files include this (it pulls in GL).
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/MeshData.h"
#include "platform/render/Gl.h"
#include "platform/render/GlLoader.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/RenderStats.h"

namespace fd {

/// Compiles and links a program from the version line, defines and stage sources; logs and
/// returns 0 on failure. withFrameBlock puts the shared uniform block in front of each stage.
GLuint BuildProgram(const char* vertex, const char* fragment, const std::string& defines, bool withFrameBlock,
                    const char* what);

/// Binds and draws, keeping the frame's counters; skips binds of what is already bound.
class GlState {
 public:
  RenderStats stats;
  /// Forgets what is bound, so the frame's first binds count.
  void BeginFrame();
  void UseProgram(GLuint program);
  void BindTexture(int unit, GLuint texture, GLenum target = GL_TEXTURE_2D);
  void DrawElements(GLenum mode, GLsizei count, std::size_t byteOffset);
  void DrawElementsInstanced(GLenum mode, GLsizei count, GLsizei instances);
  void DrawArrays(GLenum mode, GLint first, GLsizei count);

 private:
  GLuint program_ = ~0u;
  GLuint textures_[4] = {~0u, ~0u, ~0u, ~0u};
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

/// Floats per instance in the instance buffer: a model matrix, a colour, a texture layer with
/// the uv scale and tiling, and the highlight exponent, specular and emission.
inline constexpr int kInstanceFloats = 26;

/// Meshes by MeshData, uploaded on first use; every mesh VAO also reads model matrices
/// (locations 4 to 7), colours (location 8), texture layers with uv settings (location 9) and
/// highlight and emission (location 10) per instance from the shared instance buffer.
class MeshCache {
 public:
  explicit MeshCache(GLuint instanceBuffer) : instanceBuffer_(instanceBuffer) {}
  ~MeshCache();
  const GpuMesh& Get(const std::shared_ptr<const MeshData>& mesh);
  /// Puts up every mesh not up yet: the vertex arrays made on the worker threads and this one,
  /// the uploads here, in the order given.
  void Load(const std::vector<std::shared_ptr<const MeshData>>& meshes);
  /// Points a mesh's per-instance attributes at a byte offset of the instance buffer.
  void PointInstances(const GpuMesh& mesh, std::size_t byteOffset);

 private:
  struct Entry {
    std::shared_ptr<const MeshData> data;  // keeps the pointer key valid
    GpuMesh gpu;
  };
  const GpuMesh& Upload(const std::shared_ptr<const MeshData>& mesh, std::vector<float> vertices);
  GLuint instanceBuffer_;
  std::unordered_map<const MeshData*, Entry> entries_;
};

/// Where a material's texture lives: a layer of a 2D array texture. Layer -1 is white: the
/// lit shaders read no texel for it, so any array may be bound.
struct TextureSlot {
  GLuint array = 0;
  float layer = 0;
  bool white() const { return layer < 0; }
  bool operator==(const TextureSlot&) const = default;
};

/// Material textures by name (procedural or asset path), and 2D images by identity and version.
/// Material textures go into 2D array textures: those loaded together that share size, format
/// and mip count become layers of one array, so draws that use any of them need one bind.
class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  /// Starts reading a material's texture on the worker threads, for a later Get.
  void Prefetch(const std::string& name);
  /// Uploads from now on go to this loader's thread (null: this one).
  void SetLoader(std::shared_ptr<GlLoader> loader) { loader_ = std::move(loader); }
  /// Uploads the named textures not on the GPU yet on the loader's thread as their reads come
  /// in, grouped as Load groups them (those of one call together, with the names more gives on
  /// the loader's thread); Get and TakeUploads take them over. Without a loader, only the reads
  /// of names start.
  void ReadAndUpload(const std::vector<std::string>& names, std::function<std::vector<std::string>()> more = nullptr);
  /// Uploads the named textures not yet on the GPU and not on the loader, grouped into arrays
  /// (when grouping is on).
  void Load(const std::vector<std::string>& names);
  /// Waits for the loader's uploads and files their slots.
  void TakeUploads();
  /// The slot of a material's main texture name; white for empty or unknown names. A name not
  /// loaded before gets an array of its own.
  TextureSlot Get(const std::string& name);
  /// Grouping off gives every texture its own array. Switching uploads the loaded ones again.
  void SetGrouping(bool on);
  /// The texture of a 2D image, uploaded again when its version or size changed.
  GLuint Get(const Image2D& image, int frame);
  GLuint white() const { return white_; }
  TextureSlot whiteSlot() const { return whiteSlot_; }
  /// Drops image textures not used for a while.
  void Trim(int frame);

 private:
  struct ImageEntry {
    GLuint texture = 0;
    std::uint32_t version = 0;
    int width = 0, height = 0;
    std::uint64_t sample = 0;  // a few pixels, so a new image at a freed address is noticed
    int lastUsed = 0;
  };
  struct Uploaded;
  struct Pending {
    GlLoader::Ticket ticket;
    std::shared_ptr<Uploaded> result;
    std::shared_future<std::vector<std::string>> claims;  // the names the job found itself
    bool claimsTaken = false;
  };
  /// Counts the names pending jobs found themselves as going up.
  void AbsorbClaims();
  void File(Uploaded& uploaded);
  GLuint white_ = 0;        // 2D, for images
  TextureSlot whiteSlot_;   // for materials
  bool grouping_ = true;
  std::vector<GLuint> arrays_;
  std::unordered_map<std::string, TextureSlot> named_;
  std::unordered_map<std::string, std::shared_future<TextureRead>> reading_;
  std::unordered_set<std::string> uploading_;
  std::shared_ptr<GlLoader> loader_;
  std::vector<Pending> pending_;
  bool unclaimed_ = false;
  std::unordered_map<const Image2D*, ImageEntry> images_;
};

/// An offscreen colour + depth/stencil target, optionally multisampled.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depthStencil = 0;
  int width = 0, height = 0, samples = 0;
  bool colorIsTexture = false;
  /// (Re)makes the target when size or samples differ.
  void Ensure(int w, int h, int msaa, bool textureColor);
  void Release();
};

}  // namespace fd
