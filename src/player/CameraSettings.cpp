#include "player/CameraSettings.h"

#include "platform/core/Clock.h"

void LookStep(CameraSettings& s, fd::SceneObject& body, fd::SceneObject* gear, float gearDelayRot, fd::Vec2 d,
              float deltaTime) {
  // Mouse and finger motion is already an amount per frame: scaling it by the frame time would
  // turn the same hand movement further when frames are slow. A fixed 1/60 s keeps today's turn
  // at 60 fps at any rate, and the time scale stops it while paused.
  const float step = fd::GameClock().timeScale / 60.0f;
  s.MouseX += d.x * s.Sensitivity * s.MultiSensi * step;
  s.MouseY += d.y * s.Sensitivity * s.MultiSensi * step;
  s.MouseY = fd::Clamp(s.MouseY, -80.0f, 80.0f);
  if (fd::SceneObject* camera = s.CameraTransform.Get()) camera->SetLocalRotation(fd::Quat::Euler(-s.MouseY, 0, 0));
  body.SetRotation(fd::Quat::Euler(0, s.MouseX, 0));
  if (gear) gear->SetRotation(fd::Nlerp(gear->rotation(), fd::Quat::Euler(-s.MouseY, s.MouseX, 0), deltaTime * gearDelayRot));
}
