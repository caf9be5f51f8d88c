/*
 * Copies a glTF primitive's colour, texture and roughness into the settings of the MeshRenderer on
 * the same object. This has to happen before the renderer's first sharedMaterial() call, which
 * turns the settings into a material once, and it shows only if the renderer names no shared
 * material.
 */
#include "platform/render/ModelMaterial.h"

#include "platform/core/GltfModel.h"
#include "platform/core/Log.h"
#include "platform/core/MeshData.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralTextures.h"

namespace fd {

std::string ModelTexture(const GltfPrimitive& p) {
  if (!p.texture.empty()) return p.texture;
  return IsProceduralTexture(p.materialName) ? p.materialName : std::string();
}

void ModelMaterial::Awake() {
  auto* filter = gameObject().GetComponent<MeshFilter>();
  auto* renderer = gameObject().GetComponent<MeshRenderer>();
  std::string file;
  std::size_t index = 0;
  if (!filter || !renderer || !SplitModelMeshName(filter->mesh, &file, &index)) {
    log::WarnOnce("modelmaterial:" + gameObject().name,
                  gameObject().name + ": ModelMaterial needs a MeshRenderer and a model mesh (\"file.glb#N\")");
    return;
  }
  std::string error;
  auto model = GetGltfModel(file, &error);
  if (!model || index >= model->primitives.size()) return;  // the mesh itself warns
  const GltfPrimitive& p = model->primitives[index];
  renderer->color = p.baseColor;
  // An empty result keeps the texture the scene gave.
  if (std::string texture = ModelTexture(p); !texture.empty()) renderer->texture = texture;
  // Rough surfaces get broad, faint highlights; smooth ones tight bright ones.
  float gloss = 1.0f - p.roughness;
  // Overwrites an existing entry, because Material::GetFloat stops at the first match and would
  // miss a second one. Roughness 0.7 gives 0.3.
  for (auto& [key, value] : renderer->floats.items)
    if (key == material_keys::kGlossiness) return void(value = gloss);
  renderer->floats.items.emplace_back(material_keys::kGlossiness, gloss);
}

}  // namespace fd
