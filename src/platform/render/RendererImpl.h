#pragma once
// The renderer's private state, shared by its source files.
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/GpuResources.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/StaticBatches.h"

namespace fd {

class Material;
class MeshRenderer;
class Camera;

/// Mirrors the shaders' Frame block (std140: every member here is a multiple of 16 bytes).
struct FrameBlock {
  float view[16], proj[16], shadowMatrix[16];
  float cameraPos[4];
  float ambient[4];
  float fogColor[4];
  float fogParams[4];
  float dirDir[4];
  float dirColor[4];
  float shadowParams[4];
};

/// A point or spot light of this frame, in the form the shader takes.
struct FrameLight {
  bool spot;
  Vec3 position;
  float range;
  float color[3];  // linear, times intensity
  Vec3 direction;
  float cosOuter, cosInner;
  bool shadowed;
};

/// The lights one draw uses: indices into the frame's lights, the shadowed spot first.
struct LightSet {
  static constexpr int kMaxPoints = 4, kMaxSpots = 2;
  int points = 0, spots = 0;
  int point[kMaxPoints] = {}, spot[kMaxSpots] = {};
  bool shadowSpot = false;
  bool operator==(const LightSet&) const = default;
};

/// Whether a light's sphere reaches a box.
inline bool Reaches(const FrameLight& l, const Bounds& b) {
  Vec3 p = l.position;
  Vec3 q{Clamp(p.x, b.min.x, b.max.x), Clamp(p.y, b.min.y, b.max.y), Clamp(p.z, b.min.z, b.max.z)};
  return (p - q).SqrLength() < l.range * l.range;
}

/// A draw's lights: of the frame's lights (nearest first), those reaches(index) accepts, up to the limits.
template <class F>
inline LightSet PickLights(const std::vector<FrameLight>& frameLights, F reaches) {
  LightSet set;
  for (std::size_t i = 0; i < frameLights.size(); ++i) {
    const FrameLight& l = frameLights[i];
    if (!reaches(i)) continue;
    if (!l.spot) {
      if (set.points < LightSet::kMaxPoints) set.point[set.points++] = static_cast<int>(i);
    } else if (set.spots < LightSet::kMaxSpots) {
      set.spot[set.spots++] = static_cast<int>(i);
      if (l.shadowed) {
        std::swap(set.spot[0], set.spot[set.spots - 1]);
        set.shadowSpot = true;
      }
    } else if (l.shadowed) {
      set.spot[0] = static_cast<int>(i);  // the shadowed spot matters more than a far one
      set.shadowSpot = true;
    }
  }
  return set;
}

struct Renderer::Impl {
  struct LitProgram {
    GLuint id = 0;
    GLint model = -1, color = -1, params = -1, uv = -1, layer = -1;
    GLint pointPos = -1, pointColor = -1, spotPos = -1, spotDir = -1, spotColor = -1;
  };
  /// Shader variant bits.
  enum : int {
    kInstancing = 1, kSpecularOff = 2, kDirectional = 4, kShadowDir = 8, kShadowSpot = 16,
    kFogShift = 5, kPointShift = 7, kSpotShift = 10
  };
  struct DepthProgram {
    GLuint id = 0;
    GLint model = -1, light = -1;
  };
  /// One mesh drawn with one material.
  struct Item {
    MeshRenderer* renderer;
    Material* material;
    const GpuMesh* mesh;
    TextureSlot texture;
    int variant;  // bit 1: specular off
    bool mirrored;
    float distance;
    Mat4 model;
    /// What the lit shader takes from the material besides its colour: highlight exponent,
    /// specular, emission, world uv scale, uv tiling. Instanced runs carry them per instance.
    float look[5];
    Bounds bounds{};
    int batch = -1;  // a static batch's merged mesh (into batchMeshes)
  };
  /// A run of items drawn in one call (instanced) or one item.
  struct Group {
    std::size_t first, count;
    bool instanced;
    std::size_t instanceOffset;  // bytes into the instance buffer
    int variant = 0;             // lit program variant
    LightSet lights;
    float distance = 0;          // of its nearest item
    bool batch = false;          // a static batch: instanced program, its own one-instance buffer
  };
  /// A static batch's merged mesh: world positions and normals, each member's colour, layer and
  /// look per vertex (locations 8 to 10) and one identity model matrix per instance (locations 4
  /// to 7), so the instanced lit program draws it as it draws instances.
  struct BatchMesh {
    GpuMesh gpu;
    Material* material = nullptr;  // the look; colours and texture layers come from the vertices
    TextureSlot texture;           // its array
    int variant = 0;
  };

