#pragma once
// The expanded scene document kept in the baked cache, so a load of an unchanged scene reads a
// compact tree instead of lexing and expanding JSON. An entry's key hashes the scene file, the
// loader's format and the component types it checked against; the entry lists every prefab the
// expansion read with a checksum of its bytes, and is used only while each still matches.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fd::scenecache {

/// Bump when the expansion or the binary form changes: older entries are then never read.
inline constexpr std::uint32_t kFormat = 1;

/// A file the expansion read, by asset path, with baked::Checksum of its bytes.
struct Input {
  std::string path;
  std::uint64_t checksum = 0;
  bool operator==(const Input&) const = default;
};

/// The tree as bytes: every value keeps its kind (an unsigned stays unsigned, a float every bit).
void AppendTree(const nlohmann::json& value, std::string& out);
/// Reads one tree at pos; false when the bytes are not one (cut short, an unknown kind, keys out of
/// order, nested past any scene).
bool ReadTree(std::string_view bytes, std::size_t& pos, nlohmann::json& out);

/// An entry's payload: the inputs, then the tree.
std::string Encode(const nlohmann::json& root, const std::vector<Input>& inputs);
/// A string value of a tree and the member key it sits under.
using StringItem = std::pair<const std::string*, const std::string*>;

/// False, with why, unless bytes are exactly one payload. With strings, every string value of
/// the tree is listed there as it is read, as ForEachString would give it (the whole list is
/// meaningless after a false).
bool Decode(std::string_view bytes, nlohmann::json& root, std::vector<Input>& inputs, std::string* why,
            std::vector<StringItem>* strings = nullptr);

}  // namespace fd::scenecache
