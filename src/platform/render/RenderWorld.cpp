/*
 * Tracks a scene's mesh renderers, lights and cameras, chooses the camera to draw from, decides
 * which renderers it sees and tells their objects when that changes. Configure parses the render
 * block into held values, OnSceneBuilt applies the look and materials, and OnSceneReady prepares
 * room culling before the renderer preloads. Components come and go through Add and Remove, which
 * keep their back pointers in step with the lists. LateFrame runs the visibility pass, and Render
 * hands the world to the renderer if there is one.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace fd {

RenderWorld::RenderWorld(Scene& scene, Renderer* renderer) : scene_(scene), renderer_(renderer) {}

// Registered components hold raw pointers back to this world, which would dangle if a component
// outlived it.
RenderWorld::~RenderWorld() {
  for (MeshRenderer* r : renderers_) r->world_ = nullptr;
  for (Light* l : lights_) l->world_ = nullptr;
  for (Camera* c : cameras_) c->world_ = nullptr;
}

void RenderWorld::Configure(const nlohmann::json& settings, const std::string& jsonPath) {
  const std::string path = jsonPath + "/render";
  auto it = settings.is_object() ? settings.find("render") : settings.end();
  if (!settings.is_object() || it == settings.end()) return;
  RenderSettings::Values values = RenderSettings::Read(*it, path);
  std::vector<std::pair<std::string, MaterialSettings>> defs;
  auto mats = it->find("materials");
  if (mats != it->end()) {
    if (!mats->is_object()) detail::Fail(path + "/materials", "expected an object of material names");
    struct NoRefs : LoadContext {
      void Defer(std::function<void()> resolve) override { resolve(); }
      SceneObject* FindById(const std::string&, const std::string&, const std::string& p) override {
        detail::Fail(p, "references are not allowed here");
      }
    } ctx;
    for (auto m = mats->begin(); m != mats->end(); ++m) {
      if (m.key().empty()) detail::Fail(path + "/materials", "a material needs a name");
      MaterialSettings s;
      Codec<MaterialSettings>::Read(m.value(), s, ctx, path + "/materials/" + m.key());
      defs.emplace_back(m.key(), std::move(s));
    }
  }
  RoomCulling plan;
  plan.Read(*it, path);
  // Members are set only after the settings, materials and rooms have all parsed, so an error in
  // one of them leaves no half-read mix.
  settings_ = values;
  materials_ = std::move(defs);
  roomsRead_ = std::move(plan);
}

void RenderWorld::OnSceneBuilt() {
  RenderSettings::Apply(settings_);
  for (auto& [name, s] : materials_) MaterialLibrary::Define(name, s);
}

void RenderWorld::OnSceneReady() {
  // The doors stand as loaded: shut, which is what the plan's doorways expect.
  rooms_ = roomsRead_;
  // Resolve works on the copy, so roomsRead_ keeps the plan as it was parsed.
  rooms_.Resolve(scene_);
  if (renderer_) renderer_->Preload(*this);
}

// Without a renderer nothing is drawn, so the pass can skip renderers whose objects would not hear
// a change.
void RenderWorld::LateFrame() { UpdateVisibility(renderer_ == nullptr); }

// The answer is kept on the renderer and worked out again when its object's component count
// differs. A component without type information counts as a listener, so its hooks are not
// skipped.
bool RenderWorld::HasListener(MeshRenderer& r) {
  const auto& comps = r.gameObject().components();
  if (comps.size() != r.listenerCheckCount_) {
    r.listenerCheckCount_ = comps.size();
    r.hasListener_ = false;
    for (const auto& c : comps)
      if (!c->type() || c->type()->hearsVisibility) r.hasListener_ = true;
  }
  return r.hasListener_;
}

void RenderWorld::Render() {
  if (renderer_) renderer_->DrawFrame(*this);
}

// Ranks the enabled cameras by higher depth, then the MainCamera tag, then the latest enabling. An
// untagged camera at depth 1 therefore beats a tagged one at depth 0. Null when no camera is
// enabled.
Camera* RenderWorld::activeCamera() {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (!best) {
      best = c;
      continue;
    }
    if (c->depth != best->depth) {
      if (c->depth > best->depth) best = c;
      continue;
    }
    bool cMain = c->gameObject().tag == "MainCamera", bMain = best->gameObject().tag == "MainCamera";
    if (cMain != bMain) {
      if (cMain) best = c;
      continue;
    }
    if (c->enableSerial_ > best->enableSerial_) best = c;
  }
  return best;
}

// Here the tag outranks depth: the first enabled tagged camera in the list wins, and activeCamera
// decides only when there is none.
Camera* RenderWorld::mainCamera() {
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject().tag == "MainCamera") return c;
  return activeCamera();
}

std::vector<Outline*> RenderWorld::outlines() const {
  std::vector<Outline*> out;
  for (Outline* o : scene_.FindObjectsOfType<Outline>())
    if (o->isActiveAndEnabled()) out.push_back(o);
  return out;
}

std::vector<const Overlay2D*> RenderWorld::overlays() const {
  std::vector<const Overlay2D*> out;
  for (SceneSystem* s : scene_.systems())
    if (auto* o = dynamic_cast<const Overlay2D*>(s)) out.push_back(o);
  // The stable sort keeps overlays of equal order in the order of the scene's systems.
  std::stable_sort(out.begin(), out.end(), [](const Overlay2D* a, const Overlay2D* b) { return a->order() < b->order(); });
  return out;
}

void RenderWorld::AddDebugTriangles(const std::vector<Vec3>& corners, Rgba color) {
  // Integer division drops an unfinished last triangle: 8 corners give 8 / 3 * 3 = 6.
  debug_.push_back({std::vector<Vec3>(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(corners.size() / 3 * 3)), color, false});
}

void RenderWorld::AddDebugLines(const std::vector<Vec3>& ends, Rgba color) {
  debug_.push_back({std::vector<Vec3>(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(ends.size() / 2 * 2)), color, true});
}

void RenderWorld::ClearDebug() { debug_.clear(); }

void RenderWorld::Add(MeshRenderer* r) {
  if (r->world_ == this) return;
  r->world_ = this;
  r->worldIndex_ = renderers_.size();
  renderers_.push_back(r);
  ++renderersVersion_;
}

// Moves the last renderer into the freed slot and gives it that index, so no search of renderers_
// is needed but its order changes. worldIndex_ must match the slot at all times for this to work.
void RenderWorld::Remove(MeshRenderer* r) {
  if (r->world_ != this) return;
  std::size_t i = r->worldIndex_;
  renderers_[i] = renderers_.back();
  renderers_[i]->worldIndex_ = i;
  renderers_.pop_back();
  r->world_ = nullptr;
  ++renderersVersion_;
  if (r->visible_) {
    r->visible_ = false;
    visible_.erase(std::remove(visible_.begin(), visible_.end(), r), visible_.end());
    // Later passes no longer reach this renderer, so its object is queued to be told at the next
    // UpdateVisibility. If it is added back and found in view by then, the object hears invisible
    // first, then visible.
    leftView_.emplace_back(&r->gameObject());
  }
}

void RenderWorld::Add(Light* l) {
  if (l->world_ == this) return;
  l->world_ = this;
  lights_.push_back(l);
}

void RenderWorld::Remove(Light* l) {
  if (l->world_ != this) return;
  lights_.erase(std::remove(lights_.begin(), lights_.end(), l), lights_.end());
  l->world_ = nullptr;
}

void RenderWorld::Add(Camera* c) {
  // Raised even for a camera already listed, so adding it again makes it the newest for the
  // tie-break in activeCamera.
  c->enableSerial_ = ++serial_;
  if (c->world_ == this) return;
  c->world_ = this;
  cameras_.push_back(c);
}

void RenderWorld::Remove(Camera* c) {
  if (c->world_ != this) return;
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
  c->world_ = nullptr;
  // Otherwise active_ would point at a removed camera until the next visibility pass.
  if (active_ == c) active_ = nullptr;
}

void RenderWorld::UpdateVisibility(bool listenersOnly) {
  Camera* cam = activeCamera();
  active_ = cam;
  hasView_ = cam != nullptr;
  MainView view;
  if (cam) {
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    view.valid = true;
    view.position = cam->gameObject().position();
    view.rotation = cam->gameObject().rotation();
    view.view = cam->viewMatrix();
    view.projection = cam->projectionMatrix(aspect);
    view.fieldOfView = cam->effectiveFieldOfView();
    viewProjection_ = view.projection * view.view;
    frustum_ = Frustum::FromMatrix(viewProjection_);
  }
  // Also done without a camera, so the view of one that has gone does not linger.
  Screen::SetMainView(view);

  // Decide every renderer first, then tell the objects: a hook may enable or disable renderers.
  std::vector<std::pair<Handle<SceneObject>, bool>> notices;
  for (Handle<SceneObject>& h : leftView_)
    if (h) notices.emplace_back(h, false);
  leftView_.clear();
  // Rooms narrow the result only when Update returns true; otherwise the frustum alone decides.
  const bool byRooms = hasView_ && !rooms_.empty() && rooms_.Update(view.position, frustum_);
  const std::vector<MeshRenderer*>* decide = &renderers_;
  if (listenersOnly) {
    // A renderer can start to matter by joining the world or by its object gaining a component, so
    // a change in either counter rebuilds the list.
    if (listeningVersion_ != renderersVersion_ || listeningAdds_ != SceneObject::componentsAdded()) {
      listeningVersion_ = renderersVersion_;
      listeningAdds_ = SceneObject::componentsAdded();
      listening_.clear();
      for (MeshRenderer* r : renderers_)
        if (HasListener(*r)) listening_.push_back(r);
    }
    // Those in view at the last pass are decided too, so one without a listener still leaves.
    deciding_.assign(listening_.begin(), listening_.end());
    for (MeshRenderer* r : visible_)
      if (!HasListener(*r)) deciding_.push_back(r);
    decide = &deciding_;
  }
  // Cleared only now because deciding_ was filled from it above.
  visible_.clear();
  for (MeshRenderer* r : *decide) {
    // With no camera this is false for every renderer, so those that were in view get their
    // leaving notice.
    bool in = hasView_ && r->mesh() && frustum_.Intersects(r->bounds()) && (!byRooms || rooms_.MaySee(r->bounds()));
    if (in) visible_.push_back(r);
    if (in != r->visible_) {
      r->visible_ = in;
      notices.emplace_back(Handle<SceneObject>(&r->gameObject()), in);
    }
  }
  for (auto& notice : notices) {
    // An earlier hook in this loop may have destroyed the object, so each handle is resolved just
    // before use.
    SceneObject* o = notice.first.Get();
    bool became = notice.second;
    if (!o || o->IsBeingDestroyed()) continue;
    o->ForEachComponent([became](Component& c) {
      if (became) c.OnBecameVisible();
      else c.OnBecameInvisible();
    });
  }
}

}  // namespace fd
