#pragma once
// PiscaPiscaArvore: the tree's lights blink in two colour pairs while the tree is on screen.
// The four bulb materials are shared, so every bulb using one changes with it.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

class PiscaPiscaArvore : public fd::Component {
 public:
  fd::Rgba colorApagada{0, 0, 0, 0};
  std::vector<fd::MaterialRef> allMaterials;
  float TimePisca = 0;
  float timeCount = 0;
  std::int16_t colorIndex = 0;
  bool IsOn = false;

  void Start() override;
  void Update() override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  static void Describe(fd::TypeBuilder<PiscaPiscaArvore>& t) {
    t.Field("colorApagada", &PiscaPiscaArvore::colorApagada);
    t.Field("allMaterials", &PiscaPiscaArvore::allMaterials);
    t.Field("TimePisca", &PiscaPiscaArvore::TimePisca);
  }
};
