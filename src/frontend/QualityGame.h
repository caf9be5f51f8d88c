#pragma once
// QualityGame: the Low / Medium / High toggles, one exclusive group over graphics presets 0, 1
// and 2. Not stored: every start of its scene goes back to Medium.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {
class Toggle;
class ToggleGroup;
}  // namespace fd

class QualityGame : public fd::Component {
 public:
  fd::Handle<fd::ToggleGroup> toggleGroup;
  fd::Handle<fd::Toggle> toggleLow;
  fd::Handle<fd::Toggle> toggleMedium;
  fd::Handle<fd::Toggle> toggleHigh;

  void Start() override;
  /// Each sets its preset whenever its toggle changes; the value is ignored.
  void Low(bool value);
  void Medium(bool value);
  void High(bool value);

  static void Describe(fd::TypeBuilder<QualityGame>& t);
};
