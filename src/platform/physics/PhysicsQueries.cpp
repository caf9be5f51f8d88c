// Ray and line casts.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

// Rays longer than this are cut; nothing in a scene lies farther away.
constexpr float kMaxRayLength = 1.0e5f;

// Keeps the nearest hit over several single-object tests. The inherited m_closestHitFraction
// starts at 1, the ray's end, and shrinks with each nearer hit.
struct RayCallback : btCollisionWorld::RayResultCallback {
  std::uint32_t mask = 0;
  bool triggers = true;
  btVector3 normal{0, 0, 0};
  int part = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The filter group is the single layer bit given to AddToWorld, which also stores the BodyKind
    // that is read back below as the user index.
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || o->getUserIndex() != kTrigger;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The returned fraction tells Bullet how far along the ray it still has to look.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // For a compound Bullet passes the child index here, which ColliderAt maps to a collider. For
    // a triangle mesh it is a triangle number, which ColliderAt ignores because such an object has
    // one collider.
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// Gathers the objects whose bounds the ray crosses, with where it enters them, so that they
// can be tested nearest first and the search can stop at the first hit that is nearer than
// the next bounds. Bullet itself tests every object along the whole ray.
struct BoundsAlongRay : btBroadphaseRayCallback {
  struct Candidate {
    // Fraction of the ray, 0 at its start and 1 at its end, in the same unit as the hit fractions.
    float enter;
    btCollisionObject* object;
  };
  btVector3 from, delta;
  const RayCallback* filter = nullptr;
  std::vector<Candidate> found;

  // Clips the ray against the bounds one axis at a time; t0 is the latest entry so far and t1 the
  // earliest exit. With bounds 2 to 4 on x, a start of 0 and a delta of 10, x gives 0.2 to 0.4.
  // Returning true lets the broadphase carry on in each case.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!filter->needsCollision(o->getBroadphaseHandle())) return true;
    float t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
      float lo = proxy->m_aabbMin[a], hi = proxy->m_aabbMax[a], d = delta[a], f = from[a];
      // A ray parallel to this axis cannot be divided by d; it misses unless it starts between the
      // two planes.
      if (std::fabs(d) < 1e-12f) {
        if (f < lo || f > hi) return true;
        continue;
      }
      float ta = (lo - f) / d, tb = (hi - f) / d;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return true;
    }
    // A ray that starts inside the bounds keeps t0 at 0 and is therefore tested among the first.
    found.push_back({t0, o});
    return true;
  }
};

}  // namespace

// The two points must differ, since the direction is normalized below; the public callers check
// that. A null hit asks only whether something was hit.
bool PhysicsWorld::Impl::Raycast(Vec3 from, Vec3 to, std::uint32_t mask, bool hitTriggers, RaycastHit* hit) {
  // Brings in colliders and transforms changed since the last step, so the cast sees the scene as
  // it is now.
  Sync();
  RayCallback cb;
  cb.mask = mask;
  cb.triggers = hitTriggers;
  // Meshes are hit from their front side only, as closed shapes are.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  BoundsAlongRay along;
  along.from = ToBt(from);
  along.delta = ToBt(to - from);
  along.filter = &cb;
  btVector3 dir = along.delta.normalized();
  // The broadphase tree multiplies by these reciprocals, so a zero component gets a huge value in
  // place of a division by zero.
  along.m_rayDirectionInverse = {dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(), dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                                 dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z()};
  along.m_signs[0] = along.m_rayDirectionInverse[0] < 0;
  along.m_signs[1] = along.m_rayDirectionInverse[1] < 0;
  along.m_signs[2] = along.m_rayDirectionInverse[2] < 0;
  // With a unit direction this is the ray's length: a delta of (3, 4, 0) gives 0.6 * 3 + 0.8 * 4 =
  // 5.
  along.m_lambda_max = dir.dot(along.delta);
  world.getBroadphase()->rayTest(along.from, ToBt(to), along);
  std::sort(along.found.begin(), along.found.end(), [](const auto& a, const auto& b) { return a.enter < b.enter; });
  const btTransform fromT(btQuaternion::getIdentity(), along.from), toT(btQuaternion::getIdentity(), ToBt(to));
  for (const auto& c : along.found) {
    // The list is sorted by entry, so after a hit at 0.3 a candidate entered at 0.5, and those
    // behind it, cannot hold anything nearer.
    if (c.enter > cb.m_closestHitFraction) break;
    btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(), c.object->getWorldTransform(), cb);
  }
  if (!cb.hasHit()) return false;
  if (hit) {
    Collider* c = ObjOf(cb.m_collisionObject)->ColliderAt(cb.part);
    float frac = cb.m_closestHitFraction;
    hit->point = Lerp(from, to, frac);
    hit->normal = FromBt(cb.normal).Normalized();
    hit->distance = Distance(from, to) * frac;
    hit->collider = c;
    hit->gameObject = &c->gameObject();
    hit->rigidbody = c->attachedRigidbody();
  }
  return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers) {
  if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) {
    log::WarnOnce("physics:raycast", "physics: raycast with non-finite input ignored");
    return false;
  }
  float len = direction.Length();
  // An infinite maxDistance passes this test and is cut to kMaxRayLength below.
  if (len < 1e-5f || !(maxDistance > 0)) return false;
  float dist = std::min(maxDistance, kMaxRayLength);
  // The direction need not have unit length: (0, 0, 2) with a distance of 10 is scaled by 5 and
  // ends 10 away.
  Vec3 to = origin + direction * (dist / len);
  bool t = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
  return impl_->Raycast(origin, to, layerMask, t, &hit);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                           QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool PhysicsWorld::Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
  if (!start.IsFinite() || !end.IsFinite()) {
    log::WarnOnce("physics:linecast", "physics: line cast with non-finite input ignored");
    return false;
  }
  // The limit is on the squared length, so points closer than 1e-6 count as one and never reach
  // the normalization.
  if ((end - start).SqrLength() < 1e-12f) return false;
  bool t = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
  return impl_->Raycast(start, end, layerMask, t, &hit);
}

bool PhysicsWorld::Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Linecast(start, end, layerMask, hit, triggers);
}

}  // namespace fd
