#pragma once
// Data assets (controllers, clips, timelines) are JSON files under assets/, read with the scene
// loader's limits and made once per path for the whole process.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"

namespace fd {

/// Reads an asset-relative JSON file (path checked, size and depth capped); throws
/// SceneDataError naming the file.
nlohmann::json ReadAssetJson(const std::string& assetPath);

/// Assets of one kind by path, made on first use; safe to use from the loader's worker thread.
template <class T>
class AssetCache {
 public:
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
      made = make(ReadAssetJson(assetPath));
    } catch (const SceneDataError& e) {
      // Name the file once: problems of the file as a whole already carry it.
      if (e.path() == assetPath) throw;
      throw SceneDataError(assetPath + ":" + e.path(), e.problem());
    }
    std::lock_guard lock(mutex_);
    return items_.emplace(assetPath, made).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const T>> items_;
};

}  // namespace fd
