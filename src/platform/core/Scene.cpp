/*
 * Carries a scene's objects through creation, copying, awakening, the per-frame phases and
 * destruction. The objects_ vector owns each object, while the root, child and tick lists hold
 * plain pointers, so shared lists drop a pointer before its memory goes. An enabled component
 * waits in pendingStart_, gets Start, then joins tickList_ if it wants updates. Destroy only flags
 * and queues; FlushDestroys later runs the hooks, marks things dead and frees them. Systems are
 * called in the order they were added.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Clock.h"
#include "platform/core/LoadTimes.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace fd {

Scene::Scene(Engine* engine, int buildIndex, std::string name)
    : engine_(engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  // Makes live() false at once but leaves live_ as it was, so the test below can still tell
  // whether the scene was ever awoken.
  tearingDown_ = true;
  for (SceneSystem* s : systemOrder_) s->OnSceneTeardown();
  // Hooks first, while every object and system still exists.
  if (live_) {
    ForEachObject([](SceneObject& o) {
      for (auto& c : o.components_)
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
    });
    // A second full pass, so that every enabled component has had OnDisable before the first
    // OnDestroy runs. Components that never awoke get no OnDestroy.
    ForEachObject([](SceneObject& o) {
      for (auto& c : o.components_)
        if (c->awoken_) c->OnDestroy();
    });
  }
  // Runs for scenes that never went live too: scheduled work is stopped and everything is marked
  // dead before any memory is released.
  ForEachObject([this](SceneObject& o) {
    for (auto& c : o.components_) {
      scheduler_.StopAllOf(*c, true, true);
      c->destroyRequested_ = true;
      c->MarkDead();
    }
    o.destroyRequested_ = true;
    o.MarkDead();
  });
  // Plain pointer lists are emptied before their owner objects_, and systems go last, so
  // System<T>() still finds them while components are being destructed.
  tickList_.clear();
  roots_.clear();
  objects_.clear();
  systemOrder_.clear();
  systems_.clear();
}

void Scene::Register(SceneObject* o) {
  // The index is the slot the object is about to take in objects_. FlushDestroys uses it to remove
  // an object without searching.
  o->poolIndex_ = objects_.size();
  objects_.emplace_back(o);
}

// A parent that belongs to another scene is ignored and the object becomes a root here. The scene
// owns the result; callers only borrow the pointer.
SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  auto* o = new SceneObject(*this, std::move(name));
  Register(o);
  if (parent && &parent->scene() == this) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  } else {
    roots_.push_back(o);
  }
  return o;
}

namespace {

struct CopyPlan {
  const SceneObject* original;
  SceneObject* copy;
};

}  // namespace

// Works in two passes: build creates the objects and blank components and records each original
// with its copy in ctx.map, then the registered fields are copied. With the map complete by then,
// a field of the first child can refer to the last one and still be matched to its copy.
SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  CopyContext ctx;
  std::vector<CopyPlan> plan;
  std::vector<std::pair<const Component*, Component*>> comps;
  // Build the tree inactive so nothing awakens before every field is copied.
  auto build = [&](const SceneObject& src, SceneObject* dstParent, auto&& self) -> SceneObject* {
    SceneObject* o = CreateObject(src.name, dstParent);
    o->tag = src.tag;
    o->layer_ = src.layer_;
    o->localPosition_ = src.localPosition_;
    o->localRotation_ = src.localRotation_;
    o->localScale_ = src.localScale_;
    o->activeSelf_ = src.activeSelf_;
    ctx.map[&src] = o;
    plan.push_back({&src, o});
    for (const auto& c : src.components_) {
      // Components and children already due for destruction are left out of the copy.
      if (c->IsBeingDestroyed()) continue;
      if (!c->type_ || !c->type_->create) {
        log::WarnOnce("copy:" + std::string(c->typeName()), "cannot copy an unregistered component type");
        continue;
      }
      std::unique_ptr<Component> nc = c->type_->create();
      nc->type_ = c->type_;
      nc->enabled_ = c->enabled_;
      nc->object_ = o;
      ctx.map[c.get()] = nc.get();
      comps.emplace_back(c.get(), nc.get());
      o->components_.push_back(std::move(nc));
      ++SceneObject::componentsAdded_;
    }
    for (SceneObject* child : src.children_)
      if (!child->destroyRequested_) self(*child, o, self);
    return o;
  };
  // The old value is restored, not simply true, so a copy made before AwakeAll leaves the scene
  // not live.
  bool wasLive = live_;
  live_ = false;
  SceneObject* root = build(original, parent, build);
  for (auto& [src, dst] : comps)
    for (const FieldInfo& f : src->type_->fields) f.copy(dst->type_->self(dst), src->type_->constSelf(src), ctx);
  live_ = wasLive;
  // The root may be active itself yet sit under an inactive parent; the copy is then not awoken
  // here.
  if (live() && root->activeInHierarchy()) root->ActivateTree(true);
  return root;
}

// A delayed request flags nothing yet, so lookups still find the object until the timer fires. The
// timer holds a handle, not a pointer, because the object may be gone by then. A zero or negative
// delay queues at once.
void Scene::Destroy(SceneObject* object, float delay) {
  if (!object || !object->IsAlive() || &object->scene() != this) return;
  if (delay > 0.0f) {
    Handle<SceneObject> h(object);
    scheduler_.Call(nullptr, delay, {}, [this, h] {
      if (h) Destroy(h.Get());
    });
    return;
  }
  if (object->destroyRequested_) return;
  // Mark the whole branch so lookups and hooks skip it from now on.
  auto mark = [](SceneObject* o, auto&& self) -> void {
    o->destroyRequested_ = true;
    for (auto& c : o->components_) c->destroyRequested_ = true;
    for (SceneObject* ch : o->children_) self(ch, self);
  };
  // The branch is flagged but only its top is queued. A later Destroy on a flagged child returns
  // early, so it is not queued a second time.
  mark(object, mark);
  destroyQueue_.emplace_back(static_cast<Object*>(object));
}

void Scene::Destroy(Component* component, float delay) {
  if (!component || !component->IsAlive()) return;
  if (delay > 0.0f) {
    Handle<Component> h(component);
    scheduler_.Call(nullptr, delay, {}, [this, h] {
      if (h) Destroy(h.Get());
    });
    return;
  }
  if (component->destroyRequested_) return;
  component->destroyRequested_ = true;
  destroyQueue_.emplace_back(static_cast<Object*>(component));
}

// An object without a parent is listed in roots_, so that is the list searched for it.
void Scene::Unlink(SceneObject* o) {
  auto& list = o->parent_ ? o->parent_->children_ : roots_;
  auto it = std::find(list.begin(), list.end(), o);
  if (it != list.end()) list.erase(it);
  o->parent_ = nullptr;
}

// Runs the hooks while the component still counts as alive, then stops its scheduled work,
// including any the hooks started, and marks it dead. Memory stays until FlushDestroys frees it.
void Scene::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  if (c->enabledCalled_) {
    // Cleared before the call, so OnDisable cannot be run again through this path if the hook
    // leads back here.
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  scheduler_.StopAllOf(*c, true, true);
  c->MarkDead();
  if (c->inTickList_) tickListDirty_ = true;
}

// Goes depth first: children die before their parent's own components. Index loops are used
// because hooks may add to these vectors while they run.
void Scene::DestroyNow(SceneObject* o) {
  if (!o->IsAlive()) return;
  for (std::size_t i = 0; i < o->children_.size(); ++i) DestroyNow(o->children_[i]);
  for (std::size_t i = 0; i < o->components_.size(); ++i) DestroyComponentNow(o->components_[i].get());
  o->MarkDead();
}

void Scene::FlushDestroys() {
  if (destroyQueue_.empty()) return;
  // Hooks of dying components may ask for more destroys; keep going until none are left.
  std::vector<Object*> dead;
  // Each round takes the current queue, and requests made by its hooks land in the next one: if
  // A's OnDestroy destroys B, A dies in round 0 and B in round 1. The cap of 64 stops endless
  // chains; what remains stays queued for the next flush.
  for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
    std::vector<Handle<Object>> queue;
    queue.swap(destroyQueue_);
    for (auto& h : queue) {
      Object* obj = h.Get();
      if (!obj) continue;
      if (auto* o = dynamic_cast<SceneObject*>(obj)) {
        DestroyNow(o);
      } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponentNow(c);
      }
      dead.push_back(obj);
    }
  }
  // Must come before the freeing below, since the test reads each component through its plain
  // pointer.
  if (tickListDirty_) {
    tickList_.erase(std::remove_if(tickList_.begin(), tickList_.end(),
                                   [](Component* c) { return !c->IsAlive() || !c->wantsUpdate_; }),
                    tickList_.end());
    tickListDirty_ = false;
  }
  // Free memory last: objects leave their parent, components their object.
  for (Object* obj : dead) {
    if (auto* o = dynamic_cast<SceneObject*>(obj)) {
      Unlink(o);
      std::vector<SceneObject*> branch;
      auto gather = [&](SceneObject* x, auto&& self) -> void {
        branch.push_back(x);
        for (SceneObject* ch : x->children_) self(ch, self);
      };
      gather(o, gather);
      // Highest pool index first so swap-and-pop keeps the others' indices right.
      std::sort(branch.begin(), branch.end(),
                [](SceneObject* a, SceneObject* b) { return a->poolIndex_ > b->poolIndex_; });
      for (SceneObject* x : branch) {
        // With five objects and slot 1 to remove, the object in slot 4 moves to slot 1, has its
        // index set to 1, and the last slot is popped, which frees the removed object.
        std::size_t i = x->poolIndex_;
        std::swap(objects_[i], objects_.back());
        objects_[i]->poolIndex_ = i;
        objects_.pop_back();
      }
    }
  }
  // Components destroyed on their own: remove them from their object's list.
  for (auto& o : objects_) {
    auto& list = o->components_;
    if (std::any_of(list.begin(), list.end(), [](const auto& c) { return !c->IsAlive(); }))
      list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->IsAlive(); }), list.end());
  }
}

// Searches depth first and returns the first match in root order, or null. An inactive object
// hides its whole branch, because the walk does not go below it.
SceneObject* Scene::Find(std::string_view name) const {
  SceneObject* found = nullptr;
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    if (found || !o->activeSelf_ || o->destroyRequested_) return;
    if (o->name == name) {
      found = o;
      return;
    }
    for (SceneObject* c : o->children_) self(c, self);
  };
  for (SceneObject* r : roots_) visit(r, visit);
  return found;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    if (found || !o->activeSelf_ || o->destroyRequested_) return;
    if (o->tag == tag) {
      found = o;
      return;
    }
    for (SceneObject* c : o->children_) self(c, self);
  };
  for (SceneObject* r : roots_) visit(r, visit);
  return found;
}

// Unlike FindWithTag, a match does not end the walk, so tagged children of a tagged object are
// returned too, after their parent.
std::vector<SceneObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    if (!o->activeSelf_ || o->destroyRequested_) return;
    if (o->tag == tag) out.push_back(o);
    for (SceneObject* c : o->children_) self(c, self);
  };
  for (SceneObject* r : roots_) visit(r, visit);
  return out;
}

void Scene::AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
  systemOrder_.push_back(system.get());
  systems_[type] = std::move(system);
}

// ---- lifecycle phases ----------------------------------------------------------------

void Scene::AwakeAll() {
  // Set before the system hooks, so a copy that a system instantiates in OnSceneBuilt is activated
  // at once.
  live_ = true;
  for (SceneSystem* s : systemOrder_) s->OnSceneBuilt();
  {
    LoadTimer t("objects awake");
    // Index loops: Awake may create objects, which awaken on creation.
    for (std::size_t i = 0; i < roots_.size(); ++i)
      if (roots_[i]->activeSelf_) roots_[i]->ActivateTree(true);
  }
  LoadTimer t("systems ready");
  for (SceneSystem* s : systemOrder_) s->OnSceneReady();
}

void Scene::OnComponentEnabled(Component& c) {
  if (!c.started_) pendingStart_.emplace_back(&c);
}

void Scene::RunFixedSteps(int steps, float dt) {
  // Every system finishes one step before any begins the next: two steps with systems A and B run
  // A, B, A, B.
  for (int i = 0; i < steps; ++i)
    for (SceneSystem* s : systemOrder_) s->FixedStep(dt);
}

// The list is swapped out first, so a component enabled during a Start waits for the next call.
void Scene::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Handle<Component>> list;
  list.swap(pendingStart_);
  for (auto& h : list) {
    Component* c = h.Get();
    // A component disabled before its Start is dropped here and queued again by OnComponentEnabled
    // when next enabled. The started_ test also covers one that was queued twice.
    if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
    // Checked after Start, which may have changed this state; inTickList_ keeps a component from
    // being listed twice.
    if (c->wantsUpdate_ && !c->inTickList_ && c->IsAlive()) {
      c->inTickList_ = true;
      tickList_.push_back(c);
    }
  }
}

void Scene::RunUpdates() {
  for (std::size_t i = 0, n = tickList_.size(); i < n; ++i) {
    Component* c = tickList_[i];
    // Disabled components are skipped but stay listed, so they resume without being added again.
    if (!c->wantsUpdate_ || !c->isActiveAndEnabled()) continue;
    c->Update();
    if (!c->wantsUpdate_) tickListDirty_ = true;
  }
  if (tickListDirty_) {
    // Dead components are dropped in FlushDestroys; here only those that never override Update.
    tickList_.erase(std::remove_if(tickList_.begin(), tickList_.end(),
                                   [](Component* c) {
                                     if (c->wantsUpdate_) return false;
                                     c->inTickList_ = false;
                                     return true;
                                   }),
                    tickList_.end());
    tickListDirty_ = false;
  }
}

void Scene::RunSequences() {
  scheduler_.RunDue(GameClock().timeAsDouble(), GameClock().unscaledTime());
}

void Scene::RunAnimation(float dt) {
  for (SceneSystem* s : systemOrder_) s->Animate(dt);
}

void Scene::RunLateFrame() {
  for (SceneSystem* s : systemOrder_) s->LateFrame();
}

void Scene::RunRender() {
  for (SceneSystem* s : systemOrder_) s->Render();
}

void Scene::Awaken(SceneObject& o) { o.ActivateTree(true); }

}  // namespace fd
