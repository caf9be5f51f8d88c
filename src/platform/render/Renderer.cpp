#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/RendererImpl.h"
#include "platform/render/Shaders.h"

namespace fd {
namespace {

Renderer* gCurrent = nullptr;

// Colours arrive in sRGB; lighting runs on squares (gamma 2, cheap and close enough).
void Linear(Rgba c, float scale, float* out) {
  out[0] = c.r * c.r * scale;
  out[1] = c.g * c.g * scale;
  out[2] = c.b * c.b * scale;
}

void CopyMat(const Mat4& m, float* out) { std::memcpy(out, m.m, sizeof m.m); }

float Det3(const Mat4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

}  // namespace

// ---- setup ----------------------------------------------------------------------------

Renderer::Impl::Impl() {
  glGenBuffers(1, &instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, 64 * sizeof(float), nullptr, GL_STREAM_DRAW);
  meshes = std::make_unique<MeshCache>(instanceBuffer);
  textures = std::make_unique<TextureCache>();
  glGenBuffers(1, &frameUbo);

  bool good = true;
  for (int v = 0; v < 4; ++v) {
    std::string defines = std::string((v & 1) ? "#define INSTANCING\n" : "") + ((v & 2) ? "#define SPECULAR_OFF\n" : "");
    LitProgram& p = lit[v];
    p.id = BuildProgram(shaders::kLitVertex, shaders::kLitFragment, defines, true, "lit");
    good = good && p.id;
    if (!p.id) continue;
    p.model = glGetUniformLocation(p.id, "uModel");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.params = glGetUniformLocation(p.id, "uParams");
    p.uv = glGetUniformLocation(p.id, "uUvParams");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uMainTex"), 0);
    glUniform1i(glGetUniformLocation(p.id, "uShadowMap"), 1);
  }
  for (int v = 0; v < 2; ++v) {
    DepthProgram& p = depth[v];
    p.id = BuildProgram(shaders::kDepthVertex, shaders::kDepthFragment, v ? "#define INSTANCING\n" : "", false, "depth");
    good = good && p.id;
    if (!p.id) continue;
    p.model = glGetUniformLocation(p.id, "uModel");
    p.light = glGetUniformLocation(p.id, "uLightMatrix");
  }
  outlineProgram = BuildProgram(shaders::kOutlineVertex, shaders::kFlatFragment, "", true, "outline");
  debugProgram = BuildProgram(shaders::kDebugVertex, shaders::kFlatFragment, "", true, "debug");
  postProgram = BuildProgram(shaders::kPostVertex, shaders::kPostFragment, "", false, "post");
  overlayProgram = BuildProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, "", false, "overlay");
  good = good && outlineProgram && debugProgram && postProgram && overlayProgram;
  if (outlineProgram) {
    outlineModel = glGetUniformLocation(outlineProgram, "uModel");
    outlineParams = glGetUniformLocation(outlineProgram, "uOutline");
    outlineColor = glGetUniformLocation(outlineProgram, "uColor");
  }
  if (debugProgram) debugColor = glGetUniformLocation(debugProgram, "uColor");
  if (postProgram) {
    postGamma = glGetUniformLocation(postProgram, "uGamma");
    glUseProgram(postProgram);
    glUniform1i(glGetUniformLocation(postProgram, "uScene"), 0);
  }
  if (overlayProgram) {
    overlayScreen = glGetUniformLocation(overlayProgram, "uScreen");
    glUseProgram(overlayProgram);
    glUniform1i(glGetUniformLocation(overlayProgram, "uImage"), 0);
  }
  glUseProgram(0);

  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &overlayVao);
  glGenBuffers(1, &overlayVbo);
  glGenBuffers(1, &overlayIbo);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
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
  ok = good;
  if (!ok) log::Error("the renderer's shaders did not build; the window stays black");
}

Renderer::Impl::~Impl() {
  // Without a context (window already closed) there is nothing left to free.
  if (!SDL_GL_GetCurrentContext()) {
    meshes.release();
    textures.release();
    return;
  }
  meshes.reset();
  textures.reset();
  for (LitProgram& p : lit) glDeleteProgram(p.id);
  for (DepthProgram& p : depth) glDeleteProgram(p.id);
  for (GLuint p : {outlineProgram, debugProgram, postProgram, overlayProgram}) glDeleteProgram(p);
  for (GLuint b : {instanceBuffer, frameUbo, overlayVbo, overlayIbo, debugVbo}) glDeleteBuffers(1, &b);
  for (GLuint a : {emptyVao, overlayVao, debugVao}) glDeleteVertexArrays(1, &a);
  glDeleteSamplers(1, &sampler);
  scene.Release();
  resolve.Release();
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  for (GLuint t : {shadowTexture, dummyShadow})
    if (t) glDeleteTextures(1, &t);
}

