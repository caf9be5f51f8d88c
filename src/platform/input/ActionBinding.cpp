/*
 * Compares binding records for lookups and binding masks: Matches tests the mask's filled fields
 * in turn and stops at the first that differs. Names, ids, paths and action names go through
 * EqualNoCase, ids after StripBraces, while interactions and processors must be equal to the
 * letter. The composite flags and overridePath take no part.
 */
#include "platform/input/ActionBinding.h"

#include <cctype>
#include <string_view>

namespace fd {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view StripBraces(std::string_view id) {
  if (id.size() >= 2 && id.front() == '{' && id.back() == '}') return id.substr(1, id.size() - 2);
  return id;
}

// Each wanted group is tried against the whole list, and empty items are skipped: "Pad;;Touch"
// against "keys;touch" tries Pad, then Touch, and returns true.
bool ShareGroup(std::string_view mask, std::string_view groups) {
  auto next = [](std::string_view& list) {
    auto semi = list.find(';');
    std::string_view item = list.substr(0, semi);
    list = semi == std::string_view::npos ? std::string_view{} : list.substr(semi + 1);
    return item;
  };
  while (!mask.empty()) {
    std::string_view want = next(mask);
    if (want.empty()) continue;
    for (std::string_view rest = groups; !rest.empty();)
      if (EqualNoCase(next(rest), want)) return true;
  }
  return false;
}

}  // namespace

bool ActionBinding::Matches(const ActionBinding& b) const {
  if (!name.empty() && !EqualNoCase(name, b.name)) return false;
  if (!id.empty() && !EqualNoCase(StripBraces(id), StripBraces(b.id))) return false;
  if (!path.empty() && !EqualNoCase(path, b.path)) return false;
  if (!action.empty() && !EqualNoCase(action, b.action)) return false;
  if (!interactions.empty() && interactions != b.interactions) return false;
  if (!processors.empty() && processors != b.processors) return false;
  if (!groups.empty() && !ShareGroup(groups, b.groups)) return false;
  return true;
}

}  // namespace fd
