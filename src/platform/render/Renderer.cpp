/*
 * Draws each frame of a scene with OpenGL and prepares its meshes, textures and shader programs
 * ahead of time. DrawFrame takes the camera and visible renderers that the last visibility pass
 * left in RenderWorld, picks the lights, turns renderers into items, sorts and merges those into
 * groups, and issues the draws: shadow map, opaque, transparent, debug, outlines, overlays. Lit
 * programs are variants named by a bit mask; Preload builds the likely ones, on a loader thread if
 * there is one, and Lit builds whatever is still missing at its first use. Groups and light sets
 * refer to items, lights and instance data by index or byte offset, so they hold only until those
 * lists are rebuilt for the next frame. RenderModule feeds texture names in when a scene is parsed
 * and collects the loaders' work when it becomes active.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#include "platform/core/GltfModel.h"
#include "platform/core/LoadTimes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelMaterial.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/RendererImpl.h"
#include "platform/render/Shaders.h"
#include "platform/render/Window.h"

namespace fd {
namespace {

// The most recently constructed Renderer, not owned. It exists so LastFrameRenderStats can be
// called without a Renderer at hand.
Renderer* gCurrent = nullptr;

// Colours arrive in sRGB; lighting runs on squares (gamma 2, cheap and close enough).
void Linear(Rgba c, float scale, float* out) {
  // The scale is applied after squaring, so intensity acts on the linear value: a channel of 0.5
  // at intensity 2 becomes 0.25 * 2 = 0.5. Alpha is dropped; out needs room for three floats.
  out[0] = c.r * c.r * scale;
  out[1] = c.g * c.g * scale;
  out[2] = c.b * c.b * scale;
}

// The out array must hold as many floats as Mat4 does. No transpose is needed: the matrices also
// go to glUniformMatrix4fv with GL_FALSE.
void CopyMat(const Mat4& m, float* out) { std::memcpy(out, m.m, sizeof m.m); }

// Determinant of the upper left 3 x 3 part, so translation has no influence. MakeItem uses only
// its sign: a scale of (-1, 1, 1) gives a negative value and a mirrored pose, while (-1, -1, 1)
// gives a positive one and is a plain rotation.
float Det3(const Mat4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

}  // namespace

// ---- setup ----------------------------------------------------------------------------

Renderer::Impl::Impl() {
  // The buffer name has to exist before the mesh cache is made, because the cache is handed it.
  // The small storage given here is replaced as soon as DrawFrame has instance data to upload.
  glGenBuffers(1, &instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, 64 * sizeof(float), nullptr, GL_STREAM_DRAW);
  meshes = std::make_unique<MeshCache>(instanceBuffer);
  // The one instance every static batch draws: an identity model matrix.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glGenBuffers(1, &identityBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, identityBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof identity, identity, GL_STATIC_DRAW);
  textures = std::make_unique<TextureCache>();
  glGenBuffers(1, &frameUbo);

  // The lit shader is checked here, but its variants are built for the scene's lights.
  const int probe = LightSet::kMaxPoints << kPointShift;
  // The probe has the highest point light count and no other bits. It is deleted and erased again
  // after the check, so a scene that does need this variant gets it through Lit like any other.
  bool good = Lit(probe).id != 0;
  glDeleteProgram(lit[probe].id);
  lit.erase(probe);
  outlineProgram = BuildProgram(shaders::kOutlineVertex, shaders::kFlatFragment, "", true, "outline");
  overlayProgram = BuildProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, "", false, "overlay");
  good = good && outlineProgram && overlayProgram;
  if (outlineProgram) {
    outlineModel = glGetUniformLocation(outlineProgram, "uModel");
    outlineParams = glGetUniformLocation(outlineProgram, "uOutline");
    outlineColor = glGetUniformLocation(outlineProgram, "uColor");
  }
  if (overlayProgram) {
    overlayScreen = glGetUniformLocation(overlayProgram, "uScreen");
    // A sampler uniform is part of the program's state, so setting the texture unit once here
    // lasts for the program's lifetime. glUniform1i writes to the program in use, hence the
    // glUseProgram first.
    glUseProgram(overlayProgram);
    glUniform1i(glGetUniformLocation(overlayProgram, "uImage"), 0);
  }
  glUseProgram(0);

  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &overlayVao);
  glGenBuffers(1, &overlayVbo);
  glGenBuffers(1, &overlayIbo);
  // The element buffer binding is stored in the vertex array, while the vertex buffer is captured
  // by each glVertexAttribPointer call. Both buffers must therefore be bound after the vertex
  // array and before the attributes are described.
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
  // Colour is four bytes in the vertex, normalised on the way in, so 255 reaches the shader as
  // 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, r)));
  glGenVertexArrays(1, &debugVao);
  glGenBuffers(1, &debugVbo);
  glBindVertexArray(debugVao);
  glBindBuffer(GL_ARRAY_BUFFER, debugVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindVertexArray(0);

  glGenSamplers(1, &sampler);
  hasAnisotropy = gl::HasExtension("GL_EXT_texture_filter_anisotropic") || gl::HasExtension("GL_ARB_texture_filter_anisotropic");

  // A 1 x 1 depth texture keeps the shadow sampler valid when no shadow map is drawn.
  glGenTextures(1, &dummyShadow);
  glBindTexture(GL_TEXTURE_2D, dummyShadow);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  gl::CheckError("renderer setup");
  // Set at the very end. While it is false, DrawFrame, DrawOverlays and Preload return at once, so
  // none of them has to cope with the missing programs.
  ok = good;
  if (!ok) log::Error("the renderer's shaders did not build; the window stays black");
}

Renderer::Impl::~Impl() {
  // Without a context (window already closed) there is nothing left to free.
  if (!SDL_GL_GetCurrentContext()) {
    // release gives up the pointers without running the caches' destructors. This leaks their
    // memory on purpose, as the process has no context left to make GL calls in.
    meshes.release();
    textures.release();
    return;
  }
  meshes.reset();
  textures.reset();
  ReleaseBatches();
  // Programs still with the loader are fetched into lit first, otherwise the loop below would not
  // see them and their GL objects would stay behind.
  if (!pendingPrograms.empty()) TakePrograms();
  for (auto& [k, p] : lit) glDeleteProgram(p.id);
  // Programs that were never built have the name 0, which glDeleteProgram ignores, so no check is
  // needed here.
  for (DepthProgram& p : depth) glDeleteProgram(p.id);
  for (GLuint p : {outlineProgram, debugProgram, postProgram, overlayProgram}) glDeleteProgram(p);
  for (GLuint b : {instanceBuffer, identityBuffer, frameUbo, overlayVbo, overlayIbo, debugVbo}) glDeleteBuffers(1, &b);
  for (GLuint a : {emptyVao, overlayVao, debugVao}) glDeleteVertexArrays(1, &a);
  glDeleteSamplers(1, &sampler);
  scene.Release();
  resolve.Release();
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  for (GLuint t : {shadowTexture, dummyShadow})
    if (t) glDeleteTextures(1, &t);
}

// Brings the shared sampler in line with the quality settings. The version number makes this a
// single comparison on frames where the settings have not changed.
void Renderer::Impl::ApplyQuality() {
  std::uint32_t v = QualitySettings::version();
  if (v == samplerQuality) return;
  samplerQuality = v;
  const QualityPreset& q = QualitySettings::current();
  // Both filters read mip levels. With the setting on, the two nearest levels are blended; with it
  // off, the nearer one is used alone.
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, q.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The parameter belongs to an extension, so it is set only where that was found. A setting below
  // 1 is raised to 1, the lowest value GL accepts.
  if (hasAnisotropy) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::max(1, q.anisotropy)));
}

// Builds both depth programs at the first call, whichever is asked for: index 0 takes the model
// matrix as a uniform, index 1 takes it per instance. The flag is set before building, so a failed
// program keeps the id 0 and is not tried again.
const Renderer::Impl::DepthProgram& Renderer::Impl::Depth(bool instanced) {
  if (!depthBuilt) {
    depthBuilt = true;
    for (int v = 0; v < 2; ++v) {
      DepthProgram& p = depth[v];
      p.id = BuildProgram(shaders::kDepthVertex, shaders::kDepthFragment, v ? "#define INSTANCING\n" : "", false, "depth");
      if (!p.id) continue;
      p.model = glGetUniformLocation(p.id, "uModel");
      p.light = glGetUniformLocation(p.id, "uLightMatrix");
    }
  }
  return depth[instanced ? 1 : 0];
}

// Built at first use, since a scene may never show debug geometry. A failed build is remembered as
// 0 and not repeated in later frames.
GLuint Renderer::Impl::DebugProgram() {
  if (!debugBuilt) {
    debugBuilt = true;
    debugProgram = BuildProgram(shaders::kDebugVertex, shaders::kFlatFragment, "", true, "debug");
    if (debugProgram) debugColor = glGetUniformLocation(debugProgram, "uColor");
  }
  return debugProgram;
}

// Built at first use, or by Preload when the brightness already calls for it. Returns 0 after a
// failed build, which is not repeated.
GLuint Renderer::Impl::PostProgram() {
  if (!postBuilt) {
    postBuilt = true;
    postProgram = BuildProgram(shaders::kPostVertex, shaders::kPostFragment, "", false, "post");
    if (postProgram) {
      postGamma = glGetUniformLocation(postProgram, "uGamma");
      // The frame's binds are tracked; leave the program that was in use.
      GLint program = 0;
      glGetIntegerv(GL_CURRENT_PROGRAM, &program);
      glUseProgram(postProgram);
      glUniform1i(glGetUniformLocation(postProgram, "uScene"), 0);
      glUseProgram(static_cast<GLuint>(program));
    }
  }
  return postProgram;
}

// Turns a variant mask into the defines the lit shaders are compiled with and looks up the
// uniforms. Preload also runs this on the program loader's thread, so it must not touch any state
// of a particular Impl.
Renderer::Impl::LitProgram Renderer::Impl::BuildLit(int variant) {
  std::string d;
  if (variant & kInstancing) d += "#define INSTANCING\n";
  if (variant & kSpecularOff) d += "#define SPECULAR_OFF\n";
  if (variant & kDirectional) d += "#define DIRECTIONAL\n";
  if (variant & kShadowDir) d += "#define SHADOW_DIR\n";
  if (variant & kShadowSpot) d += "#define SHADOW_SPOT\n";
  // Fog mode and light counts are small fields inside the mask: two bits for fog, three for points
  // (at most 7), two for spots (at most 3). LightBits shifts the counts in unmasked, so a count
  // too large for its field would corrupt a neighbouring one.
  d += "#define FOG_MODE " + std::to_string((variant >> kFogShift) & 3) + "\n";
  d += "#define NUM_POINTS " + std::to_string((variant >> kPointShift) & 7) + "\n";
  d += "#define NUM_SPOTS " + std::to_string((variant >> kSpotShift) & 3) + "\n";
  LitProgram p;
  p.id = BuildProgram(shaders::kLitVertex, shaders::kLitFragment, d, true, "lit");
  if (p.id) {
    p.model = glGetUniformLocation(p.id, "uModel");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.params = glGetUniformLocation(p.id, "uParams");
    p.uv = glGetUniformLocation(p.id, "uUvParams");
    p.layer = glGetUniformLocation(p.id, "uLayer");
    p.pointPos = glGetUniformLocation(p.id, "uPointPos");
    p.pointColor = glGetUniformLocation(p.id, "uPointColor");
    p.spotPos = glGetUniformLocation(p.id, "uSpotPos");
    p.spotDir = glGetUniformLocation(p.id, "uSpotDir");
    p.spotColor = glGetUniformLocation(p.id, "uSpotColor");
    // Lit can get here in the middle of DrawGroups, where program binds are tracked. The program
    // in use is put back so that the tracker's idea of it stays true.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glUseProgram(p.id);
    // Unit 0 holds the texture array that DrawGroups binds, unit 1 the shadow map or its dummy
    // that DrawFrame binds. These numbers must agree with those binds.
    glUniform1i(glGetUniformLocation(p.id, "uMainTex"), 0);
    glUniform1i(glGetUniformLocation(p.id, "uShadowMap"), 1);
    glUseProgram(static_cast<GLuint>(program));
  }
  return p;
}

// Waits for the loader's jobs and moves their programs into lit. A variant that was built here in
// the meantime keeps its entry, and the loader's duplicate is deleted, so references handed out by
// Lit stay good.
void Renderer::Impl::TakePrograms() {
  std::vector<PendingPrograms> pending = std::move(pendingPrograms);
  pendingPrograms.clear();
  for (PendingPrograms& p : pending) {
    // The ticket means something only to the loader that issued it, which is why SetLoaders
    // empties this list before it replaces programLoader.
    programLoader->Wait(p.ticket);
    for (auto& [variant, program] : *p.built)
      if (!lit.emplace(variant, program).second) glDeleteProgram(program.id);
  }
}

// Looks in the map first, then among the loader's results, and compiles as a last resort, which
// stalls the frame. A failed build is stored as well, with id 0, so it is not compiled again at
// each draw.
const Renderer::Impl::LitProgram& Renderer::Impl::Lit(int variant) {
  auto it = lit.find(variant);
  if (it != lit.end()) return it->second;
  if (!pendingPrograms.empty()) {
    TakePrograms();
    if ((it = lit.find(variant)) != lit.end()) return it->second;
  }
  return lit.emplace(variant, BuildLit(variant)).first->second;
}

// The set that comes back holds indices into frameLights, not lights. It is worthless once
// SetupLights fills that list again.
LightSet Renderer::Impl::LightsFor(const Bounds& b) const {
  return PickLights(frameLights, [&](std::size_t i) { return Reaches(frameLights[i], b); });
}

// Keeps the map while the resolution stays the same and otherwise recreates texture and
// framebuffer together. It leaves framebuffer 0 bound, so the caller binds shadowFbo afterwards.
void Renderer::Impl::EnsureShadowMap(int res) {
  if (shadowTexture && res == shadowResolution) return;
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  shadowResolution = res;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // With a compare mode set, sampling returns the result of a depth test instead of a depth. The
  // linear filter below can then average neighbouring test results, which softens the shadow's
  // edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // The framebuffer has no colour attachment, so drawing to and reading from colour are both
  // switched off.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- lights and items ---------------------------------------------------------------

void Renderer::Impl::LookOf(const Material& m, float* look) {
  // Maps glossiness 0 to 1 onto an exponent between 2 and 1024, in even steps of its logarithm.
  // The default 0.3 gives 2^(0.3 * 9 + 1) = 2^3.7, about 13.
  look[0] = std::exp2(Clamp01(m.GetFloat(material_keys::kGlossiness, 0.3f)) * 9.0f + 1.0f);
  look[1] = m.GetFloat(material_keys::kSpecular, 0.25f);
  // The order of these entries is a contract: 0 to 2 are sent as uParams and 3 and 4 as uUvParams,
  // and MakeGroups writes them per instance as 3, 4, 0, 1, 2.
  look[2] = m.GetFloat(material_keys::kEmission, 0.0f);
  look[3] = m.GetFloat(material_keys::kUvScale, 0.0f);
  look[4] = m.GetFloat(material_keys::kTiling, 1.0f);
}

// Collects what sorting and drawing need from one renderer, so MakeGroups and DrawGroups need not
// go back to the component. The distance runs from the eye to the centre of the bounds, not to
// their nearest point.
Renderer::Impl::Item Renderer::Impl::MakeItem(MeshRenderer& r, Vec3 eye) {
  Material& m = r.drawnMaterial();
  const Mat4& model = r.gameObject().localToWorld();
  const Bounds& box = r.bounds();
  // The variant bit is later combined into the group's mask, where BuildLit tests it as
  // kSpecularOff, so the number written here has to be that same bit.
  Item it{&r, &m, &meshes->Get(r.meshShared()), textures->Get(m.mainTexture),
          m.IsKeywordEnabled(material_keys::kSpecularOff) ? 2 : 0, Det3(model) < 0, Distance(eye, box.center()), model, {}};
  LookOf(m, it.look);
  it.bounds = box;
  return it;
}

// Chooses this frame's lights and at most one shadow caster among them, fills the light and shadow
// parts of block, and sets frameLights and frameVariant, which MakeGroups relies on. When shadows
// are on it also computes lightMatrix and collects the casters.
void Renderer::Impl::SetupLights(RenderWorld& world, Camera& cam, FrameBlock& block, Mat4& lightMatrix, bool& shadowOn,
                                 std::vector<Item>& casterOut) {
  const QualityPreset& q = QualitySettings::current();
  const Vec3 eye = cam.gameObject().position();
  Light* sun = nullptr;
  struct Candidate {
    Light* light;
    float score;
  };
  std::vector<Candidate> local;
  for (Light* l : world.lights()) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      // Only the strongest directional light is used. Of two equally strong ones the first in the
      // list stays.
      if (!sun || l->intensity > sun->intensity) sun = l;
      continue;
    }
    Vec3 p = l->gameObject().position();
    if (l->range <= 0 || !world.frustum().Intersects(p, l->range)) continue;
    // The score is the distance to the edge of the light's reach, negative when the eye is inside
    // it. A light 10 away with range 8 scores 2 and so comes before one 6 away with range 3, which
    // scores 3.
    local.push_back({l, Distance(eye, p) - l->range});
  }
  std::sort(local.begin(), local.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  // The limit counts point and spot lights only, the sun comes on top. A negative limit is treated
  // as 0.
  if (static_cast<int>(local.size()) > q.maxLights) local.resize(static_cast<std::size_t>(std::max(0, q.maxLights)));

  Light* shadowLight = nullptr;
  frameVariant = 0;
  if (sun) {
    // Stored as the direction towards the light, the opposite of where it shines.
    Vec3 d = -sun->gameObject().forward();
    block.dirDir[0] = d.x, block.dirDir[1] = d.y, block.dirDir[2] = d.z;
    Linear(sun->color, sun->intensity, block.dirColor);
    frameVariant |= kDirectional;
    // There is one shadow map, and the sun has first claim on it. A spot light gets it only when
    // the sun casts no shadows.
    if (sun->shadows) shadowLight = sun;
  }
  frameLights.clear();
  for (const Candidate& c : local) {
    Light& l = *c.light;
    FrameLight f{};
    f.spot = l.type == LightType::Spot;
    f.position = l.gameObject().position();
    f.range = l.range;
    Linear(l.color, l.intensity, f.color);
    if (f.spot) {
      // The angle is the full cone, so it is halved. For 60 degrees the outer edge is at 30
      // degrees (cosine 0.866) and full brightness starts at three quarters of that, 22.5 degrees
      // (cosine 0.924).
      float half = Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
      f.direction = l.gameObject().forward();
      f.cosOuter = std::cos(half);
      f.cosInner = std::cos(half * 0.75f);
      // The list is sorted by score, so the first spot light with shadows found here is the one
      // whose reach comes closest to the eye.
      if (l.shadows && !shadowLight) {
        shadowLight = &l;
        f.shadowed = true;
      }
    }
    frameLights.push_back(f);
  }
  if (RenderSettings::fog) frameVariant |= static_cast<int>(RenderSettings::fogMode) << kFogShift;

  shadowOn = q.shadows && shadowLight;
  // A spot light may have been marked above although the quality setting turns shadows off. The
  // mark is removed so that no draw asks for a map that is not rendered.
  if (!shadowOn) {
    for (FrameLight& f : frameLights) f.shadowed = false;
    return;
  }
  const SceneObject& lo = shadowLight->gameObject();
  if (shadowLight->type == LightType::Spot) {
    // The light's pose is taken with a scale of one, as a scaled object would distort the view.
    // Its inverse leads from world space into the light's space.
    Mat4 view = Mat4::TRS(lo.position(), lo.rotation(), Vec3::One()).Inverse();
    // The near plane follows the range, 0.1 for a range of 10, but never drops below 0.05. The
    // field of view is 4 degrees wider than the cone, which leaves a margin around its rim for
    // filtering, and is capped at 170.
    float n = std::max(0.05f, shadowLight->range * 0.01f);
    Mat4 proj = Mat4::Perspective(std::min(170.0f, shadowLight->spotAngle + 4.0f), 1.0f, n, shadowLight->range);
    lightMatrix = proj * view;
  } else {
    // A box of the view's nearest 24 units, seen along the light.
    const float half = 12.0f;
    // The box is centred 12 * 0.8 = 9.6 units ahead of the eye. With the light at right angles to
    // the view it covers from 2.4 units behind the eye to 21.6 in front of it.
    Vec3 centre = eye + cam.gameObject().forward() * half * 0.8f;
    Vec3 f = lo.forward();
    // The light's viewpoint is moved 40 units back from the centre. With a depth range of 0.1 to
    // 80 this takes in casters about 40 units to either side of it along the light.
    Mat4 view = Mat4::TRS(centre - f * 40.0f, lo.rotation(), Vec3::One()).Inverse();
    Mat4 proj = Mat4::Ortho(-half, half, -half, half, 0.1f, 80.0f);
    lightMatrix = proj * view;
    frameVariant |= kShadowDir;
  }
  CopyMat(lightMatrix, block.shadowMatrix);
  block.shadowParams[0] = 0.0008f;
  block.shadowParams[1] = 0.02f;
  // The size of one texel of the shadow map. The lower limit of 64 must match the one DrawFrame
  // passes to EnsureShadowMap, otherwise the step would not fit the map.
  block.shadowParams[2] = 1.0f / static_cast<float>(std::max(64, q.shadowResolution));
  block.shadowParams[3] = 0.85f;
  Frustum lf = Frustum::FromMatrix(lightMatrix);
  // Goes through all the world's renderers, not just the visible ones, because an object outside
  // the view can still throw its shadow into it. They are culled against the light's own frustum
  // instead.
  for (MeshRenderer* r : world.renderers())
    if (r->castShadows && r->mesh() && lf.Intersects(r->bounds())) casterOut.push_back(MakeItem(*r, eye));
}

// Sorts items in place and describes them as groups, each a range of indices drawn with one call.
// Instance records are appended to instanceData, so the caller clears it once before the opaque
// and the caster call and uploads it after both. The items must not be reordered afterwards.
void Renderer::Impl::MakeGroups(std::vector<Item>& items, std::vector<Renderer::Impl::Group>& groups, bool litPass) {
  // Instancing merges renderers of one mesh with instanced materials: colour, texture layer and
  // look go per instance; a depth pass takes none of them, so there only the mesh counts. Such
  // runs sort together, by look and layer and front to back inside. Mirrored poses run apart,
  // as they turn the winding, but instanced all the same: one program less to bind.
  const bool splitLooks = litPass && !mergeLooks;
  // Items with equal keys may share an instanced draw. The negated flag sorts instanced materials
  // to the front. The look is part of the key only while look merging is off; with it on,
  // different looks join one run.
  auto key = [litPass, splitLooks](const Item& x) {
    return std::make_tuple(!x.material->enableInstancing, x.mesh, x.mirrored, litPass ? x.texture.array : 0u,
                           litPass ? x.variant : 0, splitLooks ? x.look[0] : 0.f, splitLooks ? x.look[1] : 0.f,
                           splitLooks ? x.look[2] : 0.f, splitLooks ? x.look[3] : 0.f, splitLooks ? x.look[4] : 0.f);
  };
  auto lookOf = [](const Item& x) { return std::make_tuple(x.look[0], x.look[1], x.look[2], x.look[3], x.look[4]); };
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    auto ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    if (litPass && lookOf(a) != lookOf(b)) return lookOf(a) < lookOf(b);
    if (litPass && a.texture.layer != b.texture.layer) return a.texture.layer < b.texture.layer;
    return a.distance < b.distance;
  });
  groups.clear();
  struct Part {
    std::size_t from, to;
    LightSet lights;
  };
  std::vector<Part> parts;
  std::vector<Item> moved;
  for (std::size_t i = 0; i < items.size();) {
    const Item& a = items[i];
    std::size_t j = i + 1;
    Group g{i, 1, false, 0};
    LightSet runLights;
    // A static batch is already one merged mesh and always forms a group by itself.
    if (a.batch >= 0) {
      g.batch = true;
    } else if (a.material->enableInstancing) {
      const auto ka = key(a);
      while (j < items.size() && key(items[j]) == ka) ++j;
      if (litPass) {
        // Parts of one look and layer each keep the lights they would have on their own: the
        // parts whose lights are the first part's make the run, the rest wait for the next.
        parts.clear();
        for (std::size_t from = i; from < j;) {
          std::size_t to = from + 1;
          Bounds part = items[from].bounds;
          while (to < j && lookOf(items[to]) == lookOf(items[from]) && items[to].texture.layer == items[from].texture.layer)
            part.Grow(items[to++].bounds);
          parts.push_back({from, to, LightsFor(part)});
          from = to;
        }
        runLights = parts.front().lights;
        // If the parts have lights L1, L2, L1, the first and third are moved together to form this
        // run. The second is placed behind them, and the outer loop begins its next run there.
        // Every part is thus drawn with the lights it would have had alone.
        if (!std::all_of(parts.begin(), parts.end(), [&](const Part& p) { return p.lights == runLights; })) {
          moved.clear();
          for (int pass = 0; pass < 2; ++pass)
            for (const Part& p : parts)
              if ((p.lights == runLights) == (pass == 0)) moved.insert(moved.end(), items.begin() + p.from, items.begin() + p.to);
          std::copy(moved.begin(), moved.end(), items.begin() + i);
          // The run's end is counted again, now over the matching parts only.
          j = i;
          for (const Part& p : parts)
            if (p.lights == runLights) j += p.to - p.from;
        }
      }
      // Front to back whatever their looks, so the depth test rejects what is hidden.
      if (litPass)
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const Item& x, const Item& y) { return x.distance < y.distance; });
      // The offset is in bytes and is taken before this run's records are added. A record is 16
      // matrix floats plus 10 more, 104 bytes, so a run that follows two records starts at byte
      // 208.
      g = {i, j - i, true, instanceData.size() * sizeof(float)};
      for (std::size_t k = i; k < j; ++k) {
        const Item& x = items[k];
        // The depth pass writes the same full record although it needs only the matrix, so both
        // passes can share one buffer and one vertex layout.
        const Rgba c = x.material->color;
        instanceData.insert(instanceData.end(), x.model.m, x.model.m + 16);
        instanceData.insert(instanceData.end(),
                            {c.r, c.g, c.b, c.a, x.texture.layer, x.look[3], x.look[4], x.look[0], x.look[1], x.look[2]});
      }
    }
    if (litPass) {
      const Item& first = items[i];
      // The lights come from where they were worked out: a batch has its own stored set, an
      // instanced run the set its parts agreed on, and a single item is looked up by its bounds.
      g.lights = g.batch ? batchLights[static_cast<std::size_t>(first.batch)] : g.instanced ? runLights : LightsFor(first.bounds);
      // Batches use the instancing variant too, because they are drawn as one instance with the
      // identity matrix.
      g.variant = frameVariant | first.variant | (g.instanced || g.batch ? kInstancing : 0) | LightBits(g.lights);
      g.distance = first.distance;
      for (std::size_t k = i + 1; k < j; ++k) g.distance = std::min(g.distance, items[k].distance);
    }
    groups.push_back(g);
    i = j;
  }
  if (!litPass) return;
  // Then by program and texture array, which is what binds cost; the runs of one array nearest
  // first and front to back inside, so the depth test rejects what is hidden before shading.
  std::unordered_map<std::uint64_t, float> nearest;
  // White draws get 0 because they need no particular array. They count as a kind of their own
  // when sorting and as a match for any array below.
  auto array = [&](const Group& g) { return items[g.first].texture.white() ? 0u : items[g.first].texture.array; };
  // The variant fills the upper 32 bits and the array name the lower, so each pair of program and
  // array has its own nearest distance.
  auto bucket = [&](const Group& g) { return (static_cast<std::uint64_t>(g.variant) << 32) | array(g); };
  for (const Group& g : groups) {
    auto [it, fresh] = nearest.emplace(bucket(g), g.distance);
    if (!fresh) it->second = std::min(it->second, g.distance);
  }
  std::sort(groups.begin(), groups.end(), [&](const Group& x, const Group& y) {
    if (x.variant != y.variant) return x.variant < y.variant;
    float nx = nearest[bucket(x)], ny = nearest[bucket(y)];
    if (nx != ny) return nx < ny;
    // Two arrays can be equally near. Comparing their names then keeps each one's groups together
    // instead of interleaving them, which would cost extra binds.
    if (array(x) != array(y)) return array(x) < array(y);
    return x.distance < y.distance;
  });
  // A program's draws start with the array the one before ended with, which saves its bind
  // (white draws take any array).
  GLuint carry = 0;
  for (auto from = groups.begin(); from != groups.end();) {
    auto to = std::find_if(from, groups.end(), [&](const Group& g) { return g.variant != from->variant; });
    // If the previous program ended on array 7 and this one has groups with 5, 7 and white, they
    // become 7, white, 5. The carried array is then 5. The partition is stable, so the order
    // within each half survives.
    std::stable_partition(from, to, [&](const Group& g) { return array(g) == carry || array(g) == 0; });
    for (auto g = from; g != to; ++g)
      if (array(*g)) carry = array(*g);
    from = to;
  }
}

// Uses the rounded counts, not the real ones, so draws with slightly different numbers of lights
// share a program. UploadLights must round the same way to fill each slot the program has.
int Renderer::Impl::LightBits(const LightSet& set) {
  return (PaddedPoints(set.points) << kPointShift) | (PaddedSpots(set.spots) << kSpotShift) |
         (set.shadowSpot ? kShadowSpot : 0);
}

// Writes one draw's lights into the uniforms of the program in use, so that has to be p.
void Renderer::Impl::UploadLights(const LitProgram& p, const LightSet& set) {
  // Slots past the draw's own lights (the variant rounds counts up) get black lights.
  float pos[LightSet::kMaxPoints * 4] = {}, col[LightSet::kMaxPoints * 4] = {};
  const int points = PaddedPoints(set.points), spots = PaddedSpots(set.spots);
  // The fourth component is the reciprocal of the range, so an unused slot reads as a light of
  // range 1 at the origin with no colour.
  for (int i = set.points; i < points; ++i) pos[i * 4 + 3] = 1.0f;
  for (int i = 0; i < set.points; ++i) {
    const FrameLight& l = frameLights[static_cast<std::size_t>(set.point[i])];
    float* a = pos + i * 4;
    float* c = col + i * 4;
    // The division is sound because SetupLights drops lights whose range is not above zero.
    a[0] = l.position.x, a[1] = l.position.y, a[2] = l.position.z, a[3] = 1.0f / l.range;
    c[0] = l.color[0], c[1] = l.color[1], c[2] = l.color[2], c[3] = 0;
  }
  // A program built for no points has no such arrays, so nothing is sent.
  if (points) {
    glUniform4fv(p.pointPos, points, pos);
    glUniform4fv(p.pointColor, points, col);
  }
  float spos[LightSet::kMaxSpots * 4] = {}, sdir[LightSet::kMaxSpots * 4] = {}, scol[LightSet::kMaxSpots * 4] = {};
  for (int i = set.spots; i < spots; ++i) spos[i * 4 + 3] = 1.0f;
  for (int i = 0; i < set.spots; ++i) {
    const FrameLight& l = frameLights[static_cast<std::size_t>(set.spot[i])];
    float* a = spos + i * 4;
    float* d = sdir + i * 4;
    float* c = scol + i * 4;
    a[0] = l.position.x, a[1] = l.position.y, a[2] = l.position.z, a[3] = 1.0f / l.range;
    d[0] = l.direction.x, d[1] = l.direction.y, d[2] = l.direction.z, d[3] = l.cosOuter;
    // A factor for the fade between the outer and the inner cone: for 60 degrees 1 / (0.924 -
    // 0.866), about 17. For a cone of 1 degree the difference is only about 0.00002, so the lower
    // limit applies and the factor stays at 10000.
    c[0] = l.color[0], c[1] = l.color[1], c[2] = l.color[2], c[3] = 1.0f / std::max(1e-4f, l.cosInner - l.cosOuter);
  }
  if (spots) {
    glUniform4fv(p.spotPos, spots, spos);
    glUniform4fv(p.spotDir, spots, sdir);
    glUniform4fv(p.spotColor, spots, scol);
  }
}

// Draws the groups in the given order and skips state that has not changed since the group before.
// What was last set is remembered per call only, so a material edited between frames is sent
// again. lightMatrix is required when depthOnly is set and unused otherwise.
void Renderer::Impl::DrawGroups(const std::vector<Item>& items, const std::vector<Renderer::Impl::Group>& groups,
                                bool depthOnly, const Mat4* lightMatrix) {
  const Material* lastMaterial = nullptr;
  GLuint lastProgram = 0, lastVao = 0;
  LightSet lastLights;
  // White draws keep whatever array is bound; before any is, the first one a later draw needs.
  GLuint anyArray = textures->whiteSlot().array;
  bool arrayBound = false;
  for (const Group& g : groups)
    if (!items[g.first].texture.white()) {
      anyArray = items[g.first].texture.array;
      break;
    }
  bool cw = true;
  // Front faces are clockwise here. The state is set outright so that it agrees with cw, whatever
  // was drawn before.
  glFrontFace(GL_CW);
  for (const Renderer::Impl::Group& g : groups) {
    const Item& it = items[g.first];
    GLuint program;
    GLint modelLoc, layerLoc = -1;
    if (depthOnly) {
      const DepthProgram& p = Depth(g.instanced);
      program = p.id;
      modelLoc = p.model;
      gl.UseProgram(program);
      // Uniform values belong to the program, so the matrix is sent when the program changes and
      // not with every group.
      if (program != lastProgram) glUniformMatrix4fv(p.light, 1, GL_FALSE, lightMatrix->m);
    } else {
      const LitProgram& p = Lit(g.variant);
      program = p.id;
      modelLoc = p.model;
      layerLoc = p.layer;
      gl.UseProgram(program);
      // A new program does not have the lights of the old one, even when the set is the same, so
      // either change leads to an upload.
      if (program != lastProgram || !(g.lights == lastLights)) {
        UploadLights(p, g.lights);
        lastLights = g.lights;
      }
      // An instanced group can hold several materials. These uniforms carry those of its first
      // item, while the others' values travel in the instance records.
      if (program != lastProgram || it.material != lastMaterial) {
        const Material& m = *it.material;
        glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(p.params, it.look[0], it.look[1], it.look[2], 0.0f);
        glUniform4f(p.uv, it.look[3], it.look[4], 0, 0);
        lastMaterial = it.material;
      }
      if (!it.texture.white()) gl.BindTexture(0, anyArray = it.texture.array, GL_TEXTURE_2D_ARRAY);
      else if (!arrayBound) gl.BindTexture(0, anyArray, GL_TEXTURE_2D_ARRAY);
      arrayBound = true;
    }
    lastProgram = program;
    if (it.mesh->vao != lastVao) {
      glBindVertexArray(it.mesh->vao);
      lastVao = it.mesh->vao;
    }
    // A mirrored pose reverses the winding of its triangles. Without the switch, back face culling
    // would remove the sides that face the camera.
    bool wantCw = !it.mirrored;
    if (wantCw != cw) {
      glFrontFace(wantCw ? GL_CW : GL_CCW);
      cw = wantCw;
    }
    if (g.batch) {
      gl.DrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, 1);
      ++gl.stats.batchDraws;
    } else if (g.instanced) {
      // The attributes are pointed at this run's first record. The offset was measured in
      // instanceData, so that data must be in the instance buffer before this is called.
      meshes->PointInstances(*it.mesh, g.instanceOffset);
      gl.DrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, static_cast<GLsizei>(g.count));
    } else {
      glUniformMatrix4fv(modelLoc, 1, GL_FALSE, it.model.m);
      // The location stays -1 in the depth pass, which has no use for a texture layer.
      if (layerLoc >= 0) glUniform1f(layerLoc, it.texture.layer);
      gl.DrawElements(GL_TRIANGLES, it.mesh->indexCount, 0);
    }
  }
  glFrontFace(GL_CW);
}

// Blending depends on order, so items are sorted from far to near and each gets a group of its own
// instead of being merged. Groups are made after the sort because they refer to items by index.
void Renderer::Impl::DrawTransparent(std::vector<Item>& items) {
  if (items.empty()) return;
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  std::vector<Renderer::Impl::Group> groups;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Group g{i, 1, false, 0};
    g.lights = LightsFor(items[i].bounds);
    g.variant = frameVariant | items[i].variant | LightBits(g.lights);
    groups.push_back(g);
  }
  glEnable(GL_BLEND);
  // At alpha 0.25 the result is a quarter of the item's colour and three quarters of what lies
  // behind it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent items are still tested against the opaque depth but do not write their own, so
  // they cannot hide one another. Writing is turned on again afterwards for the passes that
  // follow.
  glDepthMask(GL_FALSE);
  DrawGroups(items, groups, false, nullptr);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- the frame ----------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { gCurrent = this; }

Renderer::~Renderer() {
  // A newer Renderer may have taken the place already, and then its entry must stay.
  if (gCurrent == this) gCurrent = nullptr;
}

// Clears the window itself, not the scene target. Scissor and colour mask are reset first because
// glClear respects both and could otherwise leave parts of the window untouched.
void Renderer::DrawEmpty(Rgba c) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, Screen::width(), Screen::height());
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::SetTextureGrouping(bool on) {
  Impl& d = *impl_;
  if (!d.ok) return;
  d.textures->SetGrouping(on);
  // Batches keep the slots they were made with.
  d.ReleaseBatches();
  d.batchWorld = nullptr;
}

// DrawFrame asks the batches about each visible renderer even while batching is off, so switching
// it off has to drop them too.
void Renderer::SetStaticBatching(bool on) {
  Impl& d = *impl_;
  d.batching = on;
  d.ReleaseBatches();
  d.batchWorld = nullptr;
}

// MakeGroups reads the flag when it builds its sort key, so the change shows in the next frame.
// With merging on, items that differ only in look can share a draw.
void Renderer::SetLookMerging(bool on) {
  Impl& d = *impl_;
  d.mergeLooks = on;
  d.ReleaseBatches();
  d.batchWorld = nullptr;
}

void Renderer::SetRestingBatching(bool on) {
  Impl& d = *impl_;
  d.restingBatching = on;
  d.ReleaseBatches();
  d.batchWorld = nullptr;
}

// Does the slow work of a scene's first frames during the load: meshes, textures, and each lit
// variant its lights and materials are likely to need. It works on frameLights and frameVariant,
// which SetupLights sets afresh every frame.
void Renderer::Preload(RenderWorld& world) {
  Impl& d = *impl_;
  if (!d.ok) return;
  // Planned at the first frame: components may still dress their materials as they start.
  d.batchesDue = true;
  // Lights as the first frames will likely see them: every point and spot light, and the
  // variants each renderer would draw with, so compiling them does not stall a later frame.
  d.frameLights.clear();
  d.frameVariant = RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) << Impl::kFogShift : 0;
  for (Light* l : world.lights()) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      d.frameVariant |= Impl::kDirectional;
      continue;
    }
    FrameLight f{};
    f.spot = l->type == LightType::Spot;
    f.position = l->gameObject().position();
    f.range = l->range;
    d.frameLights.push_back(f);
  }
  // Materials as loaded, and with instancing on and specular off (what the GPU materials
  // switch turns on at the first frame).
  std::vector<int> looks = {Impl::kInstancing | Impl::kSpecularOff};
  bool spots = false, shadowedSpot = false, sunShadow = false;
  // Unlike the loop above, this one counts lights that are switched off, so the programs for a
  // spot light that comes on later are ready.
  for (Light* l : world.lights()) {
    spots = spots || l->type == LightType::Spot;
    shadowedSpot = shadowedSpot || (l->type == LightType::Spot && l->shadows);
    sunShadow = sunShadow || (l->type == LightType::Directional && l->shadows);
  }
  // Renderers of objects still switched off count too (she walks in later): her first sight
  // should not wait for a compile or an upload.
  std::vector<MeshRenderer*> all;
  world.scene().ForEachObject([&](SceneObject& o) {
    for (const auto& c : o.components())
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !r->IsBeingDestroyed()) all.push_back(r);
  });
  // Every texture read at once on the worker threads while the meshes go up; then uploaded
  // together, so those alike share an array.
  std::vector<std::string> textureNames;
  for (MeshRenderer* r : all)
    if (r->meshShared()) {
      d.textures->Prefetch(r->drawnMaterial().mainTexture);
      textureNames.push_back(r->drawnMaterial().mainTexture);
    }
  // Those the scene file did not name (a model's own) go to the loader too, where there is one;
  // it is waited for as the load ends.
  d.textures->ReadAndUpload(textureNames);
  std::optional<LoadTimer> timer(std::in_place, "meshes and textures");
  {
    std::vector<std::shared_ptr<const MeshData>> meshes;
    for (MeshRenderer* r : all) meshes.push_back(r->meshShared());
    d.meshes->Load(meshes);
  }
  for (MeshRenderer* r : all) {
    auto mesh = r->meshShared();
    if (!mesh) continue;
    d.meshes->Get(mesh);
    Material& m = r->drawnMaterial();
    // The same material bits a draw adds to its variant. Each distinct combination is kept once,
    // as every entry here is multiplied by the light counts below.
    int look = (m.IsKeywordEnabled(material_keys::kSpecularOff) ? Impl::kSpecularOff : 0) |
               (m.enableInstancing ? Impl::kInstancing : 0);
    if (std::find(looks.begin(), looks.end(), look) == looks.end()) looks.push_back(look);
    looks.push_back(look & Impl::kSpecularOff);  // a run of one is drawn without instancing
  }
  d.textures->Load(textureNames);
  std::sort(looks.begin(), looks.end());
  looks.erase(std::unique(looks.begin(), looks.end()), looks.end());
  // Every light count a draw can round to, so no frame stalls on a compile.
  std::vector<int> lightBits;
  for (int p = 0; p <= LightSet::kMaxPoints; ++p)
    for (int s = 0; s <= (spots ? LightSet::kMaxSpots : 0); ++s)
      for (int sh = 0; sh <= (shadowedSpot && s > 0 ? 1 : 0); ++sh) {
        LightSet set;
        set.points = p, set.spots = s, set.shadowSpot = sh != 0;
        lightBits.push_back(Impl::LightBits(set));
      }
  // Different counts round to the same bits, so repeats are removed before they are combined: 3
  // looks and 10 light sets already make 30 programs.
  std::sort(lightBits.begin(), lightBits.end());
  lightBits.erase(std::unique(lightBits.begin(), lightBits.end()), lightBits.end());
  // With a sun that casts shadows its bit goes into every variant, as SetupLights gives the sun
  // the map before any spot light.
  const bool shadows = sunShadow && QualitySettings::current().shadows;
  // emplace destroys the timer it holds before making the next, which ends the measurement of
  // meshes and textures here.
  timer.emplace("lit shaders");
  // The passes these settings draw from the first frame, built now rather than in a frame.
  if (shadows) d.Depth(false);
  // The same tolerance as in DrawFrame, so the program is built exactly when the frame would use
  // it.
  if (std::fabs(QualitySettings::brightness() - 1.0f) >= 1e-3f) d.PostProgram();
  std::vector<int> variants;
  for (int look : looks)
    for (int bits : lightBits) {
      // Must be put together from the same parts as a group's variant in MakeGroups. A combination
      // overlooked here still draws correctly, but Lit then compiles it in the middle of a frame.
      const int v = d.frameVariant | (shadows ? Impl::kShadowDir : 0) | look | bits;
      if (!d.lit.count(v) && std::find(variants.begin(), variants.end(), v) == variants.end()) variants.push_back(v);
    }
  if (d.programLoader) {
    // Linked on a loader of their own while this thread goes on with the load.
    auto built = std::make_shared<std::vector<std::pair<int, Impl::LitProgram>>>();
    // The job works on its own copy of the variants and shares the result list with the pending
    // entry. Neither depends on this function's locals, and the list is not read here until
    // TakePrograms has waited for the job.
    d.pendingPrograms.push_back({d.programLoader->Post([variants, built] {
                                   for (int v : variants) built->emplace_back(v, Impl::BuildLit(v));
                                 }),
                                 built});
  } else {
    for (int v : variants) d.Lit(v);
  }
  // These lights were only an estimate for the load, and SetupLights fills the list with the real
  // ones.
  d.frameLights.clear();
}

// Draws over whatever the window already shows, without clearing it.
void Renderer::DrawOverlays(const std::vector<const DrawList2D*>& lists) {
  Impl& d = *impl_;
  if (!d.ok) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  d.DrawOverlayLists(lists, Screen::width(), Screen::height());
}

// Draws one frame from the state the last visibility pass left behind. The steps feed each other:
// lights come first, since grouping needs them, then items, groups and the upload of instance
// data, and only then the passes that read it.
void Renderer::DrawFrame(RenderWorld& world) {
  Impl& d = *impl_;
  if (!d.ok) return;
  ++d.frame;
  d.gl.BeginFrame();
  d.ApplyQuality();
  const QualityPreset& q = QualitySettings::current();
  const int W = Screen::width(), H = Screen::height();
  std::vector<const DrawList2D*> lists;
  for (const Overlay2D* o : world.overlays())
    if (const DrawList2D* l = o->drawList()) lists.push_back(l);

  Camera* cam = world.viewCamera();
  // The camera may have been disabled since the visibility pass. The window then goes black, but
  // the overlays are still drawn and the statistics still updated.
  if (!cam || !cam->isActiveAndEnabled()) {
    DrawEmpty({0, 0, 0, 1});
    d.DrawOverlayLists(lists, W, H);
    last_ = d.gl.stats;
    return;
  }

  const float brightness = QualitySettings::brightness();
  const float scale = QualitySettings::sceneScale();
  // Drawing straight into the window is possible only when there is nothing to do afterwards: no
  // scaling, no multisampling and no brightness change.
  const bool direct = std::fabs(scale - 1.0f) < 1e-3f && q.msaa < 2 && std::fabs(brightness - 1.0f) < 1e-3f;
  // A window of 1280 x 720 at scale 0.75 gives 960 x 540. At least one pixel is kept in each
  // direction so that the target stays valid.
  const int sw = direct ? W : std::max(1, static_cast<int>(std::lround(static_cast<float>(W) * scale)));
  const int sh = direct ? H : std::max(1, static_cast<int>(std::lround(static_cast<float>(H) * scale)));
  d.gl.stats.sceneWidth = sw;
  d.gl.stats.sceneHeight = sh;
  const Vec3 eye = cam->gameObject().position();

  FrameBlock block{};
  CopyMat(cam->viewMatrix(), block.view);
  CopyMat(cam->projectionMatrix(static_cast<float>(W) / static_cast<float>(H)), block.proj);
  block.cameraPos[0] = eye.x, block.cameraPos[1] = eye.y, block.cameraPos[2] = eye.z;
  Linear(RenderSettings::ambientLight, 1.0f, block.ambient);
  if (RenderSettings::fog) {
    Linear(RenderSettings::fogColor, 1.0f, block.fogColor);
    block.fogParams[0] = RenderSettings::fogDensity;
    block.fogParams[1] = RenderSettings::fogStartDistance;
    block.fogParams[2] = RenderSettings::fogEndDistance;
  }
  Mat4 lightMatrix;
  bool shadowOn = false;
  d.casters.clear();
  // Runs before anything is grouped, because MakeGroups chooses each draw's lights and variant
  // from what is set here.
  d.SetupLights(world, *cam, block, lightMatrix, shadowOn, d.casters);
  d.gl.stats.lights = static_cast<int>(d.frameLights.size());

  d.opaque.clear();
  d.transparent.clear();
  // Must come before the loop below, which leaves out renderers that belong to a batch.
  // AddBatchItems then puts the batches in.
  if (d.batching) d.PrepareBatches(world);
  for (MeshRenderer* r : world.visibleRenderers()) {
    if (!r->mesh() || d.batches.BatchOf(r) >= 0) continue;
    // An alpha below 0.999 sends the item to the blended pass, so a tiny rounding error in an
    // opaque colour does not cost it merging and depth writes.
    Impl::Item it = d.MakeItem(*r, eye);
    (it.material->color.a < 0.999f ? d.transparent : d.opaque).push_back(it);
  }
  d.AddBatchItems(world, eye);
  // Cleared once for both calls that follow, since opaque and caster groups store their offsets
  // into the same data.
  d.instanceData.clear();
  d.MakeGroups(d.opaque, d.opaqueGroups, true);
  if (shadowOn) d.MakeGroups(d.casters, d.casterGroups, false);
  // Uploaded only after all groups are made. Giving the buffer new storage each frame spares the
  // driver from waiting for draws that still read the old contents.
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
  if (!d.instanceData.empty())
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceData.size() * sizeof(float)), d.instanceData.data(),
                 GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, d.frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, d.frameUbo);

  // Overlays and outlines of the previous frame leave their own state behind, so all of it is set
  // again. The depth and colour masks matter for the clears too, as glClear obeys them.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  if (shadowOn) {
    d.EnsureShadowMap(std::max(64, q.shadowResolution));
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, d.shadowResolution, d.shadowResolution);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the casters slightly away from the light, more on slanted surfaces, so that lit
    // surfaces do not shadow themselves through rounding.
    glPolygonOffset(2.0f, 4.0f);
    d.DrawGroups(d.casters, d.casterGroups, true, &lightMatrix);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  if (direct) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    d.scene.Ensure(sw, sh, q.msaa, q.msaa < 2);
    glBindFramebuffer(GL_FRAMEBUFFER, d.scene.fbo);
  }
  glViewport(0, 0, sw, sh);
  Rgba bg = cam->backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // A sampler object overrides the filter and wrap settings of any texture on its unit. It is
  // unbound after the scene, so that later passes using unit 0 get their textures' own settings.
  glBindSampler(0, d.sampler);
  d.gl.BindTexture(1, shadowOn ? d.shadowTexture : d.dummyShadow);
  // Opaque items go first and fill the depth buffer, so the transparent ones behind them are
  // rejected and the rest blend over finished colours.
  d.DrawGroups(d.opaque, d.opaqueGroups, false, nullptr);
  d.DrawTransparent(d.transparent);
  glBindSampler(0, 0);
  d.DrawDebug(world);
  d.DrawOutlines(world, sw, sh);
  glBindVertexArray(0);

  if (!direct) {
    GLuint sceneTexture = d.scene.color;
    if (q.msaa >= 2) {
      // GL does not allow a blit to change the size of a multisampled image. It is therefore
      // resolved into a target of equal size first, and scaled in a second step.
      d.resolve.Ensure(sw, sh, 0, true);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolve.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      sceneTexture = d.resolve.color;
    }
    if (std::fabs(brightness - 1.0f) < 1e-3f) {
      // Only scaling to do: a blit is cheaper than a shader pass on a software rasteriser.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, q.msaa >= 2 ? d.resolve.fbo : d.scene.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // At equal sizes the pixels are copied exactly. Linear filtering is needed only when the
      // scene is stretched or shrunk to the window.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, sw == W && sh == H ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, W, H);
      d.DrawPost(sceneTexture, W, H);
    }
  }
  // Drawn last and straight into the window, so neither scene scale nor brightness affects the
  // overlays.
  d.DrawOverlayLists(lists, W, H);
  // Looking for textures to drop is done only on every 60th frame.
  if (d.frame % 60 == 0) d.textures->Trim(d.frame);
  d.gl.stats.visibleRenderers = static_cast<int>(world.visibleRenderers().size());
  gl::CheckError("frame");
  last_ = d.gl.stats;
}

// Without a window no loaders are set, and Preload then compiles its programs on the calling
// thread.
RenderModule::RenderModule(Window* window) : window_(window) {
  // Their contexts are made on their own threads while the rest of the engine starts.
  if (window_) renderer_.SetLoaders(window_->loader(0), window_->loader(1));
}

// Starts reading textures as soon as the scene's strings are known, before its objects exist.
// Names of model meshes are kept aside, because their textures can be found only once the model
// has been parsed.
void RenderModule::OnSceneParsed(const SceneStrings& scene) {
  // Only a hint: a texture missed here is read when the preload reaches it.
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::size_t>> meshes;
  ForEachString(scene, [&](const std::string& key, const std::string& value) {
    std::string file;
    std::size_t index = 0;
    if (IsTextureSetting(key, value) && std::find(names.begin(), names.end(), value) == names.end()) names.push_back(value);
    else if (SplitModelMeshName(value, &file, &index)) meshes.emplace_back(std::move(file), index);
  });
  // Models dress their renderers in textures of their own (ModelMaterial): found by the loader
  // once the models are parsed, so they go up with the rest.
  renderer_.PrefetchTextures(names, [meshes = std::move(meshes)] {
    std::vector<std::string> textures;
    for (const auto& [file, index] : meshes) {
      auto model = GetGltfModel(file);
      // A model that did not load, or an index past its last primitive, is passed over, as this is
      // only an early start.
      if (model && index < model->primitives.size()) textures.push_back(ModelTexture(model->primitives[index]));
    }
    return textures;
  });
}

void RenderModule::OnSceneActivated(Scene&) {
  // Last in the load: the texture uploads ran beside the build, the meshes, the shaders and the
  // navigation.
  renderer_.FinishUploads();
}

// Collects what the loaders have prepared and waits for what is not finished. Without it the first
// frame that misses a program would do the waiting in Lit.
void Renderer::FinishUploads() {
  if (!impl_->ok) return;
  impl_->textures->TakeUploads();
  if (!impl_->pendingPrograms.empty()) impl_->TakePrograms();
}

// If the renderer's setup failed, the request is dropped and the callback is never run.
void Renderer::PrefetchTextures(const std::vector<std::string>& names, std::function<std::vector<std::string>()> more) {
  if (impl_->ok) impl_->textures->ReadAndUpload(names, std::move(more));
}

void Renderer::SetLoaders(std::shared_ptr<GlLoader> textures, std::shared_ptr<GlLoader> programs) {
  if (!impl_->ok) return;
  impl_->textures->SetLoader(std::move(textures));
  // Outstanding programs are collected while the loader that builds them is still in place, since
  // their tickets can be waited for only there.
  if (!impl_->pendingPrograms.empty()) impl_->TakePrograms();
  impl_->programLoader = std::move(programs);
}

// Gives the figures of the last frame drawn, or empty ones while no Renderer exists.
RenderStats LastFrameRenderStats() { return gCurrent ? gCurrent->lastFrame() : RenderStats{}; }

}  // namespace fd