void Renderer::Impl::ApplyQuality() {
  std::uint32_t v = QualitySettings::version();
  if (v == samplerQuality) return;
  samplerQuality = v;
  const QualityPreset& q = QualitySettings::current();
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, q.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (hasAnisotropy) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::max(1, q.anisotropy)));
}

void Renderer::Impl::EnsureShadowMap(int res) {
  if (shadowTexture && res == shadowResolution) return;
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  shadowResolution = res;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- lights and items ---------------------------------------------------------------

Renderer::Impl::Item Renderer::Impl::MakeItem(MeshRenderer& r, Vec3 eye) {
  Material& m = r.drawnMaterial();
  const Mat4& model = r.gameObject().localToWorld();
  Item it{&r, &m, &meshes->Get(r.meshShared()), textures->Get(m.mainTexture),
          m.IsKeywordEnabled(material_keys::kSpecularOff) ? 2 : 0, Det3(model) < 0, Distance(eye, r.bounds().center()), model};
  return it;
}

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
      if (!sun || l->intensity > sun->intensity) sun = l;
      continue;
    }
    Vec3 p = l->gameObject().position();
    if (l->range <= 0 || !world.frustum().Intersects(p, l->range)) continue;
    local.push_back({l, Distance(eye, p) - l->range});
  }
  std::sort(local.begin(), local.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  int points = 0, spots = 0;
  Light* shadowLight = nullptr;
  int shadowSpot = -1;
  if (sun) {
    Vec3 d = -sun->gameObject().forward();
    block.dirDir[0] = d.x;
    block.dirDir[1] = d.y;
    block.dirDir[2] = d.z;
    block.dirDir[3] = 1;
    Linear(sun->color, sun->intensity, block.dirColor);
    if (sun->shadows) shadowLight = sun;
  }
  for (const Candidate& c : local) {
    if (points + spots >= q.maxLights) break;
    Light& l = *c.light;
    Vec3 p = l.gameObject().position();
    if (l.type == LightType::Point && points < 8) {
      float* pos = block.pointPos[points];
      pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = l.range;
      Linear(l.color, l.intensity, block.pointColor[points]);
      ++points;
    } else if (l.type == LightType::Spot && spots < 4) {
      float* pos = block.spotPos[spots];
      pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = l.range;
      Vec3 f = l.gameObject().forward();
      float half = Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
      block.spotDir[spots][0] = f.x, block.spotDir[spots][1] = f.y, block.spotDir[spots][2] = f.z;
      block.spotDir[spots][3] = std::cos(half);
      Linear(l.color, l.intensity, block.spotColor[spots]);
      block.spotColor[spots][3] = std::cos(half * 0.75f);
      if (l.shadows && !shadowLight) {
        shadowLight = &l;
        shadowSpot = spots;
      }
      ++spots;
    }
  }
  block.counts[0] = points;
  block.counts[1] = spots;
  block.counts[2] = 0;

  shadowOn = q.shadows && shadowLight;
  if (!shadowOn) return;
  const SceneObject& lo = shadowLight->gameObject();
  if (shadowLight->type == LightType::Spot) {
    Mat4 view = Mat4::TRS(lo.position(), lo.rotation(), Vec3::One()).Inverse();
    float n = std::max(0.05f, shadowLight->range * 0.01f);
    Mat4 proj = Mat4::Perspective(std::min(170.0f, shadowLight->spotAngle + 4.0f), 1.0f, n, shadowLight->range);
    lightMatrix = proj * view;
    block.counts[2] = 2 + shadowSpot;
  } else {
    // A box of the view's nearest 24 units, seen along the light.
    const float half = 12.0f;
    Vec3 centre = eye + cam.gameObject().forward() * half * 0.8f;
    Vec3 f = lo.forward();
    Mat4 view = Mat4::TRS(centre - f * 40.0f, lo.rotation(), Vec3::One()).Inverse();
    Mat4 proj = Mat4::Ortho(-half, half, -half, half, 0.1f, 80.0f);
    lightMatrix = proj * view;
    block.counts[2] = 1;
  }
  CopyMat(lightMatrix, block.shadowMatrix);
  const float texel = 1.0f / static_cast<float>(std::max(64, q.shadowResolution));
  block.shadowParams[0] = 0.0008f;
  block.shadowParams[1] = 0.02f;
  block.shadowParams[2] = texel;
  block.shadowParams[3] = 0.85f;
  Frustum lf = Frustum::FromMatrix(lightMatrix);
  for (MeshRenderer* r : world.renderers())
    if (r->castShadows && r->mesh() && lf.Intersects(r->bounds())) casterOut.push_back(MakeItem(*r, eye));
}

