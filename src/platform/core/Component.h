#pragma once
// Component: behaviour or data on a SceneObject. Hooks are virtual; each comment says what
// is guaranteed to exist when the hook runs.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Sequence.h"

namespace fd {

class SceneObject;
class Scene;
class Collider;
struct TypeInfo;

/// What a collision report carries about the other side.
struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  SceneObject* gameObject = nullptr; ///< the other collider's object
  Vec3 point;                        ///< a contact point in world space
  Vec3 normal;                       ///< contact normal, pointing towards this object
  Vec3 relativeVelocity;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // ---- Hooks -------------------------------------------------------------------------
  /// Created: this component's scene settings are set; other objects may not be ready yet.
  /// Runs once, when the object is first active in the hierarchy.
  virtual void Awake() {}
  /// Became enabled and active in the hierarchy (also right after Awake when enabled).
  virtual void OnEnable() {}
  /// Stopped being enabled or active; also before OnDestroy.
  virtual void OnDisable() {}
  /// First frame: every component of the scene exists and every reference is resolved.
  virtual void Start() {}
  /// Once per frame while enabled and active. Components that do not override it are never ticked.
  virtual void Update();
  /// Another collider entered a trigger volume of this object (or this object entered one).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  /// Every physics step while the overlap lasts.
  virtual void OnTriggerStay(Collider& /*other*/) {}
  /// The overlap ended, or the other collider was disabled or destroyed inside the volume.
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// A non-trigger collider of this object started touching another.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  /// The animation controller's inverse-kinematics pass for layer; set look-at and bone poses here.
  virtual void OnAnimatorIK(int /*layerIndex*/) {}
  /// A renderer on this object came into the active camera's view.
  virtual void OnBecameVisible() {}
  /// A renderer on this object left every camera's view.
  virtual void OnBecameInvisible() {}
  /// Last hook, when destruction takes effect at the end of a frame or with the scene.
  virtual void OnDestroy() {}

  // ---- State -------------------------------------------------------------------------
  SceneObject& gameObject() const { return *object_; }
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  /// Enables or disables the component, calling OnEnable / OnDisable as needed.
  void SetEnabled(bool on);
  /// Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  /// True once Destroy was asked for this component or its object.
  bool IsBeingDestroyed() const { return destroyRequested_; }
  /// The registered type, or null for a type that was never registered.
  const TypeInfo* type() const { return type_; }
  /// The registered type name, or "Component".
  std::string_view typeName() const;

  // ---- Timed sequences and delayed calls --------------------------------------------
  /// Starts a sequence; its first step runs inside this call.
  SequenceId StartSequence(Sequence sequence);
  /// Ends one sequence; safe from within it.
  void StopSequence(SequenceId id);
  /// Ends every sequence of this component (delayed calls stay).
  void StopAllSequences();
  /// Calls the operation named in this component's Describe table after delay seconds.
  /// An unknown name is reported once in the log and ignored.
  void Invoke(std::string_view method, float delay);
  /// Type-safe form: Invoke(&PickupItem::EnableOutline, 2.5f).
  template <class T>
  void Invoke(void (T::*method)(), float delay);
  /// Drops every pending delayed call, or those of one name.
  void CancelInvoke(std::string_view method = {});
  /// True while a delayed call of this name (any when empty) is pending.
  bool IsInvoking(std::string_view method = {}) const;

  // ---- Destruction -------------------------------------------------------------------
  /// Destroys a component or object at the end of this frame, or after delay seconds.
  static void Destroy(Component* component, float delay = 0.0f);
  static void Destroy(SceneObject* object, float delay = 0.0f);

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Scheduler;
  friend class SceneLoader;
  void ScheduleCall(float delay, std::string name, std::function<void()> fn);

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;   // OnEnable ran without a matching OnDisable
  bool destroyRequested_ = false;
  bool wantsUpdate_ = true;      // cleared by the base Update: such components are not ticked
  bool inTickList_ = false;
  std::vector<std::uint32_t> scheduled_;  // scheduler slots owned by this component
};

template <class T>
void Component::Invoke(void (T::*method)(), float delay) {
  static_assert(std::is_base_of_v<Component, T>);
  T* self = static_cast<T*>(this);
  ScheduleCall(delay, {}, [self, method]() { (self->*method)(); });
}

}  // namespace fd
