#pragma once
// EspecialDeNatal: the seasonal theme. In the menu its toggle stores "Natal" and dresses the
// menu's Wife at once; in the house the stored value decides the decorations, her hat and
// her body texture when the scene is created.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {
class MeshRenderer;
class Toggle;
}  // namespace fd

class EspecialDeNatal : public fd::Component {
 public:
  std::vector<fd::Handle<fd::SceneObject>> objetosNatal;
  fd::Handle<fd::SceneObject> chapeuNatal;
  std::vector<fd::Handle<fd::MeshRenderer>> skinnedMeshRenderers;
  std::string textureNormal;
  std::string texturaNatal;
  fd::Handle<fd::Toggle> toggleNatal;

  void Awake() override;
  /// The menu toggle's binding: stores its state and dresses the Wife to match.
  void CheckNatal();
  void SetMaterialWifeNatal(bool IsNatal);

  static void Describe(fd::TypeBuilder<EspecialDeNatal>& t);
};
