// Ray and line casts.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

// Rays longer than this are cut; nothing in a scene lies farther away.
constexpr float kMaxRayLength = 1.0e5f;

struct RayCallback : btCollisionWorld::RayResultCallback {
  std::uint32_t mask = 0;
  bool triggers = true;
  btVector3 normal{0, 0, 0};
  int part = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || o->getUserIndex() != kTrigger;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Impl::Raycast(Vec3 from, Vec3 to, std::uint32_t mask, bool hitTriggers, RaycastHit* hit) {
  Sync();
  RayCallback cb;
  cb.mask = mask;
  cb.triggers = hitTriggers;
  // Meshes are hit from their front side only, as closed shapes are.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  world.rayTest(ToBt(from), ToBt(to), cb);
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
  if (len < 1e-5f || !(maxDistance > 0)) return false;
  float dist = std::min(maxDistance, kMaxRayLength);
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
  if ((end - start).SqrLength() < 1e-12f) return false;
  bool t = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
  return impl_->Raycast(start, end, layerMask, t, &hit);
}

bool PhysicsWorld::Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Linecast(start, end, layerMask, hit, triggers);
}

}  // namespace fd
