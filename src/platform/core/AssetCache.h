#pragma once
// Data assets (controllers, clips, timelines) are JSON files under assets/, read with the scene
// loader's limits and made once per path for the whole process.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/FileReader.h"
#include "platform/core/Reflection.h"

namespace fd {

/// Reads an asset-relative JSON file through the one reader (path checked, real path under
/// assets/, size capped for its kind, depth and counts capped); throws SceneDataError whose
/// path starts with the file's.
nlohmann::json ReadAssetJson(const std::string& assetPath, FileKind kind);

/// Runs make(json); a wrong-typed value the maker did not check becomes a SceneDataError
/// instead of escaping as a library exception.
template <class Make>
auto MakeChecked(const std::string& where, Make&& make) {
  try {
    return make();
  } catch (const nlohmann::json::exception& e) {
    throw SceneDataError(where, std::string("a value has the wrong type (") + e.what() + ")");
  }
}

/// Assets of one kind by path, made on first use; safe to use from the loader's worker thread.
template <class T>
class AssetCache {
 public:
  explicit AssetCache(FileKind kind) : kind_(kind) {}
  /// The asset at path, made by make(json) the first time; problems come back as a
  /// SceneDataError whose path starts with the file's.
  template <class Make>
  std::shared_ptr<const T> Get(const std::string& assetPath, Make make) {
    {
      std::lock_guard lock(mutex_);
      auto it = items_.find(assetPath);
      if (it != items_.end()) return it->second;
    }
    std::shared_ptr<const T> made;
    try {
      Json json = ReadAssetJson(assetPath, kind_);
      made = MakeChecked("", [&] { return make(json); });
    } catch (const SceneDataError& e) {
      // Name the file once: problems of the file as a whole already carry it.
      if (e.path().rfind(assetPath, 0) == 0) throw;
      throw SceneDataError(assetPath + ":" + e.path(), e.problem());
    }
    std::lock_guard lock(mutex_);
    return items_.emplace(assetPath, made).first->second;
  }

 private:
  FileKind kind_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const T>> items_;
};

}  // namespace fd
