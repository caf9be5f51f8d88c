/*
 * Mirrors the scene in a Bullet world: each scene object with registered components has an entry,
 * whose Bullet objects are thrown away and made again when its colliders change. Registration only
 * marks the entry dirty; Sync, run at the start of a step and before ray casts, rebuilds dirty
 * entries and carries over moves, layers and settings changed by code. FixedStep then advances
 * Bullet, copies the poses of dynamic bodies back to the scene and last lets contact reports reach
 * the handlers. Version counters kept in the entry tell changes made by code from those the step
 * wrote itself.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

// Bullet's damping is a fraction lost per second; drag here is the usual 1 / (1 + drag) form.
float DampingOf(float drag) { return drag > 0 && std::isfinite(drag) ? 1.0f - 1.0f / (1.0f + drag) : 0.0f; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Finite and within the bounds scene data may hold.
bool InBounds(const btTransform& t) {
  const btVector3& p = t.getOrigin();
  constexpr float kBound = static_cast<float>(kWorldBound);
  return Finite(t) && std::fabs(p.x()) < kBound && std::fabs(p.y()) < kBound && std::fabs(p.z()) < kBound;
}

// Rebuild uses this to make the solids of an object with such a collider kinematic from the start.
bool IsCapsule(const Collider* c) { return dynamic_cast<const CharacterCapsule*>(c) != nullptr; }

}  // namespace

// ---- Impl ----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
  // At the start each layer collides with all the others and with itself.
  matrix.fill(~0u);
  world.setGravity(ToBt(gravity));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Sleeping and static bodies keep their bounds; only what moves pays for an update.
  world.setForceUpdateAllAabbs(false);
}

// Objects must leave the Bullet world before they are freed, and the mesh cache goes last because
// scaled mesh shapes point into it. Teardown still writes velocities to the Rigidbody, so that
// must be alive here.
PhysicsWorld::Impl::~Impl() {
  for (auto& [obj, e] : entries) Teardown(*e);
  entries.clear();
  meshes.clear();
}

PhysicsEntry& PhysicsWorld::Impl::EntryFor(SceneObject& o) {
  auto& slot = entries[&o];
  if (!slot) {
    slot = std::make_unique<PhysicsEntry>();
    slot->object = &o;
    // Remembering the position in list lets DropEntryIfEmpty remove the entry without a search.
    slot->listIndex = list.size();
    list.push_back(slot.get());
  }
  return *slot;
}

// Frees the entry once neither a collider nor a Rigidbody needs it; the caller's reference may
// then be dangling.
void PhysicsWorld::Impl::DropEntryIfEmpty(PhysicsEntry& e) {
  if (!e.colliders.empty() || e.rigidbody) return;
  Teardown(e);
  // Sync would otherwise rebuild through a pointer to a freed entry.
  dirty.erase(std::remove(dirty.begin(), dirty.end(), &e), dirty.end());
  std::size_t i = e.listIndex;
  // The last entry fills the gap: dropping A from A, B, C moves C to index 0, and its listIndex
  // must follow. The order of list is not kept.
  list[i] = list.back();
  list[i]->listIndex = i;
  list.pop_back();
  entries.erase(e.object);
}

void PhysicsWorld::Impl::MarkDirty(PhysicsEntry& e) {
  // The flag keeps an entry from being queued twice; Rebuild clears it.
  if (e.dirty) return;
  e.dirty = true;
  dirty.push_back(&e);
}

void PhysicsWorld::Impl::AddToWorld(BulletObj& b, int layer) {
  // One bit per layer, so layer 3 gives group 8. The mask is that layer's row of the matrix.
  int group = static_cast<int>(1u << layer);
  int mask = static_cast<int>(matrix[static_cast<std::size_t>(layer)]);
  // The broadphase may ask LayerPairFilter about new pairs as soon as the object is added, and the
  // filter reads the user index, so both fields are set first. The BulletObj must keep its address
  // while it is in the world.
  b.object->setUserPointer(&b);
  b.object->setUserIndex(b.kind);
  if (btRigidBody* body = b.body()) {
    world.addRigidBody(body, group, mask);
  } else {
    world.addCollisionObject(b.object.get(), group, mask);
  }
  // Static geometry and resting volumes never need their bounds refreshed.
  if (b.kind == kStatic || b.kind == kTrigger) b.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::RemoveFromWorld(BulletObj& b) {
  if (btRigidBody* body = b.body()) {
    world.removeRigidBody(body);
  } else {
    world.removeCollisionObject(b.object.get());
  }
}

// Frees the entry's Bullet objects but leaves the pairs map alone. Pairs are keyed by collider
// ids, so a contact that still holds after a rebuild goes on without a new Enter.
void PhysicsWorld::Impl::Teardown(PhysicsEntry& e) {
  if (e.dynamic && e.rigidbody) {
    // Keep the motion for when the body is rebuilt.
    btRigidBody* body = e.dynamic->body();
    e.rigidbody->velocity_ = FromBt(body->getLinearVelocity());
    e.rigidbody->angularVelocity_ = FromBt(body->getAngularVelocity());
  }
  for (auto& b : e.objs) {
    // wokenTriggers holds raw pointers that FixedStep follows after the step.
    if (b->kind == kTrigger)
      wokenTriggers.erase(std::remove(wokenTriggers.begin(), wokenTriggers.end(), b->object.get()), wokenTriggers.end());
    RemoveFromWorld(*b);
  }
  e.objs.clear();
  e.dynamic = nullptr;
}

btTransform PhysicsWorld::Impl::ObjectPose(const PhysicsEntry& e, const BulletObj& b) const {
  const SceneObject& o = *e.object;
  Quat r = o.rotation();
  // The offset is already scaled but still in object axes, so it is turned with the object. It
  // stays zero for dynamic bodies, whose shape carries the centres itself.
  Vec3 p = o.position() + r * b.offset;
  return btTransform(ToBt(r), ToBt(p));
}

// Makes the entry's Bullet objects afresh. With a non-kinematic Rigidbody all solids merge into
// one dynamic body; otherwise each solid gets a body of its own. Triggers are separate objects in
// both cases.
void PhysicsWorld::Impl::Rebuild(PhysicsEntry& e) {
  Teardown(e);
  e.dirty = false;
  SceneObject& o = *e.object;
  // Recording layer and versions now keeps Sync from treating the state just built as a new
  // change.
  e.layer = o.layer();
  e.seenLayerVersion = o.layerVersion();
  e.seenVersion = o.transformVersion();
  Vec3 scale = Abs(o.lossyScale());
  Rigidbody* rb = e.rigidbody;
  bool dynamic = rb && !rb->isKinematic;
  bool kinematic = (rb && rb->isKinematic) || e.moved ||
                   std::any_of(e.colliders.begin(), e.colliders.end(), IsCapsule);
  e.kinematicSolid = kinematic;
  e.builtKinematicRb = rb && rb->isKinematic;

  std::vector<Collider*> solids, triggers;
  for (Collider* c : e.colliders) (c->isTrigger ? triggers : solids).push_back(c);

  // Fills s and tells whether it can be built; a collider that fails is left out while the others
  // on the object still work.
  auto usable = [&](Collider* c, ColliderShape& s) {
    s = c->shape();
    if (!c->Check().problem.empty() || !s.center.IsFinite()) {
      log::WarnOnce("physics:shape:" + o.name, "physics: collider on '" + o.name + "' has no usable shape; ignored");
      return false;
    }
    return true;
  };

  if (dynamic && !solids.empty()) {
    auto b = std::make_unique<BulletObj>();
    b->entry = &e;
    b->kind = kDynamic;
    std::vector<std::pair<Collider*, ColliderShape>> shapes;
    for (Collider* c : solids) {
      ColliderShape s;
      if (usable(c, s)) shapes.emplace_back(c, std::move(s));
    }
    if (!shapes.empty()) {
      // A single centred shape needs no compound around it. An off-centre one does, because the
      // body's origin has to stay at the object's position.
      if (shapes.size() == 1 && shapes[0].second.center == Vec3::Zero()) {
        b->shape = MakeShape(shapes[0].second, scale, true);
        b->colliders.push_back(shapes[0].first);
      } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
        for (auto& [c, s] : shapes) {
          auto child = MakeShape(s, scale, true);
          btTransform local(btQuaternion::getIdentity(), ToBt(Scale(s.center, scale)));
          compound->addChildShape(local, child.get());
          // The compound does not own its children, so parts keeps them alive. Colliders are
          // pushed in the same order as the children, which is what lets ColliderAt turn a child
          // index into a collider.
          b->parts.push_back(std::move(child));
          b->colliders.push_back(c);
        }
        b->shape = std::move(compound);
      }
      float mass = rb->mass > 0 && std::isfinite(rb->mass) ? rb->mass : 1.0f;
      btVector3 inertia(0, 0, 0);
      b->shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
      info.m_startWorldTransform = ObjectPose(e, *b);
      info.m_friction = 0.6f;
      // Round shapes would otherwise roll for ever; boxes do not pay for the extra rows.
      const int type = b->shape->getShapeType();
      if (type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) info.m_rollingFriction = 0.02f;
      info.m_restitution = 0.0f;
      info.m_linearSleepingThreshold = 0.2f;
      info.m_angularSleepingThreshold = 0.25f;
      auto body = std::make_unique<btRigidBody>(info);
      // Without this flag Bullet would give the body the world's gravity when it is added;
      // ApplyBodySettings sets it per body to honour useGravity.
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      // Small fast bodies (a thrown item) are swept so that they cannot pass through thin walls.
      btVector3 mn, mx;
      b->shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = mx - mn;
      float minExtent = std::min({ext.x(), ext.y(), ext.z()});
      // With a smallest extent of 0.2, sweeping starts at 0.05 of motion per step, using a sphere
      // of radius 0.08.
      body->setCcdMotionThreshold(minExtent * 0.25f);
      body->setCcdSweptSphereRadius(minExtent * 0.4f);
      e.lastGood = info.m_startWorldTransform;
      b->object = std::move(body);
      e.dynamic = b.get();
      AddToWorld(*b, e.layer);
      e.objs.push_back(std::move(b));
      btRigidBody* rbBody = e.dynamic->body();
      // Restores the motion that Teardown saved, so a rebuild does not stop a moving body.
      rbBody->setLinearVelocity(ToBt(rb->velocity_));
      rbBody->setAngularVelocity(ToBt(rb->angularVelocity_));
      // Forced, because the remembered settings may match the Rigidbody although this new body has
      // received none of them.
      ApplyBodySettings(e, true);
      ApplyPending(e);
    }
  } else {
    for (Collider* c : solids) {
      ColliderShape s;
      if (!usable(c, s)) continue;
      auto b = std::make_unique<BulletObj>();
      b->entry = &e;
      // The filter pairs neither kind with its own or with the other, but kinematic solids also
      // meet triggers, and static ones do not.
      b->kind = kinematic ? kKinematic : kStatic;
      b->colliders.push_back(c);
      b->offset = Scale(s.center, scale);
      b->shape = MakeShape(s, scale, false);
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b->shape.get());
      info.m_startWorldTransform = ObjectPose(e, *b);
      info.m_friction = 0.6f;
      auto body = std::make_unique<btRigidBody>(info);
      if (kinematic) {
        // Bullet marks every massless body static; a kinematic one must not be, or it is
        // never stepped and gets no velocity to push with.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
      }
      b->object = std::move(body);
      AddToWorld(*b, e.layer);
      e.objs.push_back(std::move(b));
    }
  }

  for (Collider* c : triggers) {
    ColliderShape s;
    if (!usable(c, s)) continue;
    auto b = std::make_unique<BulletObj>();
    b->entry = &e;
    b->kind = kTrigger;
    b->colliders.push_back(c);
    b->offset = Scale(s.center, scale);
    b->shape = MakeShape(s, scale, false);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(b->shape.get());
    // Contacts are still found, so CollectContacts sees the overlap, but the solver does not push
    // anything apart.
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->setWorldTransform(ObjectPose(e, *b));
    b->object = std::move(obj);
    AddToWorld(*b, e.layer);
    e.objs.push_back(std::move(b));
  }
  e.scaleBuilt = scale;
}

// Runs when code moved the object; poses written by WriteBack do not lead here.
void PhysicsWorld::Impl::FollowObject(PhysicsEntry& e) {
  SceneObject& o = *e.object;
  e.seenVersion = o.transformVersion();
  Vec3 scale = Abs(o.lossyScale());
  // The first move of a static solid turns the entry kinematic for good, since a static body
  // cannot push dynamic ones or meet triggers.
  bool promote = !e.moved && !e.dynamic &&
                 std::any_of(e.objs.begin(), e.objs.end(), [](const auto& b) { return b->kind == kStatic; });
  if (promote) e.moved = true;
  // The scale is baked into the shapes, so a new one needs new shapes.
  if (promote || !(scale == e.scaleBuilt)) {
    Rebuild(e);
    return;
  }
  for (auto& b : e.objs) {
    btTransform t = ObjectPose(e, *b);
    if (b->kind == kDynamic) {
      btRigidBody* body = b->body();
      // Moves the body at once but leaves its velocity as it was; the new pose also becomes the
      // one to fall back to.
      body->setCenterOfMassTransform(t);
      body->activate(true);
      e.lastGood = t;
    } else if (b->kind == kKinematic) {
      btRigidBody* body = b->body();
      // A long jump is a teleport, not a push.
      if ((body->getInterpolationWorldTransform().getOrigin() - t.getOrigin()).length2() > 1.0f)
        body->setInterpolationWorldTransform(t);
      body->setWorldTransform(t);
      body->activate(true);
    } else {
      b->object->setWorldTransform(t);
      b->object->setActivationState(ACTIVE_TAG);
      // FixedStep puts these volumes back to sleep after the step.
      wokenTriggers.push_back(b->object.get());
    }
    // Forced updates of all bounds are off, and a ray cast may come before the next step, so the
    // new bounds are stored now.
    world.updateSingleAabb(b->object.get());
  }
}

// Copies the Rigidbody's public settings to the Bullet body when one has changed, or regardless
// when force is set.
void PhysicsWorld::Impl::ApplyBodySettings(PhysicsEntry& e, bool force) {
  Rigidbody* rb = e.rigidbody;
  if (!rb) return;
  // Switching isKinematic needs other Bullet objects. Rebuild updates builtKinematicRb before it
  // calls back here, so this does not recurse again.
  if (rb->isKinematic != e.builtKinematicRb) {
    if (e.colliders.empty()) {
      e.builtKinematicRb = rb->isKinematic;
    } else {
      Rebuild(e);
      return;
    }
  }
  if (!e.dynamic) return;
  if (!force && rb->mass == e.mass && rb->drag == e.drag && rb->angularDrag == e.angularDrag &&
      rb->useGravity == e.useGravity && rb->constraints == e.constraints)
    return;
  btRigidBody* body = e.dynamic->body();
  // A mass that is not positive and finite leaves the body with the mass it had.
  if (rb->mass > 0 && std::isfinite(rb->mass)) {
    btVector3 inertia(0, 0, 0);
    e.dynamic->shape->calculateLocalInertia(rb->mass, inertia);
    body->setMassProps(rb->mass, inertia);
    body->updateInertiaTensor();
  } else if (rb->mass != e.mass) {
    log::WarnOnce("physics:mass:" + e.object->name, "physics: mass of '" + e.object->name + "' must be positive; kept");
  }
  body->setDamping(DampingOf(rb->drag), DampingOf(rb->angularDrag));
  body->setGravity(rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  // Gives 0 for a frozen axis and 1 for a free one: freezing x and z yields (0, 1, 0).
  auto factor = [&](RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return btVector3(Has(rb->constraints, x) ? 0.0f : 1.0f, Has(rb->constraints, y) ? 0.0f : 1.0f,
                     Has(rb->constraints, z) ? 0.0f : 1.0f);
  };
  btVector3 lin = factor(RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                         RigidbodyConstraints::FreezePositionZ);
  btVector3 ang = factor(RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                         RigidbodyConstraints::FreezeRotationZ);
  body->setLinearFactor(lin);
  body->setAngularFactor(ang);
  // The factors act on later pushes only, so speed already present on a frozen axis is removed
  // here.
  body->setLinearVelocity(body->getLinearVelocity() * lin);
  body->setAngularVelocity(body->getAngularVelocity() * ang);
  e.mass = rb->mass;
  e.drag = rb->drag;
  e.angularDrag = rb->angularDrag;
  e.useGravity = rb->useGravity;
  e.constraints = rb->constraints;
  body->activate(true);
}

// Hands over forces, impulses and a sleep request stored in the Rigidbody, and clears them so that
// each acts once.
void PhysicsWorld::Impl::ApplyPending(PhysicsEntry& e) {
  Rigidbody* rb = e.rigidbody;
  if (!rb || !e.dynamic) return;
  btRigidBody* body = e.dynamic->body();
  bool any = !(rb->pendingImpulse_ == Vec3::Zero()) || !(rb->pendingForce_ == Vec3::Zero()) ||
             !(rb->pendingTorque_ == Vec3::Zero()) || !(rb->pendingAngularImpulse_ == Vec3::Zero());
  if (any) {
    body->applyCentralImpulse(ToBt(rb->pendingImpulse_));
    body->applyCentralForce(ToBt(rb->pendingForce_));
    body->applyTorque(ToBt(rb->pendingTorque_));
    body->applyTorqueImpulse(ToBt(rb->pendingAngularImpulse_));
    rb->pendingImpulse_ = rb->pendingForce_ = rb->pendingTorque_ = rb->pendingAngularImpulse_ = Vec3::Zero();
    body->activate(true);
  }
  // Handled after the pushes, so a sleep request wins over them: the speed they gave is set to
  // zero.
  if (rb->sleepRequested_) {
    rb->sleepRequested_ = false;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
  }
}

// Rebuilds come first, because the loop after them compares each entry with the state recorded
// when it was built.
void PhysicsWorld::Impl::Sync() {
  if (!dirty.empty()) {
    std::vector<PhysicsEntry*> todo;
    // Swapping empties the queue before any rebuild, so the loop runs over a list that MarkDirty
    // cannot change.
    todo.swap(dirty);
    for (PhysicsEntry* e : todo)
      if (e->dirty) Rebuild(*e);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    PhysicsEntry& e = *list[i];
    const SceneObject& o = *e.object;
    if (o.layerVersion() != e.seenLayerVersion) {
      e.seenLayerVersion = o.layerVersion();
      if (o.layer() != e.layer) {
        e.layer = o.layer();
        for (auto& b : e.objs) {
          // Bullet takes group and mask only when an object is added, so a layer change means
          // removing it and adding it again.
          RemoveFromWorld(*b);
          AddToWorld(*b, e.layer);
        }
      }
    }
    if (o.transformVersion() != e.seenVersion) FollowObject(e);
    if (e.rigidbody) ApplyBodySettings(e, false);
  }
}

// Copies the poses of awake dynamic bodies to their scene objects. Sleeping ones have not moved
// and are skipped.
void PhysicsWorld::Impl::WriteBack() {
  for (PhysicsEntry* e : list) {
    if (!e->dynamic) continue;
    btRigidBody* body = e->dynamic->body();
    // Bullet switches off a body whose bounds blew up; that one is put back too.
    const bool blownUp = body->getActivationState() == DISABLE_SIMULATION;
    if (!body->isActive() && !blownUp) continue;
    btTransform t = body->getWorldTransform();
    if (blownUp || !InBounds(t) || !Finite(body->getLinearVelocity()) || !Finite(body->getAngularVelocity())) {
      log::WarnOnce("physics:nonfinite:" + e->object->name,
                    "physics: body '" + e->object->name + "' went non-finite; put back at its last good pose");
      // Bullet's plain setActivationState does not leave DISABLE_SIMULATION, so the state has to
      // be forced.
      body->forceActivationState(ACTIVE_TAG);
      body->setCenterOfMassTransform(e->lastGood);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->clearForces();
      world.updateSingleAabb(body);
      t = e->lastGood;
    } else {
      e->lastGood = t;
    }
    e->object->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    // Without this the next Sync would take the step's own move for one made by code and call
    // FollowObject.
    e->seenVersion = e->object->transformVersion();
    // Trigger volumes on the body ride along.
    for (auto& b : e->objs) {
      if (b->kind != kTrigger) continue;
      // ObjectPose reads the scene object, so this must follow SetPositionAndRotation.
      b->object->setWorldTransform(ObjectPose(*e, *b));
      world.updateSingleAabb(b->object.get());
    }
  }
}

void PhysicsWorld::Impl::RefreshLayerPairs(int layer) {
  // Re-adding every object on the layer makes the broadphase ask the filter again.
  for (PhysicsEntry* e : list) {
    if (e->layer != layer) continue;
    for (auto& b : e->objs) {
      RemoveFromWorld(*b);
      AddToWorld(*b, e->layer);
    }
  }
}

// ---- PhysicsWorld ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(scene)) {}

// Clearing world_ detaches the components from this world. The Impl destructor, which runs after
// this body, still writes to each Rigidbody that has a dynamic body.
PhysicsWorld::~PhysicsWorld() {
  impl_->teardown = true;
  for (PhysicsEntry* e : impl_->list) {
    for (Collider* c : e->colliders) c->world_ = nullptr;
    if (e->rigidbody) e->rigidbody->world_ = nullptr;
  }
}

// From here on steps and new registrations do nothing and no contact handler runs, while removals
// still work.
void PhysicsWorld::BeginTeardown() { impl_->teardown = true; }

int PhysicsWorld::stepCount() const { return impl_->steps; }

int PhysicsWorld::bulletObjectCount() const { return impl_->world.getNumCollisionObjects(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!g.IsFinite()) {
    log::WarnOnce("physics:gravity", "physics: non-finite gravity ignored");
    return;
  }
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  // Gravity is not among the settings ApplyBodySettings compares, hence the force. It also wakes
  // each body, so resting ones react to the change.
  for (PhysicsEntry* e : impl_->list)
    if (e->dynamic) impl_->ApplyBodySettings(*e, true);
}

// Keeps the matrix symmetric: ignoring layers 2 and 5 clears bit 5 in row 2 and bit 2 in row 5.
// Layers out of range are ignored.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
  auto& m = impl_->matrix;
  auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (ignore) {
    m[ua] &= ~(1u << b);
    m[ub] &= ~(1u << a);
  } else {
    m[ua] |= 1u << b;
    m[ub] |= 1u << a;
  }
  // The broadphase remembers the pairs it has accepted or refused, so the matrix alone would not
  // affect objects that already overlap.
  impl_->RefreshLayerPairs(a);
  if (b != a) impl_->RefreshLayerPairs(b);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return (impl_->matrix[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

std::uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  if (layer < 0 || layer >= Layers::kCount) return 0;
  return impl_->matrix[static_cast<std::size_t>(layer)];
}

// The order matters: changes made by code go in before the step, and poses come out before
// CollectContacts, so handlers find the scene where the step left it. What they move is picked up
// by the next Sync.
void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  if (m.teardown || !(dt > 0) || !std::isfinite(dt)) return;
  m.Sync();
  // Zero substeps makes Bullet advance by exactly dt in one go, without its own clock or
  // interpolation.
  m.world.stepSimulation(dt, 0);
  ++m.steps;
  m.WriteBack();
  for (btCollisionObject* o : m.wokenTriggers) o->setActivationState(ISLAND_SLEEPING);
  m.wokenTriggers.clear();
  m.CollectContacts();
}

// ---- registration from components -------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_ == this || impl_->teardown) return;
  c.world_ = this;
  // Each registration gets a new id, so a collider that is removed and added again is not mistaken
  // for its former self in pairs.
  c.id_ = impl_->nextColliderId++;
  PhysicsEntry& e = impl_->EntryFor(c.gameObject());
  e.colliders.push_back(&c);
  // The old objects go at once; their replacements appear at the next Sync, so several changes in
  // a row cost one rebuild.
  impl_->Teardown(e);
  impl_->MarkDirty(e);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.world_ != this) return;
  // Exit handlers run inside this call and may change entries, so the entry is looked up only
  // afterwards.
  impl_->EndPairsOf(c);
  c.world_ = nullptr;
  auto it = impl_->entries.find(&c.gameObject());
  if (it == impl_->entries.end()) return;
  PhysicsEntry& e = *it->second;
  e.colliders.erase(std::remove(e.colliders.begin(), e.colliders.end(), &c), e.colliders.end());
  // The Bullet objects hold raw pointers to the collider and must be gone before it can be
  // destroyed.
  impl_->Teardown(e);
  impl_->MarkDirty(e);
  impl_->DropEntryIfEmpty(e);
}

// Keeps the collider's id, so pairs that still touch after the rebuild continue.
void PhysicsWorld::RefreshCollider(Collider& c) {
  if (c.world_ != this) return;
  auto it = impl_->entries.find(&c.gameObject());
  if (it == impl_->entries.end()) return;
  impl_->Teardown(*it->second);
  impl_->MarkDirty(*it->second);
}

void PhysicsWorld::AddRigidbody(Rigidbody& r) {
  if (r.world_ == this || impl_->teardown) return;
  r.world_ = this;
  PhysicsEntry& e = impl_->EntryFor(r.gameObject());
  // Comes before the assignment, so that any motion saved goes to the Rigidbody that had it and
  // not to the new one.
  impl_->Teardown(e);
  e.rigidbody = &r;
  impl_->MarkDirty(e);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& r) {
  if (r.world_ != this) return;
  auto it = impl_->entries.find(&r.gameObject());
  if (it != impl_->entries.end()) {
    PhysicsEntry& e = *it->second;
    // Must run while the entry still names r, so that the body's last velocities are saved in it.
    // Colliders that remain are rebuilt without a dynamic body.
    impl_->Teardown(e);
    e.rigidbody = nullptr;
    impl_->MarkDirty(e);
    impl_->DropEntryIfEmpty(e);
  }
  r.world_ = nullptr;
}

}  // namespace fd
