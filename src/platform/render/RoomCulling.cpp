/*
 * Turns the scene's floor plan into rooms and doorways, then floods from the rooms around the eye
 * through doorways that are open and in view. Read fills the plan and Resolve then ties its door
 * ids to objects, so they run in that order, with the doors still closed. Update leaves its marks
 * in seen_ and culling_, and MaySee answers from them until the next Update. RoomsOf needs the
 * plan alone.
 */
#include "platform/render/RoomCulling.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace fd {
namespace {

// How far past its floor's edge a room holds the eye: half a wall and a little, so an eye on
// the line between two rooms stands in both.
constexpr float kWallReach = 0.1f;

// Strict: a floor that ends on the wall line is not in the room beyond it; the wall, which
// straddles the line, is in both.
bool Overlap(const Bounds& a, const Bounds& b) {
  // With strict tests a flat box lying exactly on a room's face touches nothing: a plane at y 0 is
  // not in a room whose min y is 0.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y && a.min.z < b.max.z &&
         b.min.z < a.max.z;
}

// The edges count as inside, unlike in Overlap.
bool Inside(Vec3 p, const Bounds& b) {
  return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

Vec3 ReadVec3(const nlohmann::json& v, const std::string& path) {
  // The array and size tests come first so that the element reads are within range.
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    detail::Fail(path, "expected [x, y, z]");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

Bounds ReadBox(const nlohmann::json& o, const std::string& path) {
  auto mn = o.find("min"), mx = o.find("max");
  if (mn == o.end() || mx == o.end()) detail::Fail(path, "needs \"min\" and \"max\"");
  Bounds b{ReadVec3(*mn, path + "/min"), ReadVec3(*mx, path + "/max")};
  // Equal values pass, so an opening may be flat along an axis.
  if (b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z) detail::Fail(path, "min is above max");
  return b;
}

}  // namespace

// Rooms are read in full before the doorways, which look them up by name. The marks of an earlier
// Update are not reset here, so Update has to run again before MaySee is asked.
void RoomCulling::Read(const nlohmann::json& block, const std::string& path) {
  rooms_.clear();
  portals_.clear();
  auto rooms = block.find("rooms");
  if (rooms == block.end()) return;
  if (!rooms->is_array()) detail::Fail(path + "/rooms", "expected a list of rooms");
  for (std::size_t i = 0; i < rooms->size(); ++i) {
    const auto& r = (*rooms)[i];
    const std::string at = path + "/rooms/" + std::to_string(i);
    if (!r.is_object() || !r.contains("name") || !r["name"].is_string()) detail::Fail(at, "a room needs a name");
    Room room{r["name"].get<std::string>(), ReadBox(r, at), {}};
    room.eyeBox = room.box;
    // A room from x 0 to 4 holds the eye from -0.1 to 4.1, and its neighbour from 4 to 8 holds it
    // from 3.9, so an eye at 4.05 starts the flood in both.
    room.eyeBox.min -= Vec3{kWallReach, kWallReach, kWallReach};
    room.eyeBox.max += Vec3{kWallReach, kWallReach, kWallReach};
    rooms_.push_back(std::move(room));
  }
  // RoomsOf gives each room one bit of a 64-bit number, and a shift by 64 would be undefined.
  if (rooms_.size() > 64) detail::Fail(path + "/rooms", "a plan holds at most 64 rooms");
  // If two rooms share a name, the first in the plan is taken.
  auto index = [&](const nlohmann::json& v, const std::string& at) {
    if (v.is_string())
      for (std::size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].name == v.get<std::string>()) return static_cast<int>(i);
    detail::Fail(at, "names no room of the plan");
  };
  auto portals = block.find("portals");
  if (portals == block.end()) return;
  if (!portals->is_array()) detail::Fail(path + "/portals", "expected a list of doorways");
  for (std::size_t i = 0; i < portals->size(); ++i) {
    const auto& p = (*portals)[i];
    const std::string at = path + "/portals/" + std::to_string(i);
    if (!p.is_object() || !p.contains("rooms") || !p["rooms"].is_array() || p["rooms"].size() != 2)
      detail::Fail(at, "a doorway joins two rooms: \"rooms\": [a, b]");
    Portal portal;
    portal.a = index(p["rooms"][0], at + "/rooms/0");
    portal.b = index(p["rooms"][1], at + "/rooms/1");
    portal.opening = ReadBox(p, at);
    if (p.contains("door")) {
      if (!p["door"].is_string()) detail::Fail(at + "/door", "expected an object id");
      portal.doorId = p["door"].get<std::string>();
    }
    portals_.push_back(std::move(portal));
  }
}

// An id that matches no object leaves the handle empty, and Open treats that doorway as open. One
// object may serve as the door of several doorways.
void RoomCulling::Resolve(Scene& scene) {
  for (Portal& p : portals_) p.door = {};
  scene.ForEachObject([&](SceneObject& object) {
    SceneObject* o = &object;
    for (Portal& p : portals_)
      if (!p.doorId.empty() && o->fileId() == p.doorId) {
        p.door = Handle<SceneObject>(o);
        p.closedPose = o->localToWorld();
      }
  });
}

bool RoomCulling::Open(const Portal& p) const {
  if (p.doorId.empty()) return true;
  // A doorway whose door is gone or switched off stays open.
  const SceneObject* o = p.door.Get();
  if (!o || !o->activeInHierarchy()) return true;
  const Mat4& now = o->localToWorld();
  // World matrices are compared, so a moved parent opens the door too. The tolerance absorbs
  // rounding; a shift of 0.001 already counts as open.
  for (int i = 0; i < 16; ++i)
    if (std::fabs(now.m[i] - p.closedPose.m[i]) > 1e-4f) return true;
  return false;
}

bool RoomCulling::Update(Vec3 eye, const Frustum& view) {
  seen_.assign(rooms_.size(), 0);
  std::vector<int> todo;
  for (std::size_t i = 0; i < rooms_.size(); ++i)
    if (Inside(eye, rooms_[i].eyeBox)) {
      seen_[i] = 1;
      todo.push_back(static_cast<int>(i));
    }
  culling_ = !todo.empty();
  // Every doorway on the way must be in view: a ray that reaches a room passes through each.
  while (!todo.empty()) {
    int r = todo.back();
    todo.pop_back();
    for (const Portal& p : portals_) {
      // -1 means this doorway doesn't touch the current room.
      int other = p.a == r ? p.b : (p.b == r ? p.a : -1);
      if (other < 0 || seen_[static_cast<std::size_t>(other)]) continue;
      if (!view.Intersects(p.opening) || !Open(p)) continue;
      // Marked when queued, so each room is queued at most once and plans with loops still finish.
      // A doorway that failed marks nothing, so another one may still reach the room.
      seen_[static_cast<std::size_t>(other)] = 1;
      todo.push_back(other);
    }
  }
  return culling_;
}

bool RoomCulling::MaySee(const Bounds& box) const {
  if (!culling_) return true;
  bool touches = false;
  for (std::size_t i = 0; i < rooms_.size(); ++i) {
    if (!Overlap(box, rooms_[i].box)) continue;
    if (seen_[i]) return true;
    touches = true;
  }
  // True here means the box lies in no room at all; false means it touches rooms and none of them
  // is seen.
  return !touches;
}

// A box in rooms 0 and 2 gives binary 101, which is 5; a box in no room gives 0.
std::uint64_t RoomCulling::RoomsOf(const Bounds& box) const {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < rooms_.size(); ++i)
    if (Overlap(box, rooms_[i].box)) bits |= std::uint64_t{1} << i;
  return bits;
}

}  // namespace fd
