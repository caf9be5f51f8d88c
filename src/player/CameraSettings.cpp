#include "player/CameraSettings.h"

void LookStep(CameraSettings& s, fd::SceneObject& body, fd::SceneObject* gear, float gearDelayRot, fd::Vec2 d,
              float deltaTime) {
  s.MouseX += d.x * s.Sensitivity * s.MultiSensi * deltaTime;
  s.MouseY += d.y * s.Sensitivity * s.MultiSensi * deltaTime;
  s.MouseY = fd::Clamp(s.MouseY, -80.0f, 80.0f);
  if (fd::SceneObject* camera = s.CameraTransform.Get()) camera->SetLocalRotation(fd::Quat::Euler(-s.MouseY, 0, 0));
  body.SetRotation(fd::Quat::Euler(0, s.MouseX, 0));
  if (gear) gear->SetRotation(fd::Nlerp(gear->rotation(), fd::Quat::Euler(-s.MouseY, s.MouseX, 0), deltaTime * gearDelayRot));
}
