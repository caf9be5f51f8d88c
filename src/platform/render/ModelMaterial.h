#pragma once
// Dresses its object's MeshRenderer in the material of the glTF primitive its MeshFilter
// names ("models/Bed.glb#2"): base colour, glossiness from roughness, and the texture (an image
// the model names, else a procedural texture of the material's name). Scene files then list
// only the mesh, and a model re-exported from Blender needs no scene edit.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

struct GltfPrimitive;

/// The texture ModelMaterial gives a primitive's renderer: the image the model names, else a
/// procedural texture of the material's name; empty for none.
std::string ModelTexture(const GltfPrimitive& primitive);

class ModelMaterial : public Component {
 public:
  static void Describe(TypeBuilder<ModelMaterial>& t) { t.Still(); }
  void Awake() override;
};

}  // namespace fd
