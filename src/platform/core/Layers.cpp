/*
 * Keeps one table of layer names for the whole process, some filled in at first use and others
 * added by SetName. Lookups scan it by exact name, and GetMask turns the indices found into bits.
 */
#include "platform/core/Layers.h"

#include <array>

namespace fd {
namespace {

std::array<std::string, Layers::kCount>& Table() {
  static std::array<std::string, Layers::kCount> table = [] {
    std::array<std::string, Layers::kCount> t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    t[8] = "InterrompePorta";
    t[9] = "Interactive";
    t[10] = "CloseDoorBorder";
    return t;
  }();
  return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
  // index 3 at the start.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (Table()[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  // A static, since the function returns a reference that must outlive the call.
  static const std::string none;
  return layer >= 0 && layer < kCount ? Table()[layer] : none;
}

bool Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount || name.empty()) return false;
  int existing = NameToLayer(name);
  // Repeating a layer's own name succeeds; a name held by another layer is refused.
  if (existing >= 0) return existing == layer;
  if (!Table()[layer].empty()) return false;
  Table()[layer] = std::move(name);
  return true;
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

}  // namespace fd
