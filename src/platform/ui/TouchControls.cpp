/*
 * Switches the canvas on the same object to match touch presence, calling SetEnabled only when the
 * state differs.
 */
#include "platform/ui/TouchControls.h"

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"

namespace fd {

void TouchControls::Apply() {
  InputDevices* input = InputDevices::Get();
  bool show = alwaysShow || (input && input->touch().present);
  if (Canvas* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->enabled() != show) canvas->SetEnabled(show);
}

}  // namespace fd
