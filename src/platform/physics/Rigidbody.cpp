/*
 * Passes velocity, force, torque and sleep requests to the Bullet body that PhysicsWorld keeps for
 * this object. When there is no usable dynamic body, the request stays in the component's own
 * fields, and the getters fall back to those fields. Changes go through BodyFor, which returns
 * null for an entry marked dirty, so a request made at that moment is stored too. Vectors that are
 * not finite are dropped before either path is chosen.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

// The log key includes the kind of value, so a bad force and a bad torque each get their own
// single warning.
bool CheckFinite(Vec3 v, const char* what) {
  if (v.IsFinite()) return true;
  log::WarnOnce(std::string("physics:rigidbody:") + what, std::string("physics: non-finite ") + what + " ignored");
  return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveRigidbody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = Physics::WorldOf(*this)) w->AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveRigidbody(*this);
}

// The Bullet body, with the public settings handed over first so that a change made just
// before (a released freeze) applies to what follows.
static btRigidBody* BodyFor(PhysicsWorld::Impl* impl, const SceneObject& o, bool settle) {
  if (!impl) return nullptr;
  auto it = impl->entries.find(&o);
  if (it == impl->entries.end()) return nullptr;
  PhysicsEntry& e = *it->second;
  if (e.dirty) return nullptr;
  if (settle) impl->ApplyBodySettings(e, false);
  // Checked a second time because applying the settings may itself have marked the entry dirty.
  if (e.dirty) return nullptr;
  if (e.dynamic) return e.dynamic->body();
  return nullptr;
}

Vec3 Rigidbody::velocity() const {
  if (!world_) return velocity_;
  auto it = world_->impl_->entries.find(&gameObject());
  if (it != world_->impl_->entries.end()) {
    PhysicsEntry& e = *it->second;
    if (e.dynamic) return FromBt(e.dynamic->body()->getLinearVelocity());
    // A kinematic object has no dynamic body, so the velocity comes from its first kinematic one.
    for (auto& b : e.objs)
      if (b->kind == kKinematic) return FromBt(b->body()->getLinearVelocity());
  }
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (!CheckFinite(v, "velocity")) return;
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), true)) {
    // The product is taken per axis, so an axis with factor 0 gets no velocity: (1, 2, 3) with
    // factor (1, 0, 1) gives (1, 0, 3).
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    // Bullet does not move a sleeping body, so without this the new velocity would have no effect
    // until something else woke it.
    b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (world_) {
    auto it = world_->impl_->entries.find(&gameObject());
    if (it != world_->impl_->entries.end() && it->second->dynamic)
      return FromBt(it->second->dynamic->body()->getAngularVelocity());
  }
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!CheckFinite(w, "angular velocity")) return;
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), true)) {
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!CheckFinite(force, "force")) return;
  float m = mass > 0 && std::isfinite(mass) ? mass : 1.0f;
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // Bullet divides by mass, so the modes that ignore mass multiply by it first: a VelocityChange
  // of 3 at mass 2 becomes an impulse of 6, which changes the velocity by 3.
  Vec3 f = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? force * m : force;
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), true)) {
    if (instant) {
      b->applyCentralImpulse(ToBt(f));
    } else {
      b->applyCentralForce(ToBt(f));
    }
    b->activate(true);
  } else if (instant) {
    // Stored pushes add up, so two calls made before the body exists both count, whereas a stored
    // velocity is replaced.
    pendingImpulse_ += f;
  } else {
    pendingForce_ += f;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque")) return;
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), true)) {
    if (instant) {
      b->applyTorqueImpulse(ToBt(torque));
    } else {
      b->applyTorque(ToBt(torque));
    }
    b->activate(true);
  } else if (instant) {
    pendingAngularImpulse_ += torque;
  } else {
    pendingTorque_ += torque;
  }
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), false)) {
    // Both velocities are cleared so that the body starts from rest when it wakes, not with its
    // old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  } else {
    sleepRequested_ = true;
  }
}

void Rigidbody::WakeUp() {
  // Cleared whether or not a body exists, so a Sleep still waiting for one is cancelled.
  sleepRequested_ = false;
  if (btRigidBody* b = BodyFor(world_ ? world_->impl_.get() : nullptr, gameObject(), false)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (world_) {
    auto it = world_->impl_->entries.find(&gameObject());
    if (it != world_->impl_->entries.end() && it->second->dynamic) return !it->second->dynamic->body()->isActive();
  }
  return sleepRequested_;
}

}  // namespace fd
