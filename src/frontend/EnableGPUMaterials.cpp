#include "frontend/EnableGPUMaterials.h"

#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

void EnableGPUMaterials::Start() {
  // Our renderers are all mesh renderers (characters are rigid parts), so the second pass
  // over skinned renderers has nothing to visit.
  for (fd::MeshRenderer* r : scene().FindObjectsOfType<fd::MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    auto m = r->sharedMaterial();
    if (!m) continue;
    m->enableInstancing = true;
    m->EnableKeyword(fd::material_keys::kSpecularOff);
    m->SetFloat(fd::material_keys::kSpecularOff, 0.0f);
  }
}
