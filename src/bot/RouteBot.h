#pragma once
// RouteBot: plays one way out of the house as a person would, through the virtual keyboard
// and mouse only. Each frame it looks at the scene (where the items lie, which stations are
// spent, which doors stand shut, where the Wife is as far as her steps and figure tell, which
// boards have creaked under it), plans a walk over the navigation mesh,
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

  /// The keys the player has bound, read each frame (options.txt may rebind any of them).
  struct Keys {
    fd::Key forward = fd::Key::W, back = fd::Key::S, left = fd::Key::A, right = fd::Key::D;
    fd::Key use = fd::Key::Space, pickUp = fd::Key::E, drop = fd::Key::C, leave = fd::Key::Escape;
  };
  /// What I know of her, as a player who listens and looks would: her steps while she walks
  /// within their range, her figure along a clear line, the chase music. Out of all three she
  /// is where I last made her out.
  struct Threat {
    bool active = false;
    bool chasing = false;
    bool sees = false;           // her own sight reaches me now
    bool heard = false;          // her steps or her figure this frame
    fd::Vec3 at;                 // where she is, or was when last made out
    fd::Vec3 facing;             // her facing then
    float speed = 1;
    std::vector<fd::Vec3> ahead; // where her walk leads if she keeps on, a metre apart, nearest first
    float pathTo = 1e9f;         // her walk to me
  };

  void Release(fd::VirtualDevices& v);
  void UpdateThreat(fd::Scene& scene, fd::Vec3 feet, float dt);
  /// She could see p (feet) from where she is or from her walk within the next seconds.
  bool Exposed(fd::Scene& scene, fd::Vec3 p, float seconds) const;
  /// Some point of the walk (its first upTo metres) is one she could see as I pass it.
  bool WalkExposed(fd::Scene& scene, const std::vector<fd::Vec3>& corners, float upTo) const;
  /// She is near, or about to see me: time to get out of her way. Bold, after a long wait,
  /// only her being upon me or in sight counts, not where my walk may meet her later.
  bool Threatened(fd::Scene& scene, fd::Vec3 feet, bool bold) const;
  /// The walk goes through her or through where she is about to be.
  bool PathMeetsHer(const std::vector<fd::Vec3>& corners, float reach) const;
  void Evade(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
  /// An open room door near me with her on its far side: shut, it hides me.
  fd::SceneObject* DoorToShut(fd::Scene& scene, fd::Vec3 feet) const;
  /// Walks to the door DoorToShut names and shuts it (doing: "shutting NAME" + how); false with
  /// no such door or no walk to it.
  bool ShutDoorBetween(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet, const char* how);
  /// Walks to a hiding place and gets in when she cannot see; false when it has no way there.
  bool GoHide(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet, fd::SceneObject& hide);
  /// The nearest hiding place I reach well before her without crossing her; null if none.
  fd::SceneObject* PickHide(fd::Scene& scene, fd::Vec3 feet, float within);
  bool Plan(fd::Scene& scene, fd::SceneObject& target, fd::Vec3 from);
  /// A shut door at the end of the part of the walk the mesh finds to target: the mesh takes
  /// some shut doors for walls, a player just opens them. Null if none.
  fd::SceneObject* DoorInTheWay(fd::Scene& scene, fd::Vec3 feet, fd::SceneObject& target) const;
  /// A creaking board under me: remembered, to step round it from now on.
  void LearnCreaks(fd::Scene& scene, fd::Vec3 feet);
  /// The walk bent round the creaking boards I know, where the floor leaves room.
  void AvoidCreaks(fd::Scene& scene, std::vector<fd::Vec3>& corners) const;
  void Walk(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
  void AimAndUse(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::SceneObject& target);
  void Flee(fd::Scene& scene, fd::VirtualDevices& v, float dt, fd::Vec3 feet);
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
  Keys keys_;
  Threat threat_;
  float threatIn_ = 0;       // till the next look at her walk
  fd::Vec3 herLast_;         // her place last frame, to tell whether her steps sound
  bool haveHer_ = false;
  fd::Vec3 heading_;         // her walk's direction, smoothed over the last half second
  float calm_ = 10;          // seconds since she last threatened
  float waited_ = 0;         // seconds spent out of her way since I last walked freely
  bool evading_ = false;
  float evadeIn_ = 0;        // till the next choice of a safe spot
  bool evadeHide_ = false;   // the safe spot is a hiding place
  fd::Vec3 evadeSpot_;
  fd::Handle<fd::SceneObject> badHide_;  // she saw me at it; not again for a while
  fd::Handle<fd::SceneObject> doorToOpen_;
  struct Board {
    fd::Vec3 lo, hi;         // its extent on the floor
  };
  std::vector<Board> creaks_;
  float badHideFor_ = 0;
  // The look: the camera's angles and the mouse gain the view answers with.
  fd::SceneObject* camera_ = nullptr;
  float sensitivity_ = 0;
};

}  // namespace bot
