#pragma once
// Scene: owns every object and component of one loaded scene, runs their lifecycle and the
// per-scene systems (physics, navigation, animation, rendering ...).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Scheduler.h"
#include "platform/core/SceneObject.h"

namespace fd {

class Engine;
class Scene;

/// A per-scene service driven by the frame loop. Each hook has a default that does nothing.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Reads this system's block of the scene file's "settings"; throws SceneDataError on bad data.
  virtual void Configure(const nlohmann::json& /*settings*/, const std::string& /*jsonPath*/) {}
  /// Every object exists and references are resolved, before any Awake (build meshes here).
  virtual void OnSceneBuilt() {}
  /// Every component was awoken and enabled, before any first frame.
  virtual void OnSceneReady() {}
  /// One fixed physics step of dt game seconds.
  virtual void FixedStep(float /*dt*/) {}
  /// After per-frame steps and sequences: animation and its inverse-kinematics pass.
  virtual void Animate(float /*dt*/) {}
  /// Visibility notices, listener placement, UI layout and input.
  virtual void LateFrame() {}
  /// Draws the frame (not called headless).
  virtual void Render() {}
  /// The scene is being destroyed: every component gets OnDisable and OnDestroy next.
  virtual void OnSceneTeardown() {}
};

class Scene {
 public:
  Scene(Engine* engine, int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine* engine() const { return engine_; }
  Scheduler& scheduler() { return scheduler_; }
  /// True once the scene's components have been awoken (objects made now awaken at once),
  /// and until its teardown begins.
  bool live() const { return live_ && !tearingDown_; }
  /// True while the scene is being destroyed: nothing awakens, enables or registers any more.
  bool tearingDown() const { return tearingDown_; }
  /// The scene file's "settings" object (empty for scenes made in code).
  const nlohmann::json& settings() const { return settings_; }

  // ---- Objects -----------------------------------------------------------------------
  /// Makes an empty active object; under parent when given.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Copies an object with its children and components; handles that point inside the
  /// original point into the copy. The copy is awoken and enabled at once when active.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  /// Destroys at the end of this frame, or after delay game-clock seconds.
  void Destroy(SceneObject* object, float delay = 0.0f);
  void Destroy(Component* component, float delay = 0.0f);
  /// Top-level objects in creation order.
  const std::vector<SceneObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // ---- Lookups: objects active in the hierarchy; components enabled or not --------
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  /// Calls fn(SceneObject&) for every object, active or not, in hierarchy order.
  template <class Fn>
  void ForEachObject(Fn&& fn) const;

  // ---- Systems -----------------------------------------------------------------------
  template <class T>
  T* System() const;
  void AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
  const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

  // ---- Frame phases (called by the Engine, in this order) ----------------------------
  void AwakeAll();        ///< Awake then OnEnable of every component of a freshly built scene
  void RunFixedSteps(int steps, float dt);
  void RunStarts();
  void RunUpdates();
  void RunSequences();
  void RunAnimation(float dt);
  void RunLateFrame();
  void RunRender();
  void FlushDestroys();

  // Used by SceneObject and Component.
  void OnComponentEnabled(Component& c);
  void Register(SceneObject* o);

 private:
  friend class SceneLoader;
  friend class SceneObject;
  void DestroyNow(SceneObject* o);
  void DestroyComponentNow(Component* c);
  void Unlink(SceneObject* o);
  void Awaken(SceneObject& o);

  Engine* engine_;
  int buildIndex_;
  std::string name_;
  nlohmann::json settings_ = nlohmann::json::object();
  Scheduler scheduler_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // every object, any depth
  std::vector<SceneObject*> roots_;
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Component*> tickList_;
  std::vector<Handle<Object>> destroyQueue_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> systemOrder_;
  bool tearingDown_ = false;
  bool live_ = false;
  bool tickListDirty_ = false;
};

// ---- templates ---------------------------------------------------------------------

template <class Fn>
void Scene::ForEachObject(Fn&& fn) const {
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    fn(*o);
    for (std::size_t i = 0; i < o->children().size(); ++i) self(o->children()[i], self);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) visit(roots_[i], visit);
}

template <class T>
T* Scene::FindObjectOfType() const {
  T* found = nullptr;
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    if (found || !o->activeSelf() || o->IsBeingDestroyed()) return;
    if (T* t = o->GetComponent<T>()) {
      found = t;
      return;
    }
    for (SceneObject* c : o->children()) self(c, self);
  };
  for (SceneObject* r : roots_) visit(r, visit);
  return found;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
  std::vector<T*> out;
  auto visit = [&](SceneObject* o, auto&& self) -> void {
    if (!o->activeSelf() || o->IsBeingDestroyed()) return;
    for (const auto& c : o->components())
      if (!c->IsBeingDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (SceneObject* c : o->children()) self(c, self);
  };
  for (SceneObject* r : roots_) visit(r, visit);
  return out;
}

template <class T>
T* Scene::System() const {
  auto it = systems_.find(std::type_index(typeid(T)));
  return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}

}  // namespace fd