void Renderer::Impl::MakeGroups(std::vector<Item>& items, std::vector<Renderer::Impl::Group>& groups, bool sortByState) {
  if (sortByState) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      int ia = a.variant | (a.material->enableInstancing ? 1 : 0), ib = b.variant | (b.material->enableInstancing ? 1 : 0);
      if (ia != ib) return ia < ib;
      if (a.texture != b.texture) return a.texture < b.texture;
      if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
      return a.distance < b.distance;  // front to back inside a state, for early depth rejection
    });
  }
  groups.clear();
  for (std::size_t i = 0; i < items.size();) {
    const Item& a = items[i];
    std::size_t j = i + 1;
    if (a.material->enableInstancing && !a.mirrored) {
      while (j < items.size() && items[j].material == a.material && items[j].mesh == a.mesh && !items[j].mirrored) ++j;
      groups.push_back({i, j - i, true, instanceData.size() * sizeof(float)});
      for (std::size_t k = i; k < j; ++k) instanceData.insert(instanceData.end(), items[k].model.m, items[k].model.m + 16);
    } else {
      groups.push_back({i, 1, false, 0});
    }
    i = j;
  }
}

void Renderer::Impl::DrawGroups(const std::vector<Item>& items, const std::vector<Renderer::Impl::Group>& groups,
                                bool depthOnly, const Mat4* lightMatrix) {
  const Material* lastMaterial = nullptr;
  GLuint lastProgram = 0, lastVao = 0;
  bool cw = true;
  glFrontFace(GL_CW);
  for (const Renderer::Impl::Group& g : groups) {
    const Item& it = items[g.first];
    GLuint program;
    GLint modelLoc;
    if (depthOnly) {
      const DepthProgram& p = depth[g.instanced ? 1 : 0];
      program = p.id;
      modelLoc = p.model;
      gl.UseProgram(program);
      if (program != lastProgram) glUniformMatrix4fv(p.light, 1, GL_FALSE, lightMatrix->m);
    } else {
      const LitProgram& p = lit[it.variant | (g.instanced ? 1 : 0)];
      program = p.id;
      modelLoc = p.model;
      gl.UseProgram(program);
      if (program != lastProgram || it.material != lastMaterial) {
        const Material& m = *it.material;
        glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(p.params, Clamp01(m.GetFloat(material_keys::kGlossiness, 0.3f)), m.GetFloat(material_keys::kSpecular, 0.25f),
                    m.GetFloat(material_keys::kEmission, 0.0f), 0.0f);
        glUniform4f(p.uv, m.GetFloat(material_keys::kUvScale, 0.0f), m.GetFloat(material_keys::kTiling, 1.0f), 0, 0);
        lastMaterial = it.material;
      }
      gl.BindTexture(0, it.texture);
    }
    lastProgram = program;
    if (it.mesh->vao != lastVao) {
      glBindVertexArray(it.mesh->vao);
      lastVao = it.mesh->vao;
    }
    bool wantCw = !it.mirrored;
    if (wantCw != cw) {
      glFrontFace(wantCw ? GL_CW : GL_CCW);
      cw = wantCw;
    }
    if (g.instanced) {
      meshes->PointInstances(*it.mesh, g.instanceOffset);
      gl.DrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, static_cast<GLsizei>(g.count));
    } else {
      glUniformMatrix4fv(modelLoc, 1, GL_FALSE, it.model.m);
      gl.DrawElements(GL_TRIANGLES, it.mesh->indexCount, 0);
    }
  }
  glFrontFace(GL_CW);
}

