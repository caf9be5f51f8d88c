#pragma once
// Scene files: JSON under assets/scenes/, prefabs under assets/prefabs/.
//
//   { "name": "House",
//     "settings": { "physics": {...}, "nav": {...}, "layers": {"11": "Player"} },
//     "objects": [
//       { "id": "bed", "name": "Bed", "tag": "Untagged", "layer": "Default", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "BoxCollider", "size": [2, 0.5, 1] } ],
//         "children": [ ... ] },
//       { "id": "door1", "prefab": "prefabs/Door.json", "position": [3, 0, 1],
//         "components": [ { "type": "DoorScript", "isLocked": true } ],
//         "overrides": { "leaf": { "scale": [1, 2, 0.1] } } } ] }
//
// A component lists only settings that differ from the code's defaults. A reference is the
// target's id; inside a prefab instance, ids are looked up in the instance first. The loader
// refuses oversize or deeply nested files, non-finite or out-of-bounds numbers, duplicate
// ids, unresolved references, prefab cycles, unknown types and fields, and asset paths that
// leave the asset folder; the message names the file, the JSON path and the problem.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/JsonParse.h"

namespace fd {

namespace scenecache {
struct Input;
}

class Engine;
class Scene;
class TypeRegistry;

/// What a scene names: every distinct string value of its tree with the member key it sits under
/// (an array's items under the array's key), in the order each first appears. The hooks looking
/// for asset names (models, textures, sounds, controllers) go through this short list instead of
/// walking the whole tree; a cached load has it before it reads the tree.
class SceneStrings {
 public:
  using Item = std::pair<std::string, std::string>;
  SceneStrings() = default;
  explicit SceneStrings(std::vector<Item> items)
      : items_(std::make_shared<const std::vector<Item>>(std::move(items))) {}
  bool listed() const { return items_ != nullptr; }
  const std::vector<Item>& items() const;

 private:
  std::shared_ptr<const std::vector<Item>> items_;
};

/// A scene file read, checked and with its prefabs expanded; safe to make on any thread.
struct SceneDocument {
  std::string file;
  nlohmann::json root;
  /// Listed by the loader; a document made otherwise is walked when asked.
  SceneStrings strings = {};
};

using SceneStringFn = std::function<void(const std::string& key, const std::string& value)>;
/// Every string value in a tree with the member key it sits under (an array's items under the
/// array's key).
void ForEachString(const nlohmann::json& value, const SceneStringFn& fn, const std::string& key = {});
/// Each of a scene's names.
void ForEachString(const SceneStrings& names, const SceneStringFn& fn);
/// The same for a document: its names when listed, else its tree walked (once per value).
void ForEachString(const SceneDocument& doc, const SceneStringFn& fn);
/// A tree's names.
SceneStrings ListStrings(const nlohmann::json& value);
/// Runs as soon as a scene's names are known: on a cached load before its tree is read.
using SceneNamesFn = std::function<void(const SceneStrings& names)>;

class SceneLoader {
 public:
  static constexpr std::size_t kMaxFileBytes = 8u << 20;
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxPrefabDepth = 16;
  static constexpr std::size_t kMaxObjects = 200000;
  /// JSON values of one scene with every prefab instance expanded: what a scene may weigh.
  static constexpr std::size_t kMaxExpandedValues = 2'000'000;
  static constexpr std::size_t kMaxComponentsPerObject = 128;

  SceneLoader(const TypeRegistry& types, std::string assetRoot);
  void SetAssetRoot(std::string root) { assetRoot_ = std::move(root); }
  /// With checks on, Build also refuses a scene naming a file under assets/ that cannot be
  /// read (--check-scene); a load for play leaves that to the file's first use.
  void SetCheckAssets(bool on) { checkAssets_ = on; }
  const std::string& assetRoot() const { return assetRoot_; }

  /// Reads an asset-relative scene file; null with "file: path: problem" on failure. The expanded
  /// tree is kept in the baked cache (SceneCache.h) and read from there while the file, every
  /// prefab it expanded and the component types are unchanged; a damaged entry is reported once
  /// and made again from the JSON.
  /// named, when given, runs once with the scene's names as soon as they are known (not on a
  /// failure).
  std::optional<SceneDocument> Parse(const std::string& assetPath, std::string* error,
                                     const SceneNamesFn& named = {}) const;
  /// Same for text already in memory, never cached; file names the source in messages.
  std::optional<SceneDocument> ParseText(std::string_view text, const std::string& file, std::string* error) const;
  /// The cache entry's key of a scene file with these bytes.
  std::uint64_t CacheKey(const std::string& assetPath, std::string_view text) const;
  /// Makes objects and components, sets their settings, resolves references and configures
  /// the scene's systems. Nothing is awoken; on failure the partial scene is dropped.
  bool Build(const SceneDocument& doc, Scene& into, std::string* error) const;

 private:
  std::optional<SceneDocument> ParseText(std::string_view text, const std::string& file, std::string* error,
                                         std::vector<scenecache::Input>* inputs) const;
  const TypeRegistry& types_;
  std::string assetRoot_;
  bool checkAssets_ = false;
};

/// Parses JSON text with the loader's limits (size, nesting depth, values, objects,
/// duplicate keys); throws SceneDataError.
nlohmann::json ParseJsonLimited(std::string_view text, int maxDepth = SceneLoader::kMaxDepth,
                                std::size_t maxBytes = SceneLoader::kMaxFileBytes, JsonCounts* counts = nullptr);

}  // namespace fd
