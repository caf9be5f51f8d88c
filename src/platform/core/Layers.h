#pragma once
// The 32 object layers, by index and name, and layer masks over them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fd {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;

  /// Index of a named layer, or -1.
  static int NameToLayer(std::string_view name);
  /// Name of a layer, or "" when unnamed.
  static const std::string& LayerToName(int layer);
  /// Names a layer (scene data and the game's names add theirs); false when out of range or taken.
  static bool SetName(int layer, std::string name);
  /// Bit mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  /// Every layer except "Ignore Raycast": what queries hit unless told otherwise.
  static constexpr std::uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
  static constexpr std::uint32_t kEverything = ~0u;
};

}  // namespace fd
