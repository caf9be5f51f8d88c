#pragma once
// EnableGPUMaterials: on the scene's first frame, every active renderer's shared material
// draws instanced and without specular highlights.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class EnableGPUMaterials : public fd::Component {
 public:
  void Start() override;
  static void Describe(fd::TypeBuilder<EnableGPUMaterials>&) {}
};
