/*
 * Moves an upright capsule through the world with Bullet shape queries and writes the resulting
 * position to its scene object. Move turns away unusable input and hands over to
 * PhysicsWorld::MoveCapsule, which first pushes the capsule out of overlaps, then tries the move
 * flat, and tries again lifted by stepOffset if it was grounded and got blocked sideways. The
 * callbacks filter what a query may meet and keep the nearest hit or the summed push. The grounded
 * state left by one move decides whether the next may step. Position, flags and hits are stored
 * before listeners run.
 */
#include "platform/physics/CharacterCapsule.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

// ---- component -------------------------------------------------------------------------

ColliderShape CharacterCapsule::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // The capsule must lie along Y, since MoveCapsule treats the shape as a btCapsuleShape and
  // sweeps it without rotation.
  s.direction = 1;
  return s;
}

ColliderProblem CharacterCapsule::Check() const {
  // NaN is not <= 0 either, so the comparison alone would let it pass.
  auto bad = [](float v) { return !std::isfinite(v) || v <= 0; };
  if (bad(radius)) return {"radius", "the capsule's radius must be larger than 0"};
  if (bad(height)) return {"height", "the capsule's height must be larger than 0"};
  if (!std::isfinite(skinWidth) || skinWidth < 0) return {"skinWidth", "the skin width cannot be negative"};
  if (!std::isfinite(stepOffset) || stepOffset < 0) return {"stepOffset", "the step offset cannot be negative"};
  if (!std::isfinite(slopeLimit) || slopeLimit < 0 || slopeLimit > 90)
    return {"slopeLimit", "the slope limit is 0 to 90 degrees"};
  return {};
}

void CharacterCapsule::OnEnable() {
  // No stepping up until a down pass has found ground again; MoveCapsule requires grounded_ for
  // it.
  grounded_ = false;
  Collider::OnEnable();
}

CollisionFlags CharacterCapsule::Move(Vec3 displacement) {
  // A NaN let through here would end up in the object's position.
  if (!displacement.IsFinite()) {
    log::WarnOnce("physics:capsule:move", "physics: capsule move by a non-finite displacement ignored");
    return CollisionFlags::None;
  }
  PhysicsWorld* world = physicsWorld();
  if (!world || !isActiveAndEnabled()) return CollisionFlags::None;
  return world->MoveCapsule(*this, displacement);
}

void CharacterCapsule::AddHitListener(Component& owner, std::function<void(const CapsuleHit&)> fn) {
  // The handle turns empty once the owner is gone, which is how dead entries are recognised.
  // Adding the same owner twice gives two calls per hit.
  listeners_.push_back({Handle<Component>(&owner), std::move(fn)});
}

void CharacterCapsule::RemoveHitListeners(const Component& owner) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const Listener& l) { return !l.owner || l.owner.Get() == &owner; }),
                   listeners_.end());
}

// ---- the move --------------------------------------------------------------------------

namespace {

// Keeps the nearest hit of one sweep. dir is normalized on construction, so from and to must
// differ; the sweep lambda returns early for moves too short for that.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btCollisionObject* s, std::uint32_t m, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(s), mask(m), dir((to - from).normalized()) {}
  const btCollisionObject* self;
  std::uint32_t mask;
  btVector3 dir;
  int part = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || o->getUserIndex() == kTrigger) return false;
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Bullet passes the normal either in world space or in the hit object's axes; the latter must
    // be turned before it can be compared with dir.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Touching something while moving away from it does not stop the move.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_hitCollisionObject = r.m_hitCollisionObject;
    m_hitNormalWorld = n;
    m_hitPointWorld = r.m_hitPointLocal;
    // Tells ColliderAt later which part of the object was hit; -1 when Bullet names none.
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// The broadphase candidates of a sweep, by the box around both ends. Bullet's own sweep walks
// the tree as a fat ray, which visits far more nodes for the short moves a capsule makes; the
// narrow phase below is the same call Bullet makes per candidate.
struct SweepCandidates : btBroadphaseAabbCallback {
  SweepCandidates(const btConvexShape* s, const btTransform& a, const btTransform& b, SweepCallback& c)
      : shape(s), from(a), to(b), cb(c) {}
  const btConvexShape* shape;
  // References only: both transforms and the callback must outlive the broadphase query.
  const btTransform &from, &to;
  SweepCallback& cb;

  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than fraction 0, so the narrow phase is skipped for the candidates
    // that remain.
    if (cb.m_closestHitFraction == btScalar(0)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (cb.needsCollision(o->getBroadphaseHandle()))
      btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
    return true;
  }
};

