/*
 * Keeps a component's enable state in step with its hooks and passes timed work and destruction on
 * to its scene. Sequences and delayed calls go to the scene's scheduler, and new ones are accepted
 * only while the component is alive.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace fd {

Component::~Component() = default;

// Reaching this base version is how a type without an override is noticed. An override that calls
// it would clear the flag too.
void Component::Update() { wantsUpdate_ = false; }

Scene& Component::scene() const { return object_->scene(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyRequested_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before Awake, or under an inactive object, only the flag changes and no hook runs here.
  if (destroyRequested_ || !awoken_ || !object_->activeInHierarchy()) return;
  if (on && !enabledCalled_) {
    // A dying scene's hooks may switch things back on; nothing registers again.
    if (scene().tearingDown()) return;
    // Set before the hook, so an OnEnable that switches the component off again still gets its
    // matching OnDisable.
    enabledCalled_ = true;
    OnEnable();
    scene().OnComponentEnabled(*this);
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

SequenceId Component::StartSequence(Sequence sequence) {
  if (!IsAlive()) return {};
  return scene().scheduler().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceId id) { scene().scheduler().Stop(*this, id); }

void Component::StopAllSequences() { scene().scheduler().StopAllOf(*this, true, false); }

void Component::ScheduleCall(float delay, std::string name, std::function<void()> fn) {
  if (!IsAlive()) return;
  scene().scheduler().Call(this, delay, std::move(name), std::move(fn));
}

void Component::Invoke(std::string_view method, float delay) {
  const OpInfo* op = type_ ? type_->FindOp(method) : nullptr;
  // Only operations without an argument qualify, because the delayed call passes an empty Arg.
  if (!op || op->arg != ArgKind::None) {
    log::WarnOnce(std::string(typeName()) + "." + std::string(method),
                  "delayed call '" + std::string(method) + "' is not an operation of " + std::string(typeName()));
    return;
  }
  const TypeInfo* type = type_;
  // op and type are held as plain pointers, so the type's registration must outlive the pending
  // call.
  ScheduleCall(delay, std::string(method), [this, op, type] { op->call(type->self(this), Arg{}); });
}

void Component::CancelInvoke(std::string_view method) {
  scene().scheduler().CancelCalls(*this, std::string(method));
}

bool Component::IsInvoking(std::string_view method) const {
  return object_->scene().scheduler().HasCall(*this, std::string(method));
}

void Component::Destroy(Component* component, float delay) {
  if (component && component->IsAlive()) component->scene().Destroy(component, delay);
}

void Component::Destroy(SceneObject* object, float delay) {
  if (object && object->IsAlive()) object->scene().Destroy(object, delay);
}

}  // namespace fd
