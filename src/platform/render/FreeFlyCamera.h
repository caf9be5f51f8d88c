#pragma once
// The scene viewer's camera (--view): flies with W A S D (Q and E down and up, Shift faster),
// turns with the mouse, and shows the navigation mesh on N. Runs on the unscaled clock, so
// it also flies while the game is paused.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace fd {

class FreeFlyCamera : public Component {
 public:
  float speed = 3.0f;              ///< units per second
  float fastMultiplier = 4.0f;
  float lookSensitivity = 0.15f;   ///< degrees per pixel of mouse motion
  bool showNavMesh = false;

  static void Describe(TypeBuilder<FreeFlyCamera>& t);
  void Start() override;
  void Update() override;

  /// Where the navigation view comes from: fills triangles (3 corners each) and lines (2 ends
  /// each, agent paths). The app sets it from the navigation system.
  using NavSource = std::function<void(Scene&, std::vector<Vec3>& triangles, std::vector<Vec3>& lines)>;
  static void SetNavSource(NavSource source);

  /// Moves by one frame of input: move is (right, up, forward) in [-1, 1], look in degrees.
  void Fly(Vec3 move, Vec2 lookDegrees, bool fast, float seconds);
  void ToggleNavMesh();

 private:
  void RefreshNavView();
  float yaw_ = 0, pitch_ = 0;
};

/// Adds a free-fly viewer to every scene that becomes active, starting at the main camera's
/// pose, and makes it the camera that renders.
void InstallSceneViewer(Engine& engine);

}  // namespace fd
