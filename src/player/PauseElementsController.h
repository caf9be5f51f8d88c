#pragma once
// PauseElementsController: switches a list of components off while paused and on again on
// resume (every one of them, also one that was off before the pause).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Reflection.h"

class PauseElementsController : public fd::Component {
 public:
  std::vector<fd::ComponentRef> behaviours;

  void Start() override;
  void OnDestroy() override;
  /// Enables every live entry when _pause is false, disables them when true.
  void PauseThis(bool _pause);

  static void Describe(fd::TypeBuilder<PauseElementsController>& t) {
    t.Field("behaviours", &PauseElementsController::behaviours);
    t.Op("PauseThis", &PauseElementsController::PauseThis);
  }
};
