#pragma once
// SceneObject: an entity of a loaded scene with a transform, an own active flag, a name,
// a tag, a layer and components. Owned by its Scene; children are owned through the scene.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace fd {

class Scene;

class SceneObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";

  SceneObject(Scene& scene, std::string objectName);
  ~SceneObject() override;

  Scene& scene() const { return *scene_; }
  /// The id the scene file gave this object (empty for objects made at run time).
  const std::string& fileId() const { return fileId_; }

  // ---- Activation --------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor is active.
  bool activeInHierarchy() const;
  /// Switches the object on or off, running OnEnable / OnDisable (and first Awake) below it.
  void SetActive(bool on);

  // ---- Layer -------------------------------------------------------------------------
  int layer() const { return layer_; }
  /// Takes effect at once for physics queries and collisions.
  void SetLayer(int layer);
  /// Bumped on every layer change, so systems can refresh cached filters.
  std::uint32_t layerVersion() const { return layerVersion_; }

  // ---- Transform ---------------------------------------------------------------------
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  /// World scale, ignoring skew.
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat r);
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  void SetPositionAndRotation(Vec3 p, Quat r);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  /// Turns +Z towards a world point with world up.
  void LookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::Up());
  /// Rotates by Euler degrees in local space.
  void Rotate(Vec3 eulerDeg);
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorld().TransformPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  /// Bumped whenever this object's world pose may have changed (itself or an ancestor moved).
  std::uint64_t transformVersion() const { return transformVersion_; }

  // ---- Hierarchy ---------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  /// Re-parents; worldPositionStays keeps the world pose, otherwise the local one.
  void SetParent(SceneObject* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject* GetChild(int index) const;
  const std::vector<SceneObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  /// Finds a descendant by a path of names ("Arm/Hand"), active or not.
  SceneObject* FindChild(std::string_view path) const;
  bool IsChildOf(const SceneObject& ancestor) const;
  SceneObject* root();

  // ---- Components --------------------------------------------------------------------
  /// Adds a component; at run time it is awoken and enabled at once when the object is active.
  template <class T>
  T* AddComponent();
  /// Adds an already-built component (the loader and copies use this).
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  /// By registered type name.
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls fn on every live component, safe against components added or destroyed meanwhile.
  template <class Fn>
  void ForEachComponent(Fn&& fn) const;

  bool IsBeingDestroyed() const { return destroyRequested_; }

  /// Counts components added to any object: what depends on which components an object
  /// has can keep its answer while this stands still.
  static std::uint64_t componentsAdded() { return componentsAdded_; }

 private:
  inline static std::uint64_t componentsAdded_ = 0;
  friend class Scene;
  friend class SceneLoader;
  friend class Component;
  void MarkTransformDirty();
  void UpdateWorld() const;
  void ActivateTree(bool parentActive);
  void DeactivateTree();
  void Prepare(Component* c);

  Scene* scene_;
  std::string fileId_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  int layer_ = 0;
  std::uint32_t layerVersion_ = 0;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  mutable bool worldDirty_ = true;
  mutable Mat4 world_;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();
  std::uint64_t transformVersion_ = 1;
  std::size_t poolIndex_ = 0;  // position in the scene's object list
};

// ---- templates ---------------------------------------------------------------------

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->IsBeingDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (SceneObject* child : children_)
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](const SceneObject& o, auto&& self) -> void {
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (const auto& c : o.components_)
      if (!c->IsBeingDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (SceneObject* child : o.children_) self(*child, self);
  };
  visit(*this, visit);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class Fn>
void SceneObject::ForEachComponent(Fn&& fn) const {
  // Components leave the list only when destroys take effect at the end of the frame, so an
  // index loop stays valid while hooks add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->IsBeingDestroyed()) fn(*c);
  }
}

}  // namespace fd

// ---- Reference fields in scene data ---------------------------------------------------
#include "platform/core/Reflection.h"

namespace fd {

namespace detail {
std::string TypeNameOf(std::type_index type);
}

/// A reference is the target object's id (a string), or null. For a component handle the
/// object must carry a component of that type.
template <class T>
void Codec<Handle<T>>::Read(const Json& v, Handle<T>& out, LoadContext& ctx, const std::string& path) {
  out.Reset();
  if (v.is_null()) return;
  if (!v.is_string()) detail::Fail(path, "expected an object id, found " + detail::Describe(v));
  std::string id = v.get<std::string>();
  ctx.Defer([&out, &ctx, id, path, scope = ctx.Scope()] {
    SceneObject* o = ctx.FindById(id, scope, path);
    if constexpr (std::is_same_v<T, SceneObject>) {
      out.Reset(o);
    } else {
      T* c = o->GetComponent<T>();
      if (!c) detail::Fail(path, "object '" + id + "' has no " + detail::TypeNameOf(typeid(T)));
      out.Reset(c);
    }
  });
}

template <class T>
Json Codec<Handle<T>>::Write(const Handle<T>& v) {
  const T* t = v.Get();
  if (!t) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) {
    return t->fileId();
  } else {
    return t->gameObject().fileId();
  }
}

}  // namespace fd
