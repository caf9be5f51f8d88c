#pragma once
// SoakChecks: faults a long bot run must never show, looked at after every frame in the house:
// the Wife standing more than 20 s in one place while she is meant to be walking, an item
// below the floor, a navigation agent off its mesh for more than 2 s.
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace fd {
class NavAgent;
class Scene;
class SceneObject;
}  // namespace fd

namespace bot {

class SoakChecks {
 public:
  static constexpr double kLongestStill = 20.0, kLongestOffMesh = 2.0;
  /// Lowest height an item may rest at; the house's lowest floor is at 0.
  static constexpr float kFloor = -1.0f;

  /// Checks a frame of dt seconds; returns how many faults it found (each logged as an error).
  int Check(fd::Scene& scene, float dt, double atSeconds);

 private:
  struct OffMesh {
    fd::Handle<fd::NavAgent> agent;
    double seconds = 0;
  };
  const fd::Scene* scene_ = nullptr;
  fd::Vec3 anchor_;
  double still_ = 0;
  std::vector<OffMesh> offMesh_;  // in the order agents were first seen
  std::vector<fd::Handle<fd::SceneObject>> fallen_;  // items reported once
};

}  // namespace bot
