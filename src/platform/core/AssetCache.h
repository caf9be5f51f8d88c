#pragma once
// Data assets (controllers, clips, timelines) are JSON files under assets/, read with the scene
// loader's limits and made once per path for the whole process.
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/FileReader.h"
#include "platform/core/Reflection.h"
#include "platform/core/TaskPool.h"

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

/// Assets of one kind by path, made on first use; safe to use from any thread. A thread asking
/// for an asset another thread is making waits for that one read instead of making it again.
template <class T>
class AssetCache {
 public:
  explicit AssetCache(FileKind kind) : kind_(kind) {}
  /// The asset at path, made by make(json) the first time; problems come back as a
  /// SceneDataError whose path starts with the file's. A failure is not kept: the next ask
  /// reads the file again and reports it where it is asked.
  template <class Make>
  std::shared_ptr<const T> Get(const std::string& assetPath, Make make) {
    std::promise<void> done;
    while (true) {
      std::shared_future<void> other;
      {
        std::lock_guard lock(mutex_);
        auto it = items_.find(assetPath);
        if (it != items_.end()) return it->second;
        auto l = loading_.find(assetPath);
        if (l == loading_.end()) {
          loading_.emplace(assetPath, done.get_future().share());
          break;
        }
        other = l->second;
      }
      other.wait();
    }
    struct Finish {
      AssetCache& cache;
      const std::string& path;
      std::promise<void>& done;
      std::shared_ptr<const T> made;
      ~Finish() {
        {
          std::lock_guard lock(cache.mutex_);
          if (made) cache.items_.emplace(path, made);
          cache.loading_.erase(path);
        }
        done.set_value();
      }
    } finish{*this, assetPath, done, nullptr};
    try {
      Json json = ReadAssetJson(assetPath, kind_);
      finish.made = MakeChecked("", [&] { return make(json); });
    } catch (const SceneDataError& e) {
      // Name the file once: problems of the file as a whole already carry it.
      if (e.path().rfind(assetPath, 0) == 0) throw;
      throw SceneDataError(assetPath + ":" + e.path(), e.problem());
    }
    return finish.made;
  }

  /// Starts making the asset at path on the worker pool, if nobody has; a failure is dropped
  /// there (the Get that needs it reads the file again and reports it). Tasks posted here are
  /// waited for when the engine ends.
  template <class Make>
  void Prefetch(const std::string& assetPath, Make make) {
    {
      std::lock_guard lock(mutex_);
      if (items_.count(assetPath) || loading_.count(assetPath)) return;
    }
    Workers().Post(
        [this, assetPath, make] {
          try {
            Get(assetPath, make);
          } catch (const SceneDataError&) {
          }
        },
        true);
  }

 private:
  FileKind kind_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const T>> items_;
  std::map<std::string, std::shared_future<void>> loading_;
};

}  // namespace fd
