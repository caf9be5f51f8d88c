#include "player/CrouchInput.h"

#include "platform/core/SceneObject.h"
#include "player/InputController.h"
#include "player/PlayerController.h"

void CrouchInput::Update() {
  auto* input = gameObject().GetComponent<InputController>();
  auto* player = gameObject().GetComponent<PlayerController>();
  // A frozen or hidden player (controller switched off) does not crouch.
  if (input && player && player->isActiveAndEnabled() && input->GetCrouch()) player->Crouch();
}
