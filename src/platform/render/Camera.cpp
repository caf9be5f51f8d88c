/*
 * Registers cameras with the scene's RenderWorld and turns their settings into the view and
 * projection matrices. Enabling adds a camera to that world and disabling removes it, while the
 * static lookups go the other way, from the running engine through its active scene to the world's
 * choice. Matrices are computed afresh on each call, so changed settings show at once.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderWorld.h"

namespace fd {

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  // A camera with no view, or one that clips everything, renders nothing at all.
  t.Check([](const Camera& c, const SettingsCheck& check) {
    check.Require(c.fieldOfView > 0 && c.fieldOfView < 180, "fieldOfView",
                  "a field of view is more than 0 and less than 180 degrees, found " + Json(c.fieldOfView).dump());
    check.Require(c.nearClipPlane > 0, "nearClipPlane",
                  "the near clip plane lies in front of the camera (more than 0), found " + Json(c.nearClipPlane).dump());
    check.Require(c.farClipPlane > c.nearClipPlane, "farClipPlane", "the far clip plane lies beyond the near one");
  });
}

void Camera::OnEnable() {
  if (auto* w = scene().System<RenderWorld>()) w->Add(this);
}

void Camera::OnDisable() {
  // world_ stays null when the scene has no RenderWorld to add the camera to, hence the test.
  if (world_) world_->Remove(this);
}

namespace {
// Null when there is no engine, no active scene or no RenderWorld in it, so the lookups below
// return null as well.
RenderWorld* ActiveWorld() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  return s ? s->System<RenderWorld>() : nullptr;
}
}  // namespace

Camera* Camera::main() {
  RenderWorld* w = ActiveWorld();
  return w ? w->mainCamera() : nullptr;
}

Camera* Camera::current() {
  RenderWorld* w = ActiveWorld();
  return w ? w->activeCamera() : nullptr;
}

Mat4 Camera::viewMatrix() const {
  // The inverse of the camera's rotation and position, ignoring scale.
  const SceneObject& o = gameObject();
  return (Mat4::TRS(o.position(), o.rotation(), Vec3::One())).Inverse();
}

float Camera::effectiveFieldOfView() const {
  return mainFieldOfView > 0.0f && gameObject().tag == "MainCamera" ? mainFieldOfView : fieldOfView;
}

Mat4 Camera::projectionMatrix(float aspect) const {
  float n = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
  float f = farClipPlane > n * 1.001f ? farClipPlane : n * 1.001f + 1e-3f;
  // Describe's check covers fieldOfView but not the static override, so the clamp matters here: a
  // mainFieldOfView of 200 gives 179.
  float fov = Clamp(effectiveFieldOfView(), 1.0f, 179.0f);
  return Mat4::Perspective(fov, aspect > 1e-4f ? aspect : 1.0f, n, f);
}

}  // namespace fd
