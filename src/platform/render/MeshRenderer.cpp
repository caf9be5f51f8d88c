/*
 * Works out what a renderer draws (material, mesh and world box) when first asked, and keeps the
 * material, filter and box. shared_ holds either a material others may use or, after ownMaterial,
 * a private copy; ownCopy_ tells which. The mesh comes through the MeshFilter, and bounds builds
 * on that mesh and the object's transform.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Frustum.h"
#include "platform/render/RenderWorld.h"

namespace fd {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Still().Field("material", &MeshRenderer::material);
  t.Field("color", &MeshRenderer::color);
  t.Field("texture", &MeshRenderer::texture);
  t.Field("floats", &MeshRenderer::floats);
  t.Field("keywords", &MeshRenderer::keywords);
  t.Field("enableInstancing", &MeshRenderer::enableInstancing);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Check([](const MeshRenderer& r, const SettingsCheck& c) { CheckTextureSetting(c, "texture", r.texture); });
}

void MeshRenderer::OnEnable() {
  if (auto* w = scene().System<RenderWorld>()) w->Add(this);
}

void MeshRenderer::OnDisable() {
  if (world_) world_->Remove(this);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() {
  if (!shared_) {
    if (!material.empty()) {
      shared_ = MaterialLibrary::Get(material);
    } else {
      shared_ = MaterialLibrary::Intern(MaterialSettings{color, texture, floats, keywords, enableInstancing});
    }
  }
  return shared_;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  // A null m makes the next sharedMaterial() start from the settings again. Clearing ownCopy_
  // makes ownMaterial() copy the new material instead of changing it for everyone.
  shared_ = std::move(m);
  ownCopy_ = false;
}

Material& MeshRenderer::ownMaterial() {
  if (!ownCopy_) {
    // The copy has its own id and leaves other renderers alone; "Material" becomes "Material
    // (own)".
    auto copy = std::make_shared<Material>(*sharedMaterial());
    copy->name += " (own)";
    shared_ = std::move(copy);
    ownCopy_ = true;
  }
  return *shared_;
}

MeshFilter* MeshRenderer::filter() const {
  // Looked up again only once the cached one is gone.
  MeshFilter* f = filter_.Get();
  if (!f && (f = gameObject().GetComponent<MeshFilter>())) filter_ = Handle<MeshFilter>(f);
  return f;
}

std::shared_ptr<const MeshData> MeshRenderer::meshShared() const {
  MeshFilter* f = filter();
  return f ? f->data() : nullptr;
}

const MeshData* MeshRenderer::mesh() const {
  MeshFilter* f = filter();
  return f ? f->get() : nullptr;
}

const Bounds& MeshRenderer::bounds() const {
  const MeshData* m = mesh();
  std::uint64_t v = gameObject().transformVersion();
  // The mesh can change without the object moving, so both are compared.
  if (v != boundsVersion_ || m != boundsMesh_) {
    boundsVersion_ = v;
    boundsMesh_ = m;
    if (m) {
      bounds_ = TransformBounds(gameObject().localToWorld(), m->boundsMin, m->boundsMax);
    } else {
      Vec3 p = gameObject().position();
      // Without a mesh the box is a point at the object's position.
      bounds_ = {p, p};
    }
  }
  return bounds_;
}

}  // namespace fd
