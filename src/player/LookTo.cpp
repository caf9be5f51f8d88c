#include "player/LookTo.h"

#include "platform/core/Clock.h"
#include "platform/render/Camera.h"
#include "player/PlayerController.h"

void LookTo::Start() {
  if (fd::Camera* camera = fd::Camera::main()) playerCameraTransform = &camera->gameObject();
  playerController = gameObject().GetComponent<PlayerController>();
}

fd::Vec3 LookTo::GetDirection() const { return targetLook->position() - playerCameraTransform->position(); }

void LookTo::Update() {
  if (!canLook || !targetLook || !playerCameraTransform) return;
  float dt = fd::GameClock().deltaTime();
  // Paused: a factor of 0 would still copy the camera's rotation onto a parent object.
  if (dt <= 0) return;
  fd::Quat q = fd::Quat::LookRotation(GetDirection(), fd::Vec3::Up());
  // Dropping x and z keeps the heading and loses the pitch, so the object never tilts.
  fd::Quat heading = fd::Quat(0, q.y, 0, q.w).Normalized();
  gameObject().SetRotation(fd::Nlerp(playerCameraTransform->rotation(), heading, dt * speedLook));
}
