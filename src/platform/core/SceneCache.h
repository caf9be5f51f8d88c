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
inline constexpr std::uint32_t kFormat = 2;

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

/// A string value and the member key it sits under (an array's items under the array's key).
using Name = std::pair<std::string, std::string>;
/// Every distinct string value of a tree with its key, in the order each first appears.
std::vector<Name> NamesOf(const nlohmann::json& tree);

/// An entry's payload: the inputs, the tree's names (NamesOf), then the tree: a load offers the
/// names to what reads the assets before it reads the tree.
std::string Encode(const nlohmann::json& root, const std::vector<Input>& inputs);
/// Reads the inputs and names of a payload; pos is left at the tree. False, with why, when
/// they are not there whole.
bool DecodeHead(std::string_view bytes, std::vector<Input>& inputs, std::vector<Name>& names, std::size_t& pos,
                std::string* why);
/// Reads the tree at pos; false, with why, unless it ends the payload exactly.
bool DecodeTree(std::string_view bytes, std::size_t pos, nlohmann::json& root, std::string* why);
/// Both; false, with why, unless bytes are exactly one payload.
bool Decode(std::string_view bytes, nlohmann::json& root, std::vector<Input>& inputs, std::string* why,
            std::vector<Name>* names = nullptr);

}  // namespace fd::scenecache
