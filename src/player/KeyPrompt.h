#pragma once
// On-screen prompts that name the player's own keys. KeyPrompt writes its text into a Text
// with every "{slot}" replaced by the bound control's name ("Break free [{key_release}]" shows
// "Break free [F]"), and BoundShortcut feeds a Shortcut the slots' bound controls; both follow
// a rebinding at once.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

class KeyPrompt : public fd::Component {
 public:
  /// The prompt, with {slot} where a bound key or button's name goes.
  std::string text;
  /// Empty: the Text on this object.
  fd::Handle<fd::Text> target;

  static void Describe(fd::TypeBuilder<KeyPrompt>& t) {
    t.Field("text", &KeyPrompt::text);
    t.Field("target", &KeyPrompt::target);
  }
  void Awake() override;
  void OnDestroy() override;
  /// The text with each slot's bound name.
  std::string Resolved() const;
};

class BoundShortcut : public fd::Component {
 public:
  /// Binding slots ("key_release", "pad_release") whose controls click this object's Button.
  std::vector<std::string> slots;

  static void Describe(fd::TypeBuilder<BoundShortcut>& t) { t.Field("slots", &BoundShortcut::slots); }
  void Awake() override;
  void OnDestroy() override;
};
