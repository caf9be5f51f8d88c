#pragma once
// A camera looks along its object's +Z. Exactly one camera renders: the enabled one with the
// highest depth; on a tie the one tagged "MainCamera", then the one enabled last. So enabling
// a hiding place's camera (and switching the player's off) replaces the view.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class RenderWorld;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;   ///< vertical, degrees
  float nearClipPlane = 0.05f;
  float farClipPlane = 200.0f;
  Rgba backgroundColor{0.015f, 0.015f, 0.02f, 1.0f};
  float depth = 0.0f;

  /// Above 0: the field of view of every camera tagged "MainCamera" (the player's option);
  /// cutscene cameras keep their own.
  static inline float mainFieldOfView = 0.0f;

  static void Describe(TypeBuilder<Camera>& t);
  /// The field of view this camera renders with.
  float effectiveFieldOfView() const;
  void OnEnable() override;
  void OnDisable() override;

  /// The main camera of the active scene: the first enabled camera tagged "MainCamera" on an
  /// active object, else the camera that renders; null when there is none.
  static Camera* main();
  /// The camera that renders the active scene now, or null.
  static Camera* current();

  /// World -> camera.
  Mat4 viewMatrix() const;
  /// Camera -> clip for a picture of this aspect (width / height).
  Mat4 projectionMatrix(float aspect) const;

 private:
  friend class RenderWorld;
  RenderWorld* world_ = nullptr;
  std::uint64_t enableSerial_ = 0;
};

}  // namespace fd
