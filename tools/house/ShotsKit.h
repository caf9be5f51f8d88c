#pragma once
// What the shot tools share: a real window and renderer under the game's own platform, the
// house (or the menu) loaded, frames run at 60 a second, PNGs written into one folder, and the
// player put on a spot. Header-only, one copy per tool.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "player/PlayerController.h"

namespace shots {

struct Spot {
  fd::Vec3 at;       // the player's pivot
  float yaw, pitch;  // pitch > 0 looks down
};

class Shots {
 public:
  /// Keeps the game's files under OUT/home, opens the window and loads the scene with build
  /// index `scene` (1 the house; negative: none yet). Null, with the reason printed, when that
  /// fails.
  static std::unique_ptr<Shots> Open(const std::string& out, int scene = fd::names::scene::kHouse) {
    std::error_code made;
    std::filesystem::create_directories(out, made);  // a missing folder is made, not refused at the first PNG
    if (made) {
      std::fprintf(stderr, "cannot make the folder %s: %s\n", out.c_str(), made.message().c_str());
      return nullptr;
    }
    fd::paths::SetHome(out + "/home");
    fd::names::RegisterLayers();
    fd::app::RegisterAllComponents();
    std::unique_ptr<Shots> s(new Shots(out));
    if (!s->window_.Create({}, nullptr)) return nullptr;
    s->engine_ = std::make_unique<fd::Engine>(fd::Engine::Options{false, 1.0f / 60.0f});
    s->options_.ads = false;  // an interstitial card, timed by the wall clock, would cover shots
    fd::app::InstallPlatform(*s->engine_, s->options_, &s->window_);
    s->engine_->RegisterScene(0, std::string(fd::names::scene::kMenuFile));
    s->engine_->RegisterScene(1, std::string(fd::names::scene::kHouseFile));
    if (scene >= 0 && !s->Load(scene)) return nullptr;
    return s;
  }
  ~Shots() { engine_.reset(); }

  bool Load(int scene) {
    std::string error;
    if (engine_->LoadSceneNow(scene, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  /// Runs n frames; each but the last is presented, so the last is the one a Save reads.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_->Frame(1.0f / 60.0f);
      if (i + 1 < n) window_.Swap();
    }
  }
  void Save(const std::string& name) {
    std::string error, file = out_ + "/" + name + ".png";
    if (!fd::SaveScreenshot(file, &error)) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    window_.Swap();
  }
  /// Runs the intro until the player is handed control (null if he never is).
  fd::SceneObject* WaitForPlayer(int frames = 1200) {
    fd::SceneObject* player = nullptr;
    for (int i = 0; i < frames && !(player = scene().FindWithTag(fd::names::tag::kPlayer)); ++i) Frames(1);
    return player;
  }
  fd::Scene& scene() { return *engine_->activeScene(); }
  fd::Engine& engine() { return *engine_; }
  fd::Window& window() { return window_; }
  /// An object by its id in the scene file, active or not.
  fd::SceneObject* ById(std::string_view id) {
    fd::SceneObject* found = nullptr;
    scene().ForEachObject([&](fd::SceneObject& o) {
      if (!found && o.fileId() == id) found = &o;
    });
    return found;
  }
  template <class T>
  T* Get(std::string_view id) {
    fd::SceneObject* o = ById(id);
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  explicit Shots(std::string out) : out_(std::move(out)) {}
  std::string out_;
  fd::Window window_;
  fd::app::Options options_;
  std::unique_ptr<fd::Engine> engine_;
};

/// Puts the player on a spot, the view and the carried item's hold turned with him.
inline void Place(fd::SceneObject* player, const Spot& s) {
  auto* pc = player->GetComponent<PlayerController>();
  player->SetPosition(s.at);
  pc->cameraSettings.MouseX = s.yaw;
  pc->cameraSettings.MouseY = -s.pitch;
  player->SetRotation(fd::Quat::Euler(0, s.yaw, 0));
  if (auto* cam = pc->cameraSettings.CameraTransform.Get()) cam->SetLocalRotation(fd::Quat::Euler(s.pitch, 0, 0));
  if (auto* gear = pc->GearTransform.Get()) gear->SetRotation(fd::Quat::Euler(s.pitch, s.yaw, 0));
}

}  // namespace shots