// Measures how the probe overlaps other objects. Contact points add up in push, each with its
// normal times its depth: two points 0.03 deep in a floor give 0.06 upwards. MoveCapsule therefore
// limits the push and tests again.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(const btCollisionObject* p, const btCollisionObject* s, std::uint32_t m)
      : probe(p), self(s), mask(m) {}
  const btCollisionObject* probe;
  const btCollisionObject* self;
  std::uint32_t mask;
  btVector3 push{0, 0, 0};
  float deepest = 0;
  struct Touch {
    const btCollisionObject* object;
    int part;
    btVector3 point, normal;
  };
  std::vector<Touch> touched;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The probe starts where the capsule's own body stands, which would otherwise count as a deep
    // overlap.
    if (o == self || o == probe) return false;
    // Dynamic bodies are pushed by the solver, not the other way round.
    if (o->getUserIndex() == kTrigger || o->getUserIndex() == kDynamic) return false;
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    float d = cp.getDistance();
    if (d >= 0) return 0;
    bool probeIs0 = w0->getCollisionObject() == probe;
    // Bullet's normal points from B towards A. The probe may be either one, so the sign is flipped
    // when it is B, and n points towards the capsule.
    btVector3 n = probeIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * -d;
    deepest = std::max(deepest, -d);
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    touched.push_back({other, probeIs0 ? index1 : index0, probeIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA(), n});
    return 0;
  }
};

struct SweepHit {
  bool hit = false;
  float fraction = 1;
  Vec3 normal, point;
  const btCollisionObject* object = nullptr;
  int part = -1;
};

}  // namespace

