#pragma once
// Engine: the build-index registry, scene loading and the frame loop. One per process.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

namespace fd {

/// An engine-wide service that outlives scenes: devices, the sound device, the window.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// Start of a frame, before anything else: poll devices here.
  virtual void BeginFrame() {}
  /// What a scene file names is known (on a cached load before its tree is read, else once it is
  /// read with its prefabs expanded) and the scene is about to be built: a chance to start
  /// reading those assets on worker threads. Runs on the loading thread.
  virtual void OnSceneParsed(const SceneStrings& /*names*/) {}
  /// A new scene became active (its components are awake and enabled).
  virtual void OnSceneActivated(Scene& /*scene*/) {}
  /// The active scene is about to be destroyed.
  virtual void OnSceneDeactivating(Scene& /*scene*/) {}
  /// End of a frame, after rendering: present, cap the frame rate.
  virtual void EndFrame() {}
};

class Engine {
 public:
  struct Options {
    bool headless = true;
    /// Frame time used by headless runs, in real seconds.
    float fixedFrameTime = 1.0f / 60.0f;
  };

  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const Options& options() const { return options_; }
  /// The engine that is running, or null; components reach it through their scene.
  static Engine* Current();

  // ---- Build-index registry ----------------------------------------------------------
  void RegisterScene(int index, std::string assetPath);
  /// The asset path of a build index, or null.
  const std::string* ScenePath(int index) const;

  // ---- Services ----------------------------------------------------------------------
  /// Runs for every new scene right after it is created, to add its systems.
  using SystemFactory = std::function<void(Scene&)>;
  void AddSystemFactory(SystemFactory factory);
  /// Takes ownership of an engine-wide module; modules run in the order added.
  template <class T>
  T* AddModule(std::unique_ptr<T> module);
  template <class T>
  T* Module() const;

  // ---- Scene loading -----------------------------------------------------------------
  /// Loads a build index and makes it active right now; false with the message on failure,
  /// and the open scene stays.
  bool LoadSceneNow(int index, std::string* error = nullptr);
  /// Loads an asset path as the active scene right now (tests, --check-scene).
  bool LoadScenePathNow(const std::string& assetPath, int index, std::string* error = nullptr);
  /// Single-mode load that takes effect at the start of the next frame.
  void LoadScene(int index);
  /// Background load: the file is read and checked on a worker thread; the open scene
  /// stays until the new one is ready.
  void LoadSceneAsync(int index);
  bool IsLoading() const { return pending_.has_value(); }
  /// Starts reading a build index's file on a worker thread, for the LoadSceneNow that follows
  /// (the game's start reads the scene while its window opens).
  void PrepareScene(int index);
  /// Runs on the thread that parsed a scene file, right after the parse, to start reading what
  /// the file names on the pool (CPU only: nothing here may touch GL or OpenAL, and it must be
  /// safe on any thread). The models a scene names are always started this way.
  using ScenePrefetch = std::function<void(const SceneStrings&)>;
  void AddScenePrefetch(ScenePrefetch prefetch) { prefetches_.push_back(std::move(prefetch)); }
  Scene* activeScene() const { return scene_.get(); }
  /// Build index of the active scene, or -1.
  int activeSceneIndex() const { return scene_ ? scene_->buildIndex() : -1; }
  /// The message of the last failed load.
  const std::string& lastLoadError() const { return lastError_; }
  const SceneLoader& loader() const { return loader_; }
  SceneLoader& loader() { return loader_; }

  // ---- The loop ----------------------------------------------------------------------
  /// Runs one frame of realSeconds (clamped by the clock).
  void Frame(float realSeconds);
  /// Runs one frame of options().fixedFrameTime: what headless runs and tests use.
  void Step() { Frame(options_.fixedFrameTime); }
  /// Suspends the game as a phone app in the background is: frames still poll devices and
  /// present (modules run), but no scene work runs and no game-clock time passes.
  void SetSuspended(bool on) { suspended_ = on; }
  bool suspended() const { return suspended_; }
  void RequestQuit() { quit_ = true; }
  /// Sum of the real seconds handed to Frame (suspended frames too): the real time as the loop
  /// measured it, which a replay repeats exactly.
  double realTime() const { return realTime_; }

  /// Decides, each time background work (a scene load, an ad picture) is polled, whether it
  /// finishes now; given whether it is ready. Unset: when ready. A recording notes the
  /// answers and a replay gives them back, so such work ends on the same frame.
  std::function<bool(bool ready)> backgroundGate;
  /// Whether pending background work finishes now (waiting for it if the gate says so).
  template <class Future>
  bool FinishBackground(Future& work);
  bool quitRequested() const { return quit_; }

  /// An empty scene with every system attached, for scenes built in code (tests, tools).
  std::unique_ptr<Scene> NewScene(int index = -1, std::string name = "Scene");
  /// Makes a scene active now: the old one is destroyed, the new one awoken and enabled.
  void SetActiveScene(std::unique_ptr<Scene> scene) { Activate(std::move(scene)); }
  /// Builds a scene from a parsed document with every system attached; nothing is awoken.
  std::unique_ptr<Scene> Build(const SceneDocument& doc, int index, std::string* error);

 private:
  /// Hands the heap's free pages back to the system (glibc), after a load.
  static void TrimHeap();
  struct PendingLoad {
    int index;
    std::future<std::optional<SceneDocument>> document;
    std::shared_ptr<std::string> error;
  };
  struct PreparedScene {
    std::string path;
    std::future<std::optional<SceneDocument>> document;
    std::shared_ptr<std::string> error;
  };
  void Activate(std::unique_ptr<Scene> next);
  /// Parses a scene file and starts its prefetches as soon as its names are known, then
  /// also named; safe on a worker thread (named aside).
  static std::optional<SceneDocument> ParseAndPrefetch(const SceneLoader& loader, const std::string& path,
                                                       const std::vector<ScenePrefetch>& prefetches, std::string* error,
                                                       const SceneNamesFn& named = {});
  /// Starts ParseAndPrefetch of path on a thread of its own, below the frame thread's priority.
  std::future<std::optional<SceneDocument>> StartParse(const std::string& path, std::shared_ptr<std::string> error) const;
  void ServicePendingLoad();

  Options options_;
  SceneLoader loader_;
  std::unordered_map<int, std::string> scenes_;
  std::vector<SystemFactory> factories_;
  std::vector<ScenePrefetch> prefetches_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
  std::unique_ptr<Scene> scene_;
  std::optional<PendingLoad> pending_;
  std::optional<PreparedScene> prepared_;
  int trimInFrames_ = 0;  // the heap is trimmed again this many frames after a load
  std::optional<int> loadNextFrame_;
  std::string lastError_;
  bool quit_ = false;
  bool suspended_ = false;
  double realTime_ = 0;
};

template <class Future>
bool Engine::FinishBackground(Future& work) {
  bool ready = work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  bool finish = backgroundGate ? backgroundGate(ready) : ready;
  if (finish && !ready) work.wait();
  return finish;
}

template <class T>
T* Engine::AddModule(std::unique_ptr<T> module) {
  T* raw = module.get();
  modules_.emplace_back(std::type_index(typeid(T)), std::move(module));
  return raw;
}

template <class T>
T* Engine::Module() const {
  for (const auto& [type, m] : modules_)
    if (type == std::type_index(typeid(T))) return static_cast<T*>(m.get());
  for (const auto& [type, m] : modules_)
    if (auto* t = dynamic_cast<T*>(m.get())) return t;
  return nullptr;
}

}  // namespace fd
