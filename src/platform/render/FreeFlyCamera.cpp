/*
 * Flies a camera from keyboard and mouse, and can draw the navigation mesh as debug geometry.
 * Update turns input into a move and a look for Fly, then refreshes the navigation picture if
 * needed. The geometry comes from one source function shared by all viewers, and an empty one
 * draws nothing. A module adds a viewer object to each scene as it becomes active.
 */
#include "platform/render/FreeFlyCamera.h"

#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"

namespace fd {
namespace {

FreeFlyCamera::NavSource& Source() {
  static FreeFlyCamera::NavSource source;
  return source;
}

}  // namespace

void FreeFlyCamera::Describe(TypeBuilder<FreeFlyCamera>& t) {
  t.Field("speed", &FreeFlyCamera::speed);
  t.Field("fastMultiplier", &FreeFlyCamera::fastMultiplier);
  t.Field("lookSensitivity", &FreeFlyCamera::lookSensitivity);
  t.Field("showNavMesh", &FreeFlyCamera::showNavMesh);
  t.Op("ToggleNavMesh", &FreeFlyCamera::ToggleNavMesh);
}

void FreeFlyCamera::SetNavSource(NavSource source) { Source() = std::move(source); }

void FreeFlyCamera::Start() {
  Vec3 e = gameObject().eulerAngles();
  yaw_ = e.y;
  // Brings the pitch into the signed range that Fly clamps: 350 becomes -10. Left at 350, it would
  // snap to 89 on the first frame.
  pitch_ = e.x > 180.0f ? e.x - 360.0f : e.x;
  if (showNavMesh) RefreshNavView();
}

void FreeFlyCamera::Fly(Vec3 move, Vec2 look, bool fast, float seconds) {
  yaw_ += look.x;
  pitch_ = Clamp(pitch_ + look.y, -89.0f, 89.0f);
  // Set before the axes are read below, so the step already follows this frame's look.
  gameObject().SetRotation(Quat::Euler(pitch_, yaw_, 0.0f));
  SceneObject& o = gameObject();
  // Up and down follow the world axis, not the camera's tilt. The sum is not normalised, so a
  // diagonal is faster than a single direction.
  Vec3 step = o.right() * move.x + Vec3::Up() * move.y + o.forward() * move.z;
  o.Translate(step * (speed * (fast ? fastMultiplier : 1.0f) * seconds));
}

void FreeFlyCamera::ToggleNavMesh() {
  showNavMesh = !showNavMesh;
  RefreshNavView();
}

void FreeFlyCamera::RefreshNavView() {
  auto* world = scene().System<RenderWorld>();
  if (!world) return;
  // Cleared before the early return, so switching the view off also removes what was drawn.
  world->ClearDebug();
  if (!showNavMesh || !Source()) return;
  std::vector<Vec3> tris, lines;
  Source()(scene(), tris, lines);
  world->AddDebugTriangles(tris, {0.1f, 0.8f, 0.9f, 0.35f});
  world->AddDebugLines(lines, {1.0f, 0.55f, 0.1f, 1.0f});
}

void FreeFlyCamera::Update() {
  InputDevices* in = InputDevices::Get();
  if (!in) return;
  const KeyboardState& k = in->keyboard();
  const MouseState& m = in->mouse();
  // Opposite keys held together cancel to 0.
  Vec3 move{(k.IsDown(Key::D) ? 1.0f : 0.0f) - (k.IsDown(Key::A) ? 1.0f : 0.0f),
            (k.IsDown(Key::E) ? 1.0f : 0.0f) - (k.IsDown(Key::Q) ? 1.0f : 0.0f),
            (k.IsDown(Key::W) ? 1.0f : 0.0f) - (k.IsDown(Key::S) ? 1.0f : 0.0f)};
  // Mouse y grows downwards, and a positive pitch looks down: the two agree.
  Vec2 look = m.present ? Vec2{m.delta.x * lookSensitivity, m.delta.y * lookSensitivity} : Vec2{};
  bool fast = k.IsDown(Key::LeftShift) || k.IsDown(Key::RightShift);
  Fly(move, look, fast, GameClock().unscaledDeltaTime());
  // A toggle already refreshes the view, so the periodic refresh, one frame in 15, is skipped on
  // that frame.
  if (k.WasPressedThisFrame(Key::N)) ToggleNavMesh();
  // The navigation view follows agents' paths, so refresh it while it is on.
  else if (showNavMesh && GameClock().frameCount() % 15 == 0) RefreshNavView();
}

namespace {

class SceneViewerModule : public EngineModule {
 public:
  void OnSceneActivated(Scene& scene) override {
    Camera* main = nullptr;
    // Looked up before the viewer's own camera is added, because in a scene without a tagged
    // camera the lookup could otherwise return the viewer itself.
    if (auto* w = scene.System<RenderWorld>()) main = w->mainCamera();
    SceneObject* o = scene.CreateObject("SceneViewer");
    if (main) o->SetPositionAndRotation(main->gameObject().position(), main->gameObject().rotation());
    else o->SetPosition({0, 1.7f, 0});
    auto* cam = o->AddComponent<Camera>();
    cam->depth = 1000.0f;  // above every scene camera, so the viewer always renders
    if (main) {
      cam->fieldOfView = main->fieldOfView;
      cam->backgroundColor = main->backgroundColor;
    }
    o->AddComponent<FreeFlyCamera>();
  }
};

}  // namespace

void InstallSceneViewer(Engine& engine) { engine.AddModule(std::make_unique<SceneViewerModule>()); }

}  // namespace fd
