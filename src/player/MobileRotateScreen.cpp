#include "player/MobileRotateScreen.h"

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "player/PlayerController.h"

void MobileRotateScreen::Start() {
  playerController = scene().FindObjectOfType<PlayerController>();
  onScreenStick = scene().FindObjectOfType<fd::OnScreenStick>();
}

void MobileRotateScreen::Update() {
  const fd::InputDevices* devices = fd::InputDevices::Get();
  PlayerController* player = playerController.Get();
  if (!devices || !devices->touch().present || !player) return;
  // Integer halving on purpose: on an odd width the middle pixel column counts as left.
  const int half = fd::Screen::width() / 2;
  const float dt = fd::GameClock().deltaTime();
  // Every slot counts, lifted or resting ones too: they add no motion but still re-apply the
  // rotations and give the gear another smoothing step.
  for (const fd::TouchSlot& slot : devices->touch().slots) {
    if (!(slot.position.x > static_cast<float>(half))) continue;
    // Screen motion grows downwards; dragging up looks up, as the mouse look does.
    fd::Vec2 d(slot.delta.x, -slot.delta.y);
    LookStep(player->cameraSettings, player->gameObject(), GearTransform.Get(), gearDelayRot, d, dt);
  }
}
