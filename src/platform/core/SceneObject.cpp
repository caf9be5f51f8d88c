/*
 * Implements a scene node: its cached world transform, its place in the tree and the activation of
 * its components. Setters store local values and mark the subtree dirty; world getters rebuild the
 * cached pose on demand, parents first. SetActive, SetParent and AddComponent lead to Prepare,
 * which runs Awake and OnEnable, while DeactivateTree runs OnDisable. Hooks can call back into the
 * object, so flags change before the hook they guard and conditions are tested again afterwards.
 * Nothing is awoken until the scene is live.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

namespace fd {

SceneObject::SceneObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  if (!on) {
    // Hooks run while the flag is still true, so OnDisable still sees the object as active. Under
    // an inactive parent there is nothing to switch off and only the flag changes.
    if (parentActive && !destroyRequested_) DeactivateTree();
    activeSelf_ = false;
  } else {
    // The flag must be set first, because Prepare refuses components of an object that is inactive
    // in the hierarchy.
    activeSelf_ = true;
    if (parentActive && !destroyRequested_) ActivateTree(true);
  }
}

void SceneObject::DeactivateTree() {
  // Children first lose their hooks, then this object's components, as engines usually do.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->activeSelf_) children_[i]->DeactivateTree();
  // Indexed, since a hook may add components and reallocate the vector.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->enabledCalled_ && !c->destroyRequested_) {
      // Cleared before the call, so a nested deactivation from the hook can't run OnDisable twice.
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
}

void SceneObject::ActivateTree(bool) {
  if (!scene_->live()) return;
  for (std::size_t i = 0; i < components_.size(); ++i) Prepare(components_[i].get());
  for (std::size_t i = 0; i < children_.size(); ++i) {
    SceneObject* child = children_[i];
    // A hook may have switched this object off again meanwhile.
    if (!activeInHierarchy()) return;
    if (child->activeSelf_) child->ActivateTree(true);
  }
}

// Brings one component up to date and can be called repeatedly: awoken_ limits Awake to one run,
// and enabledCalled_ pairs each OnEnable with a later OnDisable.
void SceneObject::Prepare(Component* c) {
  if (c->destroyRequested_ || !scene_->live() || !activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have disabled or destroyed the component or switched the object off, so everything
  // is tested again.
  if (c->enabled_ && !c->enabledCalled_ && !c->destroyRequested_ && activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
    scene_->OnComponentEnabled(*c);
  }
}

void SceneObject::SetLayer(int layer) {
  // Layers run from 0 to 31; other values are ignored without bumping the version.
  if (layer < 0 || layer >= 32 || layer == layer_) return;
  layer_ = layer;
  ++layerVersion_;
}

// ---- transform ---------------------------------------------------------------------

void SceneObject::MarkTransformDirty() {
  ++transformVersion_;
  worldDirty_ = true;
  // Descends even into children already dirty, because their versions must rise on every change.
  for (SceneObject* c : children_) c->MarkTransformDirty();
}

void SceneObject::UpdateWorld() const {
  // A clean object has clean ancestors, since marking reaches the whole subtree; stopping here is
  // therefore correct.
  if (!worldDirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
    worldScale_ = Scale(parent_->worldScale_, localScale_);
    // A child at local x 3 under an unrotated parent at x 1 with scale 2 lands at 1 + 2 * 3 = 7.
    world_ = parent_->world_ * Mat4::TRS(localPosition_, localRotation_, localScale_);
    worldPosition_ = {world_.m[12], world_.m[13], world_.m[14]};
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
    world_ = Mat4::TRS(localPosition_, localRotation_, localScale_);
  }
  worldDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
  if (!p.IsFinite()) return;
  localPosition_ = p;
  MarkTransformDirty();
}

void SceneObject::SetLocalRotation(Quat r) {
  if (!r.IsFinite()) return;
  localRotation_ = r.Normalized();
  MarkTransformDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
  if (!s.IsFinite()) return;
  localScale_ = s;
  MarkTransformDirty();
}

Vec3 SceneObject::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quat SceneObject::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

const Mat4& SceneObject::localToWorld() const {
  UpdateWorld();
  return world_;
}

void SceneObject::SetPosition(Vec3 p) {
  if (!p.IsFinite()) return;
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quat r) {
  if (!r.IsFinite()) return;
  // Under a parent turned 90 degrees about Y, a world turn of 120 about Y is stored as 30.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * r : r);
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat r) {
  SetPosition(p);
  SetRotation(r);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 p) const { return worldToLocal().TransformPoint(p); }

void SceneObject::LookAt(Vec3 worldPoint, Vec3 worldUp) {
  Vec3 d = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

// Multiplying on the right turns about the object's own axes.
void SceneObject::Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDeg)); }

// ---- hierarchy ---------------------------------------------------------------------

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
  if (newParent && &newParent->scene() != scene_) return;
  // Activity and world pose must be read before unlinking, as both depend on the old parent.
  bool wasActive = activeInHierarchy();
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  scene_->Unlink(this);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
  } else {
    scene_->roots_.push_back(this);
  }
  if (worldPositionStays) {
    Quat pr = newParent ? newParent->rotation() : Quat::Identity();
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
    localPosition_ = newParent ? newParent->InverseTransformPoint(wp) : wp;
    localRotation_ = (pr.Inverse() * wr).Normalized();
    // World scale 6 under parent scale 2 gives local 3; a parent scale near zero keeps the world
    // value instead of dividing.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  MarkTransformDirty();
  bool nowActive = activeInHierarchy();
  if (wasActive && !nowActive) {
    // Hooks ran on the old branch's state; mirror what SetActive does.
    bool self = activeSelf_;
    activeSelf_ = true;
    // Works although the new branch is already inactive, because it looks at enabledCalled_ and
    // the children's own flags, not the hierarchy.
    DeactivateTree();
    activeSelf_ = self;
  } else if (!wasActive && nowActive) {
    ActivateTree(true);
  }
}

SceneObject* SceneObject::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

int SceneObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// "Arm/Hand" first matches "Arm", then drops four characters and matches "Hand". The first live
// child of a name is taken without trying later namesakes; an empty path returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (SceneObject* c : cur->children_)
      if (c->name == part && !c->destroyRequested_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

// An object doesn't count as its own child, which is why SetParent tests for itself separately.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// ---- components --------------------------------------------------------------------

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Owner and type are set before Prepare, so Awake and OnEnable can already use them.
  c->object_ = this;
  if (!c->type_) c->type_ = Types().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  ++componentsAdded_;
  if (scene_->live() && !destroyRequested_) Prepare(c);
  return c;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (!c->IsBeingDestroyed() && c->typeName() == typeName) return c.get();
  return nullptr;
}

namespace detail {
std::string TypeNameOf(std::type_index type) {
  if (const TypeInfo* t = Types().Find(type)) return t->name;
  // Unregistered types fall back to the compiler's own name, which may be mangled.
  return type.name();
}
}  // namespace detail

}  // namespace fd