  GlState gl;
  bool ok = false;
  int frame = 0;
  GLuint instanceBuffer = 0;
  std::unique_ptr<MeshCache> meshes;
  std::unique_ptr<TextureCache> textures;
  GLuint frameUbo = 0;
  std::unordered_map<int, LitProgram> lit;  // by variant bits, built on first use
  /// Builds a lit variant with whichever context is current (the frame thread's or a loader's).
  static LitProgram BuildLit(int variant);
  /// Variants a load gave the program loader, filed into lit when first needed or as it ends.
  std::shared_ptr<GlLoader> programLoader;
  struct PendingPrograms {
    GlLoader::Ticket ticket;
    std::shared_ptr<std::vector<std::pair<int, LitProgram>>> built;
  };
  std::vector<PendingPrograms> pendingPrograms;
  void TakePrograms();
  // Built on first use, as only some presets and settings draw them: each linked program keeps
  // the driver's copy of its shaders for as long as it lives.
  DepthProgram depth[2];
  bool depthBuilt = false;
  GLuint outlineProgram = 0;
  GLint outlineModel = -1, outlineParams = -1, outlineColor = -1;
  GLuint debugProgram = 0;
  GLint debugColor = -1;
  bool debugBuilt = false;
  GLuint postProgram = 0;
  GLint postGamma = -1;
  bool postBuilt = false;
  GLuint overlayProgram = 0;
  GLint overlayScreen = -1;
  GLuint emptyVao = 0, overlayVao = 0, overlayVbo = 0, overlayIbo = 0, debugVao = 0, debugVbo = 0;
  GLuint sampler = 0;
  std::uint32_t samplerQuality = 0;
  bool hasAnisotropy = false;
  RenderTarget scene, resolve;
  GLuint shadowFbo = 0, shadowTexture = 0, dummyShadow = 0;
  int shadowResolution = 0;

  std::vector<Item> opaque, transparent, casters;
  std::vector<FrameLight> frameLights;
  int frameVariant = 0;  // directional, shadow and fog bits shared by every draw this frame
  std::vector<Group> opaqueGroups, casterGroups;
  std::vector<float> instanceData;

  bool batching = true;
  bool restingBatching = true;
  bool mergeLooks = true;  // instanced runs and batches carry the look per instance / vertex
  bool batchesDue = false;                 // a scene was preloaded: plan at its first frame
  const RenderWorld* batchWorld = nullptr;  // what the plan was made from
  StaticBatches batches;
  std::vector<BatchMesh> batchMeshes;      // by batch
  std::vector<LightSet> batchLights;       // by batch, this frame
  GLuint identityBuffer = 0;

  Impl();
  ~Impl();
  void ApplyQuality();
  void EnsureShadowMap(int resolution);
  /// Fills the frame block's lights; returns the shadow light's matrix user (0 none).
  void SetupLights(RenderWorld& world, Camera& cam, FrameBlock& block, Mat4& lightMatrix, bool& shadowOn,
                   std::vector<Item>& casterOut);
  /// The lit program of a variant, compiled the first time it is asked for.
  const LitProgram& Lit(int variant);
  /// The shadow map's depth programs (plain and instanced); ids 0 when they did not build.
  const DepthProgram& Depth(bool instanced);
  GLuint DebugProgram();
  GLuint PostProgram();
  LightSet LightsFor(const Bounds& bounds) const;
  /// Light counts are rounded up to few values, so few variants exist and all are built at load.
  /// Every draw lights the most point lights, the missing ones black: a house draw nearly always
  /// has them all, and one program a look instead of three saves ten megabytes of the driver's.
  static int PaddedPoints(int) { return LightSet::kMaxPoints; }
  static int PaddedSpots(int n) { return n == 0 ? 0 : LightSet::kMaxSpots; }
  /// The variant bits of a draw's lights.
  static int LightBits(const LightSet& set);
  Item MakeItem(MeshRenderer& r, Vec3 eye);
  /// The lit shader's look of a material (see Item::look).
  static void LookOf(const Material& m, float* look);
  /// Plans the static batches at a scene's first frame, then drops what changed since.
  void PrepareBatches(RenderWorld& world);
  void UploadBatch(std::size_t i);
  void ReleaseBatches();
  /// Adds the batches with a member in view to the opaque items, or their members in view
  /// where one light list would not serve them all as their own lists would.
  void AddBatchItems(RenderWorld& world, Vec3 eye);
  /// Groups items into draws; lit groups get their lights and variant and are ordered by state.
  void MakeGroups(std::vector<Item>& items, std::vector<Renderer::Impl::Group>& groups, bool lit);
  void UploadLights(const LitProgram& p, const LightSet& set);
  void DrawGroups(const std::vector<Item>& items, const std::vector<Renderer::Impl::Group>& groups, bool depthOnly,
                  const Mat4* lightMatrix);
  void DrawTransparent(std::vector<Item>& items);
  void DrawDebug(RenderWorld& world);
  void DrawOutlines(RenderWorld& world, int targetW, int targetH);
  void DrawPost(GLuint sceneTexture, int w, int h);
  void DrawOverlayLists(const std::vector<const DrawList2D*>& lists, int w, int h);
};

}  // namespace fd
