#include "platform/core/Engine.h"

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/Clock.h"
#include "platform/core/FileReader.h"
#include "platform/core/GltfModel.h"
#include "platform/core/LoadTimes.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflection.h"
#include "platform/core/TaskPool.h"

namespace fd {
namespace {
Engine* gCurrent = nullptr;

void KeepLargeBlocksMapped() {
#if defined(__GLIBC__)
  // glibc raises its mmap threshold to the size of each large block freed, so after the load
  // frees its first picture the rest are cut from the heap and the worker threads' arenas,
  // which stay resident full of holes (3 to 10 MB, differing run to run). A fixed threshold
  // hands every block of 256 KB or more back to the system when it is freed.
  static const bool once = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
  (void)once;
#endif
}
}

Engine::Engine(Options options) : options_(options), loader_(Types(), paths::AssetDir()) {
  KeepLargeBlocksMapped();
  gCurrent = this;
}

Engine::~Engine() {
  if (pending_) pending_->document.wait();
  if (prepared_) prepared_->document.wait();
  // What the loads started on the pool (models, sounds, textures nobody asked for yet) is
  // finished here: a task still running once main returns would use the caches it fills
  // after their static teardown.
  Workers().WaitIdle();
  if (scene_)
    for (auto& [type, m] : modules_) m->OnSceneDeactivating(*scene_);
  scene_.reset();
  if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

void Engine::RegisterScene(int index, std::string assetPath) { scenes_[index] = std::move(assetPath); }

const std::string* Engine::ScenePath(int index) const {
  auto it = scenes_.find(index);
  return it == scenes_.end() ? nullptr : &it->second;
}

void Engine::AddSystemFactory(SystemFactory factory) { factories_.push_back(std::move(factory)); }

std::unique_ptr<Scene> Engine::NewScene(int index, std::string name) {
  auto scene = std::make_unique<Scene>(this, index, std::move(name));
  for (auto& f : factories_) f(*scene);
  return scene;
}

std::unique_ptr<Scene> Engine::Build(const SceneDocument& doc, int index, std::string* error) {
  auto scene = std::make_unique<Scene>(this, index, doc.root.value("name", std::string("Scene")));
  for (auto& f : factories_) f(*scene);
  if (!loader_.Build(doc, *scene, error)) return nullptr;
  return scene;
}

void Engine::Activate(std::unique_ptr<Scene> next) {
  if (scene_) {
    for (auto& [type, m] : modules_) m->OnSceneDeactivating(*scene_);
    scene_.reset();  // old components get OnDisable and OnDestroy here
  }
  scene_ = std::move(next);
  {
    LoadTimer t("awake");
    scene_->AwakeAll();
  }
  LoadTimer t("activated");
  for (auto& [type, m] : modules_) m->OnSceneActivated(*scene_);
  TrimHeap();
  // Once more when the first frames have let go of what the load left to them.
  trimInFrames_ = 120;
}

void Engine::TrimHeap() {
#if defined(__GLIBC__)
  // The load's scratch (decoded pictures, parsed files, the old scene) is freed by now, much of
  // it in the worker threads' arenas, which glibc keeps resident otherwise (about 9 MB).
  malloc_trim(0);
#endif
}

std::optional<SceneDocument> Engine::ParseAndPrefetch(const SceneLoader& loader, const std::string& path,
                                                     const std::vector<ScenePrefetch>& prefetches, std::string* error,
                                                     const SceneNamesFn& named) {
  return loader.Parse(path, error, [&](const SceneStrings& names) {
    // The models first: objects waking wait for them soonest.
    ForEachString(names, [](const std::string&, const std::string& value) {
      std::string file;
      std::size_t index = 0;
      if (SplitModelMeshName(value, &file, &index) && CheckAssetPath(file).empty()) PrefetchGltfModel(file);
    });
    for (const ScenePrefetch& p : prefetches) p(names);
    if (named) named(names);
  });
}

bool Engine::LoadScenePathNow(const std::string& assetPath, int index, std::string* error) {
  LoadTimer total("scene load");
  std::string message;
  std::optional<SceneDocument> doc;
  {
    LoadTimer t("parse");
    if (prepared_ && prepared_->path == assetPath) {
      doc = prepared_->document.get();
      message = *prepared_->error;
      if (doc)
        for (auto& [type, m] : modules_) m->OnSceneParsed(doc->strings);
    } else {
      // On this thread the modules hear the names as early as the prefetches do.
      doc = ParseAndPrefetch(loader_, assetPath, prefetches_, &message, [&](const SceneStrings& names) {
        for (auto& [type, m] : modules_) m->OnSceneParsed(names);
      });
    }
    prepared_.reset();
  }
  std::unique_ptr<Scene> scene;
  if (doc) {
    LoadTimer t("build");
    scene = Build(*doc, index, &message);
  }
  if (!scene) {
    lastError_ = message;
    if (error) *error = message;
    log::Error("cannot load scene: " + message);
    return false;
  }
  Activate(std::move(scene));
  // The parsed file is a big tree of small allocations: freed on a worker, not in the load.
  Workers().Post([parsed = std::make_shared<SceneDocument>(std::move(*doc))] {});
  return true;
}

bool Engine::LoadSceneNow(int index, std::string* error) {
  const std::string* path = ScenePath(index);
  if (!path) {
    lastError_ = "no scene with build index " + std::to_string(index);
    if (error) *error = lastError_;
    log::Error(lastError_);
    return false;
  }
  return LoadScenePathNow(*path, index, error);
}

// Only the latest index is kept: calls for 2 and then 3 in one frame load just 3.
void Engine::LoadScene(int index) { loadNextFrame_ = index; }

void Engine::LoadSceneAsync(int index) {
  const std::string* path = ScenePath(index);
  if (!path) {
    lastError_ = "no scene with build index " + std::to_string(index);
    log::Error(lastError_);
    return;
  }
  if (pending_) pending_->document.wait();
  auto err = std::make_shared<std::string>();
  pending_ = PendingLoad{index, StartParse(*path, err), err};
}

void Engine::PrepareScene(int index) {
  const std::string* path = ScenePath(index);
  if (!path) return;
  if (prepared_) prepared_->document.wait();
  auto err = std::make_shared<std::string>();
  prepared_ = PreparedScene{*path, StartParse(*path, err), err};
}

std::future<std::optional<SceneDocument>> Engine::StartParse(const std::string& path,
                                                           std::shared_ptr<std::string> error) const {
  const SceneLoader* loader = &loader_;
  return std::async(std::launch::async, [loader, path, error, pre = prefetches_] {
    YieldToTheFrameThread();
    return ParseAndPrefetch(*loader, path, pre, error.get());
  });
}

void Engine::ServicePendingLoad() {
  if (loadNextFrame_) {
    int index = *loadNextFrame_;
    loadNextFrame_.reset();
    LoadSceneNow(index);
  }
  if (pending_ && FinishBackground(pending_->document)) {
    PendingLoad load = std::move(*pending_);
    pending_.reset();
    auto doc = load.document.get();
    std::string message = *load.error;
    if (doc)
      for (auto& [type, m] : modules_) m->OnSceneParsed(doc->strings);
    std::unique_ptr<Scene> scene = doc ? Build(*doc, load.index, &message) : nullptr;
    if (!scene) {
      lastError_ = message;
      log::Error("cannot load scene: " + message);
      return;
    }
    Activate(std::move(scene));
  }
}

void Engine::Frame(float realSeconds) {
  realTime_ += realSeconds;
  if (suspended_) {
    for (auto& [type, m] : modules_) m->BeginFrame();
    for (auto& [type, m] : modules_) m->EndFrame();
    return;
  }
  Clock& clock = GameClock();
  clock.BeginFrame(realSeconds);
  for (auto& [type, m] : modules_) m->BeginFrame();
  ServicePendingLoad();
  if (trimInFrames_ > 0 && --trimInFrames_ == 0) TrimHeap();
  if (scene_) {
    Scene& s = *scene_;
    s.RunFixedSteps(clock.fixedStepsThisFrame(), Clock::kFixedDeltaTime);
    s.RunStarts();
    s.RunUpdates();
    s.RunSequences();
    s.RunAnimation(clock.deltaTime());
    s.RunLateFrame();
    if (!options_.headless) s.RunRender();
    s.FlushDestroys();
  }
  for (auto& [type, m] : modules_) m->EndFrame();
}

}  // namespace fd
