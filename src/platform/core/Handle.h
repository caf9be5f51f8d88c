#pragma once
// Weak handles: references to scene objects and components that read empty once the target
// is destroyed. Every Object owns a small shared token; destroying the object clears it.
#include <memory>
#include <type_traits>

namespace fd {

class Object;

/// Shared between an object and every handle to it; target is null once the object is gone.
struct LifeToken {
  Object* target = nullptr;
};

/// Base of SceneObject and Component: carries the life token handles watch.
class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->target = nullptr; }

  /// True until the object is destroyed.
  bool IsAlive() const { return token_->target != nullptr; }
  /// The token handles hold; never null.
  const std::shared_ptr<LifeToken>& Token() const { return token_; }

 protected:
  /// Clears every handle to this object; called when destruction takes effect.
  void MarkDead() { token_->target = nullptr; }

 private:
  std::shared_ptr<LifeToken> token_;
};

/// A non-owning reference to T (a SceneObject or a Component) that reads null once T is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? static_cast<const Object*>(target)->Token() : nullptr;
  }
  /// The target, or null when unset or destroyed.
  T* Get() const { return token_ && token_->target ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// True when the handle was set to something, destroyed or not.
  bool WasSet() const { return token_ != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace fd
