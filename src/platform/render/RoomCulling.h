#pragma once
// Culling by the scene's floor plan: rooms as boxes and the doorways between them. From the
// room the camera stands in, a room is seen when a chain of doorways leads to it, each one
// inside the view and open (its door, if it has one, is away from where it stood at load). A
// renderer that touches no room is left to the frustum; one that touches a room is drawn
// when one of its rooms is seen. Walls are what hides a room, so the plan must have no other
// openings than its doorways.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshRenderer.h"

namespace fd {

class Scene;
class SceneObject;

class RoomCulling {
 public:
  /// Reads "rooms" and "portals" from a scene's render block; throws SceneDataError with the path.
  void Read(const nlohmann::json& renderBlock, const std::string& path);
  /// Finds the doors by id and keeps their closed poses (the scene's objects stand as loaded).
  void Resolve(Scene& scene);
  bool empty() const { return rooms_.empty(); }

  /// Works out the rooms seen from eye; false (nothing culled) when eye is in no room.
  bool Update(Vec3 eye, const Frustum& view);
  /// Whether a box may be seen, by the last Update.
  bool MaySee(const Bounds& box) const;
  /// The rooms a box touches, one bit each by their order in the plan (at most 64 rooms).
  std::uint64_t RoomsOf(const Bounds& box) const;
  /// The rooms seen at the last Update (by their order in the plan).
  const std::vector<char>& seen() const { return seen_; }
  std::size_t roomCount() const { return rooms_.size(); }

 private:
  struct Room {
    std::string name;
    Bounds box;     // the floor plan's box: what touches it belongs to the room
    Bounds eyeBox;  // grown past the walls: where the eye stands in the room
  };
  struct Portal {
    int a = 0, b = 0;
    Bounds opening;
    std::string doorId;
    Handle<SceneObject> door;
    Mat4 closedPose;
  };
  bool Open(const Portal& p) const;

  std::vector<Room> rooms_;
  std::vector<Portal> portals_;
  std::vector<char> seen_;
  bool culling_ = false;
};

}  // namespace fd
