/*
 * Clicks the Button on the same object when a listed control goes from released to held, and
 * parses control paths while scene data is read. Update compares each control with its state at
 * the previous Update, kept in wasDown_ at the same index, whereas AnyDown looks only at the
 * current input.
 */
#include "platform/ui/Shortcut.h"

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Button.h"

namespace fd {

void Codec<ControlPathSetting>::Read(const Json& v, ControlPathSetting& out, LoadContext&, const std::string& path) {
  if (!v.is_string()) detail::Fail(path, "expected a control path such as \"<Keyboard>/enter\"");
  out.path = v.get<std::string>();
  auto c = ParseControlPath(out.path);
  // The dereference that follows relies on Fail not returning.
  if (!c) detail::Fail(path, "no control '" + out.path + "'");
  out.control = *c;
}

bool Shortcut::AnyDown() const {
  InputDevices* input = InputDevices::Get();
  if (!input) return false;
  if (anyInput && (input->keyboard().down.any() || input->gamepad().down.any())) return true;
  for (const ControlPathSetting& c : controls)
    if (ReadControl(c.control, *input).x > 0.5f) return true;
  return false;
}

void Shortcut::Update() {
  InputDevices* input = InputDevices::Get();
  if (!input) return;
  wasDown_.resize(controls.size(), true);  // a control held when the shortcut appears does not click
  // The loop has no early exit, so the stored state of each control stays current. Several
  // controls going down in the same frame give one click.
  bool pressed = false;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Only x counts, and a value of exactly 0.5 is not yet down. AnyDown uses the same threshold.
    bool down = ReadControl(controls[i].control, *input).x > 0.5f;
    if (down && !wasDown_[i]) pressed = true;
    wasDown_[i] = down;
  }
  if (anyInput && (input->keyboard().pressed.any() || input->gamepad().pressed.any())) pressed = true;
  if (!pressed) return;
  if (Button* b = gameObject().GetComponent<Button>(); b && b->isActiveAndEnabled() && b->IsInteractable())
    b->onClick.Invoke();
}

}  // namespace fd
