#pragma once
// The three ways a new component takes a class-wide `instance` field. A component destroyed
// with its scene counts as no live component, so each scene load fills the fields anew.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace fd {

enum class SingletonRule {
  /// A live holder stays; the newcomer destroys itself (the component only).
  KeepFirst,
  /// The newcomer takes the field only when no live component holds it.
  TakeIfFree,
  /// The newcomer always takes the field.
  AlwaysTake,
};

/// Applies rule for self; false when self did not take the field (and, under KeepFirst,
/// has asked for its own destruction: the caller should return from Awake).
template <class T>
bool ClaimInstance(Handle<T>& instance, T& self, SingletonRule rule) {
  T* holder = instance.Get();
  bool live = holder && holder != &self && !holder->IsBeingDestroyed();
  switch (rule) {
    case SingletonRule::KeepFirst:
      if (live) {
        Component::Destroy(&self);
        return false;
      }
      break;
    case SingletonRule::TakeIfFree:
      if (live) return false;
      break;
    case SingletonRule::AlwaysTake:
      break;
  }
  instance = Handle<T>(&self);
  return true;
}

}  // namespace fd
