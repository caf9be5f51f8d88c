#include "player/GamepadLook.h"

#include "platform/core/Clock.h"
#include "platform/input/InputDevices.h"
#include "player/PlayerOptions.h"

void GamepadLook::Update() {
  fd::InputDevices* input = fd::InputDevices::Get();
  if (!input || !input->gamepad().present) return;
  fd::Vec2 s = input->gamepad().rightStick;
  if (s.SqrLength() < 1e-6f) return;
  // Real time, so the turn rate does not follow the frame rate; the look scales by frame time.
  float k = pixelsPerSecond * fd::GameOptions::Get().Number(opt::kPadLookSpeed) * fd::GameClock().unscaledDeltaTime();
  // Screen motion grows downwards; a stick pushed up looks up.
  input->virtualDevices().MoveMouse({s.x * k, (invertY ? s.y : -s.y) * k});
}
