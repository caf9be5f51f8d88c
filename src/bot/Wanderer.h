#pragma once
// Two players that act through virtual keys and mouse motion only.
// Wanderer: changes its mind every second or two: walk, turn, use, pick up, crouch; soaks use it.
// Explorer: a new player finding their way: walks the navigation mesh from one room's things to
// another's, opens shut doors on the way, looks about, keeps out of the way of a Wife it sees, and
// when she gives chase runs away from her or hides where she cannot see it get in. Tuning runs
// use it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/input/VirtualDevices.h"

namespace fd {
class Scene;
}

namespace bot {

class Wanderer {
 public:
  explicit Wanderer(std::uint64_t seed) : rng_(seed) {}
  /// One frame of input.
  void Step(fd::VirtualDevices& v);

 private:
  fd::Pcg32 rng_;
  int left_ = 0;
  bool turning_ = false;
  float turn_ = 0;
};

class Explorer {
 public:
  explicit Explorer(std::uint64_t seed) : rng_(seed, 19) {}
  /// Looks at the scene and sets this frame's input; dt is the coming frame's length.
  void Step(fd::Scene& scene, fd::VirtualDevices& v, float dt);
  /// "exploring", "fleeing", "running to hide", "hiding", "breaking free", "waiting".
  const std::string& doing() const { return doing_; }
  /// Times it got into a hiding place.
  int hides() const { return hides_; }

 private:
  void Release(fd::VirtualDevices& v);
  void Tap(fd::VirtualDevices& v, fd::Key key);
  /// Mouse motion towards the yaw and pitch (degrees); true when within tolerance.
  bool Look(fd::VirtualDevices& v, float dt, float yaw, float pitch, float tolerance);
  /// Follows path_; true once at its end.
  bool Walk(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
  bool PlanTo(fd::Scene& scene, fd::Vec3 from, fd::Vec3 to);
  void Explore(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
  void Flee(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet, fd::Vec3 wife, float wifeSpeed);
  /// At the hiding place: opens its leaf if shut, then climbs in; false when it cannot.
  bool GetIn(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::SceneObject& spot, fd::Vec3 wife);

  fd::Pcg32 rng_;
  std::string doing_;
  int hides_ = 0;
  fd::SceneObject* camera_ = nullptr;
  float sensitivity_ = 0;
  std::vector<fd::Vec3> path_;
  std::size_t corner_ = 0;
  bool planned_ = false;
  float pause_ = 0;          // looking about at a destination
  float turn_ = 0;
  float cooldown_ = 0;
  float stuck_ = 0;
  fd::Vec3 anchor_;
  float backOff_ = 0;
  float strafe_ = 0;
  float fleeFor_ = 0;        // seconds of running left since she was last on my heels
  float replan_ = 0;
  float hidden_ = 0;
  fd::Vec3 seenAt_;          // where I last saw her, and for how much longer I mind it
  float seenFor_ = 0;
  float tryHide_ = 0;
  bool releaseDown_ = false;
  fd::Handle<fd::SceneObject> hideSpot_;
  fd::Handle<fd::SceneObject> refused_;  // a hiding place she saw me at, left alone a while
  float refusedFor_ = 0;
  fd::Vec3 lastFeet_;
  bool haveLast_ = false;
};

}  // namespace bot