void Renderer::Impl::DrawTransparent(std::vector<Item>& items) {
  if (items.empty()) return;
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  std::vector<Renderer::Impl::Group> groups;
  for (std::size_t i = 0; i < items.size(); ++i) groups.push_back({i, 1, false, 0});
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawGroups(items, groups, false, nullptr);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- the frame ----------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { gCurrent = this; }

Renderer::~Renderer() {
  if (gCurrent == this) gCurrent = nullptr;
}

void Renderer::DrawEmpty(Rgba c) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, Screen::width(), Screen::height());
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::Preload(RenderWorld& world) {
  Impl& d = *impl_;
  if (!d.ok) return;
  for (MeshRenderer* r : world.renderers()) {
    if (auto mesh = r->meshShared()) d.meshes->Get(mesh);
    d.textures->Get(r->drawnMaterial().mainTexture);
  }
}

void Renderer::DrawOverlays(const std::vector<const DrawList2D*>& lists) {
  Impl& d = *impl_;
  if (!d.ok) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  d.DrawOverlayLists(lists, Screen::width(), Screen::height());
}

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
  if (!cam || !cam->isActiveAndEnabled()) {
    DrawEmpty({0, 0, 0, 1});
    d.DrawOverlayLists(lists, W, H);
    last_ = d.gl.stats;
    return;
  }

  const float brightness = QualitySettings::brightness();
  const bool direct = std::fabs(q.renderScale - 1.0f) < 1e-3f && q.msaa < 2 && std::fabs(brightness - 1.0f) < 1e-3f;
  const int sw = direct ? W : std::max(1, static_cast<int>(std::lround(static_cast<float>(W) * q.renderScale)));
  const int sh = direct ? H : std::max(1, static_cast<int>(std::lround(static_cast<float>(H) * q.renderScale)));
  const Vec3 eye = cam->gameObject().position();

  FrameBlock block{};
  CopyMat(cam->viewMatrix(), block.view);
  CopyMat(cam->projectionMatrix(static_cast<float>(W) / static_cast<float>(H)), block.proj);
  block.cameraPos[0] = eye.x, block.cameraPos[1] = eye.y, block.cameraPos[2] = eye.z;
  Linear(RenderSettings::ambientLight, 1.0f, block.ambient);
  if (RenderSettings::fog) {
    Linear(RenderSettings::fogColor, 1.0f, block.fogColor);
    block.fogColor[3] = static_cast<float>(static_cast<int>(RenderSettings::fogMode));
    block.fogParams[0] = RenderSettings::fogDensity;
    block.fogParams[1] = RenderSettings::fogStartDistance;
    block.fogParams[2] = RenderSettings::fogEndDistance;
  }
  Mat4 lightMatrix;
  bool shadowOn = false;
  d.casters.clear();
  d.SetupLights(world, *cam, block, lightMatrix, shadowOn, d.casters);
  d.gl.stats.lights = block.counts[0] + block.counts[1];

  d.opaque.clear();
  d.transparent.clear();
  for (MeshRenderer* r : world.visibleRenderers()) {
    if (!r->mesh()) continue;
    Impl::Item it = d.MakeItem(*r, eye);
    (it.material->color.a < 0.999f ? d.transparent : d.opaque).push_back(it);
  }
  d.instanceData.clear();
  d.MakeGroups(d.opaque, d.opaqueGroups, true);
  if (shadowOn) d.MakeGroups(d.casters, d.casterGroups, true);
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
  if (!d.instanceData.empty())
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceData.size() * sizeof(float)), d.instanceData.data(),
                 GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, d.frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, d.frameUbo);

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

  glBindSampler(0, d.sampler);
  d.gl.BindTexture(1, shadowOn ? d.shadowTexture : d.dummyShadow);
  d.DrawGroups(d.opaque, d.opaqueGroups, false, nullptr);
  d.DrawTransparent(d.transparent);
  glBindSampler(0, 0);
  d.DrawDebug(world);
  d.DrawOutlines(world, sw, sh);
  glBindVertexArray(0);

  if (!direct) {
    GLuint sceneTexture = d.scene.color;
    if (q.msaa >= 2) {
      d.resolve.Ensure(sw, sh, 0, true);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolve.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      sceneTexture = d.resolve.color;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    d.DrawPost(sceneTexture, W, H);
  }
  d.DrawOverlayLists(lists, W, H);
  if (d.frame % 60 == 0) d.textures->Trim(d.frame);
  d.gl.stats.visibleRenderers = static_cast<int>(world.visibleRenderers().size());
  gl::CheckError("frame");
  last_ = d.gl.stats;
}

RenderModule::RenderModule(Window* window) : window_(window) {}

RenderStats LastFrameRenderStats() { return gCurrent ? gCurrent->lastFrame() : RenderStats{}; }

}  // namespace fd
