#pragma once
// A binding record of the action map document: one control path (or a composite and its
// parts) feeding one action. Also used as a mask: empty fields match anything.
#include <string>

namespace fd {

struct ActionBinding {
  std::string name;
  std::string id;
  std::string path;
  std::string interactions;
  std::string processors;
  std::string groups;
  std::string action;
  bool isComposite = false;
  bool isPartOfComposite = false;
  /// Set by InputAction::ApplyBindingOverride (a player's rebinding); empty: path applies.
  std::string overridePath;

  /// The control this binding reads: the override when there is one.
  const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }

  /// As a mask: every non-empty field of this record matches the binding's (paths, names and
  /// action names case-insensitively; groups when they share one ';'-separated group).
  bool Matches(const ActionBinding& binding) const;
};

/// A control scheme record; the document may list none.
struct ControlScheme {
  std::string name;
  std::string bindingGroup;
};

}  // namespace fd