CollisionFlags PhysicsWorld::MoveCapsule(CharacterCapsule& cap, Vec3 disp) {
  Impl& m = *impl_;
  m.Sync();
  SceneObject& o = cap.gameObject();
  auto it = m.entries.find(&o);
  if (it == m.entries.end()) return CollisionFlags::None;
  BulletObj* self = nullptr;
  // An object can have several bodies here; the capsule's own is the one whose first collider is
  // this component.
  for (auto& b : it->second->objs)
    if (b->colliders[0] == &cap) self = b.get();
  if (!self) return CollisionFlags::None;
  auto* shape = static_cast<btConvexShape*>(self->shape.get());
  const std::uint32_t mask = m.matrix[static_cast<std::size_t>(o.layer())];
  const float skin = cap.skinWidth;
  // A surface is walkable when its normal's y reaches this cosine. At 45 degrees that is 0.707: a
  // 30 degree slope (0.866) passes, a 60 degree one (0.5) does not.
  const float cosLimit = std::cos(cap.slopeLimit * kDeg2Rad);
  const Quat rot = o.rotation();
  // The object's rotation only turns the offset to the capsule's centre. The queries use an
  // identity rotation, so the capsule stays upright on a tilted object.
  const Vec3 offset = rot * self->offset;
  const Vec3 start = o.position() + offset;

  std::vector<CapsuleHit> hits;
  const float moveLength = disp.Length();
  const Vec3 moveDir = moveLength > 0 ? disp / moveLength : Vec3::Zero();
  // Keeps the first contact per collider; later ones with the same collider are dropped, along
  // with their point and normal.
  auto record = [&](std::vector<CapsuleHit>& into, const btCollisionObject* obj, int part, Vec3 point, Vec3 normal) {
    Collider* c = ObjOf(obj)->ColliderAt(part);
    for (const CapsuleHit& h : into)
      if (h.collider == c) return;
    into.push_back({c, &c->gameObject(), point, normal, moveDir, moveLength});
  };
  auto sweep = [&](Vec3 from, Vec3 to) {
    SweepHit r;
    if ((to - from).SqrLength() < 1e-12f) return r;
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    SweepCallback cb(self->object.get(), mask, a.getOrigin(), b.getOrigin());
    btVector3 lo, hi, lo2, hi2;
    shape->getAabb(a, lo, hi);
    shape->getAabb(b, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    SweepCandidates candidates(shape, a, b, cb);
    m.broadphase.aabbTest(lo, hi, candidates);
    if (cb.hasHit()) {
      r.hit = true;
      r.fraction = cb.m_closestHitFraction;
      r.normal = FromBt(cb.m_hitNormalWorld).Normalized();
      r.point = FromBt(cb.m_hitPointWorld);
      r.object = cb.m_hitCollisionObject;
      r.part = cb.part;
    }
    return r;
  };

  // The rounded bottom meets a step's edge at a slant; what counts is the face under the
  // contact, found with a short ray just past the edge, away from the capsule's axis.
  // Only an edge no higher than a step above where the feet were counts, or repeated moves
  // would ratchet the capsule up any wall.
  const auto* capsuleShape = static_cast<const btCapsuleShape*>(self->shape.get());
  // With radius 0.4, height 2 and skin 0.02 at scale 1, a centre at 1.02 gives 1.02 - 1.0 - 0.02 =
  // 0, so a stepOffset of 0.3 admits contacts up to y = 0.3.
  const float ground = start.y - (capsuleShape->getHalfHeight() + capsuleShape->getRadius()) - skin;
  auto WalkableUnder = [&](Vec3 contact, Vec3 centre) {
    if (contact.y - ground > cap.stepOffset) return false;
    Vec3 out{contact.x - centre.x, 0, contact.z - centre.z};
    float len = out.Length();
    // A contact straight below the axis gives no outward direction for the ray.
    if (len < 1e-5f) return false;
    Vec3 from = contact + out * (0.02f / len) + Vec3{0, 0.05f, 0};
    Vec3 to = from - Vec3{0, 0.1f, 0};
    btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
    cb.m_collisionFilterGroup = static_cast<int>(1u << o.layer());
    cb.m_collisionFilterMask = static_cast<int>(mask);
    m.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    return cb.hasHit() && cb.m_collisionObject != self->object.get() && cb.m_collisionObject->getUserIndex() != kTrigger &&
           cb.m_hitNormalWorld.normalized().y() >= cosLimit;
  };

  // Pushed out of whatever moved into the capsule (a closing door) before it moves itself.
  Vec3 pos = start;
  {
    btCollisionObject probe;
    probe.setCollisionShape(shape);
    // One push can cause another overlap, so up to four rounds run, each moving the capsule at
    // most 0.25. They end early once the deepest overlap is under 0.0001.
    for (int iter = 0; iter < 4; ++iter) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
      PenetrationCallback cb(&probe, self->object.get(), mask);
      m.world.contactTest(&probe, cb);
      for (const auto& t : cb.touched) record(hits, t.object, t.part, FromBt(t.point), FromBt(t.normal));
      if (cb.deepest < 1e-4f) break;
      Vec3 push = FromBt(cb.push);
      float len = push.Length();
      if (len > 0.25f) push = push * (0.25f / len);
      pos += push;
    }
  }

  const Vec3 horizontal{disp.x, 0, disp.z};
  const float vertical = disp.y;

  // Up, across, then down: the classic three passes, so that low steps are climbed.
  struct Pass {
    Vec3 pos;
    bool grounded = false;
    bool steepLanding = false;
    bool downPass = false;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<CapsuleHit> hits;
  };
  // One complete attempt starting at pos. It changes neither the object nor the component, so two
  // attempts can be compared before one is applied.
  auto run = [&](float stepUp) {
    Pass p;
    p.pos = pos;
    float up = stepUp + std::max(0.0f, vertical);
    float stepUsed = 0;
    if (up > 0) {
      SweepHit r = sweep(p.pos, p.pos + Vec3{0, up, 0});
      float moved = up;
      if (r.hit) {
        // Stops a skin short of the obstacle, and never moves backwards when already closer. A
        // lift of 0.3 hit at fraction 0.5 rises 0.15 - 0.02 = 0.13, and stepUsed makes the down
        // pass take back 0.13, not 0.3.
        moved = std::max(0.0f, r.fraction * up - skin);
        p.flags = p.flags | CollisionFlags::Above;
        record(p.hits, r.object, r.part, r.point, r.normal);
      }
      p.pos.y += moved;
      stepUsed = std::min(stepUp, moved);
    }
    Vec3 rest = horizontal;
    // Each hit turns the rest of the move along the wall. After four hits whatever is left is
    // dropped.
    for (int iter = 0; iter < 4; ++iter) {
      float len = rest.Length();
      if (len < 1e-6f) break;
      Vec3 dir = rest / len;
      SweepHit r = sweep(p.pos, p.pos + rest);
      if (!r.hit) {
        p.pos += rest;
        break;
      }
      float moved = std::max(0.0f, r.fraction * len - skin);
      p.pos += dir * moved;
      record(p.hits, r.object, r.part, r.point, r.normal);
      // Everything met sideways is a wall: a step's edge would otherwise pass for a slope.
      // Slopes and steps are climbed by the up and down passes instead.
      p.flags = p.flags | CollisionFlags::Sides;
      Vec3 n{r.normal.x, 0, r.normal.z};
      // A nearly vertical normal gives no wall direction to slide along.
      if (n.SqrLength() < 1e-8f) break;
      n = n.Normalized();
      rest = dir * (len - moved);
      // Removes the part going into the wall. With 0.5 left along +X and a normal of (-0.707, 0,
      // 0.707), the dot product is -0.354 and the rest becomes (0.25, 0, 0.25).
      rest -= n * Dot(rest, n);
      // In a corner the slide can turn against the requested direction; stopping keeps the capsule
      // from being sent back.
      if (Dot(rest, horizontal) <= 0) break;
    }
    // Gives back the height gained for the step, plus any requested fall. A flat attempt with no
    // downward motion has neither and skips this pass.
    float down = stepUsed + std::max(0.0f, -vertical);
    if (down > 0) {
      p.downPass = true;
      // Probe a little further, so that ground within the skin still counts as touched.
      float probe = down + 2 * skin;
      // With skin 0.02 and down 0.1 the probe is 0.14 long. Ground 0.05 below lowers the capsule
      // by 0.03, ground 0.01 below raises it by 0.01, and ground 0.13 below lowers it by the full
      // 0.1 yet still counts as touched.
      SweepHit r = sweep(p.pos, p.pos - Vec3{0, probe, 0});
      if (r.hit) {
        // Back to exactly the skin's gap, also when the gap had become smaller.
        p.pos.y -= std::clamp(r.fraction * probe - skin, -skin, down);
        record(p.hits, r.object, r.part, r.point, r.normal);
        if (r.normal.y >= cosLimit || WalkableUnder(r.point, p.pos)) {
          p.grounded = true;
          p.flags = p.flags | CollisionFlags::Below;
        } else {
          // Rules out a stepped attempt that ends on a slope too steep to stand on.
          p.steepLanding = true;
          p.flags = p.flags | CollisionFlags::Sides;
        }
      } else {
        p.pos.y -= down;
      }
    }
    return p;
  };

  // Flat first; only a move that ran into something sideways tries again stepping up.
  Pass result = run(0.0f);
  // grounded_ still holds the earlier state here; it is updated only after an attempt has been
  // chosen.
  bool stepping = cap.grounded_ && cap.stepOffset > 0 && horizontal.SqrLength() > 1e-12f && vertical <= 0 &&
                  Has(result.flags, CollisionFlags::Sides);
  if (stepping) {
    Pass stepped = run(cap.stepOffset);
    auto across = [&](const Pass& x) { return Vec3{x.pos.x - pos.x, 0, x.pos.z - pos.z}.SqrLength(); };
    // Stepping wins only if it gets measurably further across, rises no more than a step and does
    // not land on a steep face. Otherwise the flat attempt stands.
    bool better = !stepped.steepLanding && stepped.pos.y - pos.y <= cap.stepOffset + 1e-4f &&
                  across(stepped) > across(result) + 1e-8f;
    // What either attempt touched was touched during this move.
    Pass& kept = better ? stepped : result;
    const Pass& other = better ? result : stepped;
    for (const CapsuleHit& h : other.hits)
      if (std::none_of(kept.hits.begin(), kept.hits.end(), [&](const CapsuleHit& x) { return x.collider == h.collider; }))
        kept.hits.push_back(h);
    if (better) result = std::move(stepped);
  }
  for (const CapsuleHit& h : result.hits)
    if (std::none_of(hits.begin(), hits.end(), [&](const CapsuleHit& x) { return x.collider == h.collider; }))
      hits.push_back(h);

  // result.pos is the capsule's centre, so the offset is taken off again to get the object's
  // position.
  o.SetPosition(result.pos - offset);
  cap.flags_ = result.flags;
  // Without a down pass nothing looked for ground, so the former state stays.
  if (result.downPass) cap.grounded_ = result.grounded;
  cap.hits_ = std::move(hits);

  // Listeners may move the capsule again or drop listeners: work on copies.
  if (!cap.hits_.empty() && !cap.listeners_.empty() && !m.teardown) {
    std::vector<CapsuleHit> report = cap.hits_;
    auto listeners = cap.listeners_;
    for (auto& l : listeners) {
      for (const CapsuleHit& h : report) {
        Component* owner = l.owner.Get();
        // Tested before each call, because an earlier callback may have destroyed the owner.
        if (!owner || owner->IsBeingDestroyed()) break;
        l.fn(h);
      }
    }
    cap.listeners_.erase(std::remove_if(cap.listeners_.begin(), cap.listeners_.end(),
                                        [](const CharacterCapsule::Listener& l) { return !l.owner; }),
                         cap.listeners_.end());
  }
  return cap.flags_;
}

}  // namespace fd
