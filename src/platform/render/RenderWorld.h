#pragma once
// The render side of one scene: the renderers, lights, cameras and outlines in it, the
// active camera, frustum culling with the visibility notices, and the frame drawing. The
// CPU work (camera choice, main view, visibility) runs in LateFrame, also headless.
#include <cstdint>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RoomCulling.h"

namespace fd {

class Camera;
class Light;
class MeshRenderer;
class Outline;
class Renderer;

class RenderWorld : public SceneSystem {
 public:
  /// renderer is null when nothing is drawn (headless).
  RenderWorld(Scene& scene, Renderer* renderer);
  ~RenderWorld() override;

  /// Reads the scene file's "render" block: fog, ambient light and named materials.
  void Configure(const nlohmann::json& settings, const std::string& jsonPath) override;
  /// Applies what Configure read (or the defaults) as the scene becomes active.
  void OnSceneBuilt() override;
  void OnSceneReady() override;
  void LateFrame() override;
  void Render() override;

  Scene& scene() const { return scene_; }
  Renderer* renderer() const { return renderer_; }
  /// The camera that renders, chosen at the last LateFrame (or now when asked earlier).
  Camera* activeCamera();
  /// The first enabled camera tagged "MainCamera", else the active one.
  Camera* mainCamera();
  /// The camera the last visibility pass used (what Render draws), or null.
  Camera* viewCamera() const { return active_; }
  /// Active camera's view-projection and frustum at the last LateFrame.
  const Mat4& viewProjection() const { return viewProjection_; }
  const Frustum& frustum() const { return frustum_; }
  bool hasView() const { return hasView_; }

  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  /// Renderers inside the view at the last visibility pass.
  const std::vector<MeshRenderer*>& visibleRenderers() const { return visible_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  /// Enabled outlines on active objects.
  std::vector<Outline*> outlines() const;
  /// The scene's 2D overlays, in ascending order().
  std::vector<const Overlay2D*> overlays() const;

  // ---- Debug geometry (nav mesh view, paths): kept until ClearDebug ------------------
  void AddDebugTriangles(const std::vector<Vec3>& corners, Rgba color);  ///< 3 corners each
  void AddDebugLines(const std::vector<Vec3>& ends, Rgba color);         ///< 2 ends each
  void ClearDebug();
  struct DebugBatch {
    std::vector<Vec3> points;
    Rgba color;
    bool lines = false;
  };
  const std::vector<DebugBatch>& debugBatches() const { return debug_; }

  // Called by the components.
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(Camera* c);
  void Remove(Camera* c);

  /// Runs the camera choice and visibility pass now (LateFrame calls it). Every renderer is
  /// decided; LateFrame headless decides only those whose objects hear of it.
  void UpdateVisibility() { UpdateVisibility(false); }
  /// The floor plan's culling (empty when the scene has no rooms).
  const RoomCulling& rooms() const { return rooms_; }

 private:
  void ChooseCamera();
  void UpdateVisibility(bool listenersOnly);
  static bool HasListener(MeshRenderer& r);

  Scene& scene_;
  Renderer* renderer_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<MeshRenderer*> visible_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
  std::vector<Handle<SceneObject>> leftView_;  // disabled while visible: told next pass
  // Without a renderer only renderers whose objects hear of visibility are decided; which
  // those are is worked out again when renderers or components come or go.
  std::vector<MeshRenderer*> listening_, deciding_;
  std::uint64_t renderersVersion_ = 0, listeningVersion_ = ~std::uint64_t{0}, listeningAdds_ = 0;
  std::vector<DebugBatch> debug_;
  RenderSettings::Values settings_;
  std::vector<std::pair<std::string, MaterialSettings>> materials_;
  Camera* active_ = nullptr;
  bool hasView_ = false;
  Mat4 viewProjection_;
  Frustum frustum_;
  std::uint64_t serial_ = 0;
  RoomCulling rooms_, roomsRead_;
};

}  // namespace fd
