// Trigger and collision reports, found in Bullet's contact manifolds after each step.
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace fd {

namespace {

enum class Report { Enter, Stay, Exit };

// The colliders are held through handles because handlers run after collection and may destroy
// either one; the key lets delivery look the pair up again.
struct TriggerEvent {
  Report kind;
  Handle<Collider> trigger, other;
  std::uint64_t key;
};

// Each side gets its own payload: forA names b as the other party, and forB carries the opposite
// normal and relative velocity.
struct CollisionEvent {
  Handle<Collider> a, b;
  Collision forA, forB;
  std::uint64_t key;
};

// Reports go to every live component of the receiving object, disabled ones included.
void DeliverTrigger(Report kind, Collider& receiver, Collider& other) {
  receiver.gameObject().ForEachComponent([&](Component& c) {
    switch (kind) {
      case Report::Enter: c.OnTriggerEnter(other); break;
      case Report::Stay: c.OnTriggerStay(other); break;
      case Report::Exit: c.OnTriggerExit(other); break;
    }
  });
}

// Objects that are not rigid bodies, such as trigger volumes, fail the upcast and count as
// standing still.
Vec3 VelocityOf(const btCollisionObject* o) {
  const btRigidBody* b = btRigidBody::upcast(o);
  return b ? FromBt(b->getLinearVelocity()) : Vec3::Zero();
}

}  // namespace

// Works in two phases. The manifolds are first compared with the pairs map, which survives from
// step to step, and events are queued; handlers run only afterwards, so whatever they add or
// remove cannot upset the loops over manifolds and pairs. A pair bearing the current stamp was
// seen in this step.
void PhysicsWorld::Impl::CollectContacts() {
  ++stamp;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<CollisionEvent> collisionEvents;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // Bullet keeps a manifold while two bounds overlap, so one without points means near but not
    // touching. Its pair stays unstamped and ends below.
    if (np == 0) continue;
    BulletObj* a = ObjOf(m->getBody0());
    BulletObj* b = ObjOf(m->getBody1());
    const bool ta = a->kind == kTrigger, tb = b->kind == kTrigger;
    if (ta && tb) continue;
    if (ta || tb) {
      // A volume counts as entered only when the shapes really overlap.
      int best = -1;
      for (int j = 0; j < np && best < 0; ++j)
        if (m->getContactPoint(j).getDistance() <= 0) best = j;
      if (best < 0) continue;
      const btManifoldPoint& p = m->getContactPoint(best);
      // Rebuild gives a trigger object exactly one collider, while the other side may be a
      // compound and needs the contact's child index from its own side of the manifold.
      Collider* trig = ta ? a->colliders[0] : b->colliders[0];
      Collider* other = ta ? b->ColliderAt(p.m_index1) : a->ColliderAt(p.m_index0);
      std::uint64_t key = PairKey(trig->id_, other->id_);
      auto [it, fresh] = pairs.try_emplace(key);
      PhysicsPair& pair = it->second;
      if (fresh) {
        pair.a.Reset(trig);
        pair.b.Reset(other);
        pair.ida = trig->id_;
        pair.idb = other->id_;
        pair.trigger = true;
        triggerEvents.push_back({Report::Enter, pair.a, pair.b, key});
      } else if (pair.stamp == stamp) {
        // Another manifold already reported this pair in this step; going on would queue a second
        // Stay.
        continue;
      }
      pair.stamp = stamp;
      // A new pair falls through to here as well, so its first step queues Enter and then Stay.
      triggerEvents.push_back({Report::Stay, pair.a, pair.b, key});
    } else {
      // Picks the deepest point, the one with the smallest distance: for 0.01, -0.03, -0.02 best
      // moves from 0 to 1 and stays there. Unlike the trigger branch, a positive distance is
      // accepted.
      int best = 0;
      for (int j = 1; j < np; ++j)
        if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
      const btManifoldPoint& p = m->getContactPoint(best);
      Collider* ca = a->ColliderAt(p.m_index0);
      Collider* cb = b->ColliderAt(p.m_index1);
      std::uint64_t key = PairKey(ca->id_, cb->id_);
      auto [it, fresh] = pairs.try_emplace(key);
      PhysicsPair& pair = it->second;
      if (fresh) {
        pair.a.Reset(ca);
        pair.b.Reset(cb);
        pair.ida = ca->id_;
        pair.idb = cb->id_;
        Vec3 normalOnB = FromBt(p.m_normalWorldOnB);  // points from b towards a
        Vec3 va = VelocityOf(m->getBody0()), vb = VelocityOf(m->getBody1());
        CollisionEvent ev;
        ev.a.Reset(ca);
        ev.b.Reset(cb);
        ev.key = key;
        ev.forA = {cb, &cb->gameObject(), FromBt(p.getPositionWorldOnA()), normalOnB, va - vb};
        ev.forB = {ca, &ca->gameObject(), FromBt(p.getPositionWorldOnB()), -normalOnB, vb - va};
        collisionEvents.push_back(ev);
      }
      pair.stamp = stamp;
    }
  }
  // Pairs not stamped in this step have ended. Only trigger pairs report that; a collision pair is
  // just forgotten, so the next touch is new and reports Enter again.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.stamp != stamp) {
      if (it->second.trigger) triggerEvents.push_back({Report::Exit, it->second.a, it->second.b, it->first});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  if (teardown) return;

  // Handlers may disable or destroy colliders; a pair that ended meanwhile reports no more.
  auto current = [&](std::uint64_t key) {
    auto it = pairs.find(key);
    return it != pairs.end() && it->second.stamp == stamp;
  };
  for (const TriggerEvent& ev : triggerEvents) {
    // Exit events skip the lookup because their pairs were erased above.
    if (ev.kind != Report::Exit && !current(ev.key)) continue;
    Collider* t = ev.trigger.Get();
    Collider* o = ev.other.Get();
    if (!t || !o) continue;
    DeliverTrigger(ev.kind, *t, *o);
    // The first delivery ran component code. If that removed a collider, EndPairsOf has already
    // erased the pair and sent its Exit, so the second half must not follow.
    if (ev.kind != Report::Exit && !current(ev.key)) continue;
    if (!ev.trigger.Get() || !ev.other.Get()) continue;
    DeliverTrigger(ev.kind, *o, *t);
  }
  for (const CollisionEvent& ev : collisionEvents) {
    if (!current(ev.key) || !ev.a.Get() || !ev.b.Get()) continue;
    ev.a->gameObject().ForEachComponent([&](Component& c) { c.OnCollisionEnter(ev.forA); });
    if (!current(ev.key) || !ev.a.Get() || !ev.b.Get()) continue;
    ev.b->gameObject().ForEachComponent([&](Component& c) { c.OnCollisionEnter(ev.forB); });
  }
}

// RemoveCollider calls this while the collider is still registered. Pairs are erased before any
// handler runs, so a nested removal does not find them again and events still queued in
// CollectContacts fail their check.
void PhysicsWorld::Impl::EndPairsOf(Collider& c) {
  std::vector<TriggerEvent> exits;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.ida == c.id_ || it->second.idb == c.id_) {
      if (it->second.trigger) exits.push_back({Report::Exit, it->second.a, it->second.b, it->first});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  if (teardown) return;
  for (const TriggerEvent& ev : exits) {
    Collider* t = ev.trigger.Get();
    Collider* o = ev.other.Get();
    if (!t || !o) continue;
    DeliverTrigger(Report::Exit, *t, *o);
    if (ev.trigger.Get() && ev.other.Get()) DeliverTrigger(Report::Exit, *o, *t);
  }
}

}  // namespace fd
