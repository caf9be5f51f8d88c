// Scene data for physics: the "physics" settings block, and the load-time check of every
// collider and rigid body (a degenerate shape stops the load with the loader's message).
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

// The JSON path the loader gave an object: /objects/i/children/j/...
std::string ObjectPath(const Scene& scene, const SceneObject& o) {
  // Built from the object up to its root, each level put in front. The second child of the first
  // root gives "/children/1", then "/objects/0/children/1".
  std::string path;
  for (const SceneObject* x = &o; x; x = x->parent()) {
    const auto& siblings = x->parent() ? x->parent()->children() : scene.roots();
    auto i = std::find(siblings.begin(), siblings.end(), x) - siblings.begin();
    path = (x->parent() ? "/children/" : "/objects/") + std::to_string(i) + path;
  }
  return path;
}

std::string ComponentPath(const Scene& scene, const Component& c) {
  const SceneObject& o = c.gameObject();
  const auto& list = o.components();
  // Compares addresses, so two components of the same type on one object get different indices.
  auto i = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }) - list.begin();
  return ObjectPath(scene, o) + "/components/" + std::to_string(i);
}

// Takes an index or a layer name and returns a valid index or throws with the given path. A number
// written as 3.0 is not an integer in the JSON library and falls through to the last error.
int ReadLayerRef(const nlohmann::json& v, const std::string& path) {
  if (v.is_number_integer()) {
    int l = v.get<int>();
    if (l < 0 || l >= Layers::kCount) throw SceneDataError(path, "a layer index is 0 to 31");
    return l;
  }
  if (v.is_string()) {
    int l = Layers::NameToLayer(v.get<std::string>());
    if (l < 0) throw SceneDataError(path, "no layer is named '" + v.get<std::string>() + "'");
    return l;
  }
  throw SceneDataError(path, "expected a layer name or index");
}

// One zero axis is enough to flatten a shape.
bool ZeroScale(Vec3 s) { return s.x == 0 || s.y == 0 || s.z == 0; }

}  // namespace

// Reads the settings block first, then checks the objects in the scene. The first problem throws
// with its JSON path, and settings read before it have already been applied. A key that is absent
// leaves its current value alone.
void PhysicsWorld::Configure(const nlohmann::json& settings, const std::string& jsonPath) {
  if (settings.contains("physics")) {
    const nlohmann::json& p = settings["physics"];
    const std::string base = jsonPath + "/physics";
    if (!p.is_object()) throw SceneDataError(base, "expected an object");
    static const std::set<std::string> kKeys = {"gravity", "queriesHitTriggers", "ignoreLayerCollisions"};
    // Unknown keys are refused, so a misspelled setting stops the load instead of being silently
    // ignored.
    for (auto it = p.begin(); it != p.end(); ++it)
      if (!kKeys.count(it.key())) throw SceneDataError(base + "/" + it.key(), "unknown physics setting");
    if (p.contains("gravity")) {
      const auto& g = p["gravity"];
      if (!g.is_array() || g.size() != 3) throw SceneDataError(base + "/gravity", "expected [x, y, z]");
      Vec3 v;
      float* out[3] = {&v.x, &v.y, &v.z};
      for (std::size_t i = 0; i < 3; ++i) {
        if (!g[i].is_number()) throw SceneDataError(base + "/gravity/" + std::to_string(i), "expected a number");
        // Read as a double so that the range is tested before narrowing; 1e300 would not fit in a
        // float. The limit applies to each axis, so -1000 is still accepted.
        double d = g[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1000) throw SceneDataError(base + "/gravity/" + std::to_string(i), "out of range");
        *out[i] = static_cast<float>(d);
      }
      SetGravity(v);
    }
    if (p.contains("queriesHitTriggers")) {
      if (!p["queriesHitTriggers"].is_boolean()) throw SceneDataError(base + "/queriesHitTriggers", "expected true or false");
      queriesHitTriggers = p["queriesHitTriggers"].get<bool>();
    }
    if (p.contains("ignoreLayerCollisions")) {
      const auto& list = p["ignoreLayerCollisions"];
      const std::string lp = base + "/ignoreLayerCollisions";
      if (!list.is_array()) throw SceneDataError(lp, "expected a list of [layer, layer] pairs");
      for (std::size_t i = 0; i < list.size(); ++i) {
        std::string ip = lp + "/" + std::to_string(i);
        if (!list[i].is_array() || list[i].size() != 2) throw SceneDataError(ip, "expected [layer, layer]");
        // Either side may be a name or an index. A bad second layer in the third pair is reported
        // at ".../ignoreLayerCollisions/2/1".
        IgnoreLayerCollision(ReadLayerRef(list[i][0], ip + "/0"), ReadLayerRef(list[i][1], ip + "/1"), true);
      }
    }
  }

  // Every collider and body must make a usable shape.
  scene_.ForEachObject([&](SceneObject& o) {
    // Remembered for the scale test after the loop: a scale of 0 is refused only on objects that
    // carry a collider, and faults in their components are reported first.
    bool hasCollider = false;
    for (const auto& c : o.components()) {
      if (auto* col = dynamic_cast<Collider*>(c.get())) {
        hasCollider = true;
        ColliderProblem p = col->Check();
        if (!p.problem.empty())
          throw SceneDataError(ComponentPath(scene_, *col) + (p.field.empty() ? "" : "/" + p.field), p.problem);
      } else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
        // Written as a negated comparison so that NaN, which is not larger than 0, is refused too.
        if (!(rb->mass > 0)) throw SceneDataError(ComponentPath(scene_, *rb) + "/mass", "a body's mass must be larger than 0");
        if (rb->drag < 0) throw SceneDataError(ComponentPath(scene_, *rb) + "/drag", "drag cannot be negative");
        if (rb->angularDrag < 0)
          throw SceneDataError(ComponentPath(scene_, *rb) + "/angularDrag", "drag cannot be negative");
      }
    }
    if (hasCollider && ZeroScale(o.lossyScale()))
      throw SceneDataError(ObjectPath(scene_, o) + "/scale", "an object with a collider cannot have a scale of 0");
  });
}

}  // namespace fd
