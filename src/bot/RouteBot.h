#pragma once
// RouteBot: plays one way out of the house as a person would, through the virtual keyboard
// and mouse only. Each frame it looks at the scene (where the items lie, which stations are
// spent, which doors stand shut, where the Wife is), plans a walk over the navigation mesh,
// turns the view with mouse motion, walks with W, opens with Space, picks up with E and drops
// with C. It never moves anything itself and never calls a game operation.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/input/VirtualDevices.h"

namespace fd {
class Scene;
class SceneObject;
}  // namespace fd

namespace bot {

enum class Route { Door, Garage };

/// One station of a route and the item it needs (empty: none).
struct RouteStep {
  std::string station;
  std::string item;
};

/// The stations of a route in the order they must be used.
const std::vector<RouteStep>& StepsOf(Route route);

class RouteBot {
 public:
  RouteBot(Route route, std::uint64_t seed);
  /// A bot that walks any list of stations (tests use a part of a route).
  RouteBot(std::vector<RouteStep> steps, std::uint64_t seed);

  /// Looks at the scene and sets this frame's input.
  void Step(fd::Scene& scene, fd::VirtualDevices& v, float dt);
  /// A short account of what it is doing, for traces.
  const std::string& doing() const { return doing_; }
  /// Index of the first station not yet done (the step count when all are).
  int stepIndex() const { return stepIndex_; }

 private:
  enum class Mode { Walk, Aim, Settle };
  struct Goal {
    std::string object;      // id of the thing to reach
    bool pickUp = false;     // E on it (an item) rather than Space (a station)
  };

  void Release(fd::VirtualDevices& v);
  bool Plan(fd::Scene& scene, fd::SceneObject& target, fd::Vec3 from);
  void Walk(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
  void AimAndUse(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::SceneObject& target);
  void Flee(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet, fd::Vec3 wife);
  /// Mouse motion that turns the view towards yaw and pitch (degrees) this frame; true when on.
  bool Look(fd::VirtualDevices& v, float dt, float yaw, float pitch, float tolerance);
  void Tap(fd::VirtualDevices& v, fd::Key key);
  bool OpenDoorAhead(fd::Scene& scene, fd::VirtualDevices& v);

  std::vector<RouteStep> steps_;
  fd::Pcg32 rng_;
  std::string doing_;
  int stepIndex_ = 0;
  Goal goal_;
  Mode mode_ = Mode::Walk;
  std::vector<fd::Vec3> path_;
  std::size_t corner_ = 0;
  fd::Vec3 standpoint_;
  bool planned_ = false;
  float replanIn_ = 0;
  float cooldown_ = 0;       // after a press, time to let it take effect
  float settle_ = 0;
  float aimTime_ = 0;
  float nudge_ = 0;          // stepping closer to see past a rim
  int nudges_ = 0;
  float stuckTime_ = 0;
  fd::Vec3 stuckAnchor_;
  float backOff_ = 0;
  float strafe_ = 0;
  int failures_ = 0;
  fd::Vec3 lastFeet_;
  bool haveLast_ = false;
  float fleeTime_ = 0;
  float hideTime_ = 0;
  fd::Handle<fd::SceneObject> hideChoice_;
  bool releaseDown_ = false;  // the trap's release key, pressed every other frame
  // The look: the camera's angles and the mouse gain the view answers with.
  fd::SceneObject* camera_ = nullptr;
  float sensitivity_ = 0;
};

}  // namespace bot
