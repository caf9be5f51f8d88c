#pragma once
// A headless world for the player: virtual devices, real physics, UI, animation and the CPU
// side of rendering, and a player rig built in code on an optional floor.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSetup.h"
#include "player/InputController.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "player/RegisterInput.h"
#include "player/RegisterPlayer.h"
#include "tests/support/TestWorld.h"

namespace player_test {

inline void InstallPlayerWorld(fd::Engine& e) {
  e.AddModule(std::make_unique<fd::InputDevices>(false));
  fd::InstallPhysics(e);
  fd::InstallUi(e);
  fd::InstallAnimation(e);
  fd::InstallRender(e, nullptr);
  fd::TypeRegistry& r = fd::Types();
  fd::RegisterPhysicsComponents(r);
  fd::RegisterUiComponents(r);
  fd::RegisterAnimComponents(r);
  fd::RegisterRenderComponents(r);
  RegisterPlayerInputComponents(r);
  RegisterPlayerComponents(r);
}

// Tuning of the fixture player; the crouch steps overshoot both heights, so the snaps show.
constexpr float kSpeed = 3.0f;
constexpr float kGravity = 6.0f;
constexpr float kStandHeight = 1.6f;
constexpr float kCrouchHeight = 0.85f;
constexpr float kCrouchStep = 0.1f;
constexpr float kCrouchWalk = 1.5f;
constexpr float kSensitivity = 2.0f;
constexpr float kMultiSensi = 1.5f;
constexpr float kGearRate = 6.0f;

struct Player {
  fd::SceneObject* object = nullptr;
  PlayerController* controller = nullptr;
  fd::CharacterCapsule* capsule = nullptr;
  InputController* input = nullptr;
  fd::SceneObject* rig = nullptr;
  fd::SceneObject* camera = nullptr;
  fd::SceneObject* gear = nullptr;
  fd::AnimationController* body = nullptr;
  fd::Image* crouchIcon = nullptr;
};

/// A body controller with the two parameters the player drives.
inline fd::ControllerRef BodyController() {
  return fd::ControllerRef::FromJson(nlohmann::json::parse(R"({
    "parameters": [{"name": "Move", "type": "int"}, {"name": "Fall", "type": "bool"}],
    "layers": [{"name": "Base", "states": [{"name": "Iddle", "clip": {"name": "Iddle", "length": 1, "curves": []}}]}]
  })"), "test-body");
}

/// A static box at y in [-1, 0] wide enough to walk on for a while.
inline fd::SceneObject* AddFloor(fd::Scene& s) {
  fd::SceneObject* floor = s.CreateObject("Floor");
  floor->tag = "Floor";
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<fd::BoxCollider>()->size = {400, 1, 400};
  return floor;
}

/// The player as the house has it: capsule, controller, input, body animation, rig with the
/// main camera, a gear, and the crouch icon on a canvas.
inline Player AddPlayer(fd::Scene& s, fd::Vec3 at = {0, 0.02f, 0}, float yaw = 0) {
  Player p;
  p.object = s.CreateObject("Player");
  p.object->tag = "Player";
  p.object->SetPosition(at);
  p.object->SetRotation(fd::Quat::Euler(0, yaw, 0));
  p.capsule = p.object->AddComponent<fd::CharacterCapsule>();
  p.input = p.object->AddComponent<InputController>();
  p.body = p.object->AddComponent<fd::AnimationController>();
  p.body->controller = BodyController();
  p.object->AddComponent<PlayerAnimation>()->anim = p.body;

  p.rig = s.CreateObject("Rig", p.object);
  p.rig->SetLocalPosition({0, kStandHeight, 0});
  p.camera = s.CreateObject("Camera", p.rig);
  p.camera->tag = "MainCamera";
  p.camera->AddComponent<fd::Camera>();
  // The gear trails the view on its own, so it is not parented to the body.
  p.gear = s.CreateObject("Gear");
  p.gear->SetPosition(at + fd::Vec3{0.3f, kStandHeight - 0.3f, 0.4f});

  fd::SceneObject* canvas = s.CreateObject("Controls");
  canvas->AddComponent<fd::Canvas>();
  canvas->AddComponent<fd::RectTransform>();
  fd::SceneObject* icon = s.CreateObject("CrouchIcon", canvas);
  icon->AddComponent<fd::RectTransform>();
  p.crouchIcon = icon->AddComponent<fd::Image>();
  p.crouchIcon->picture.name = "circle";

  auto* c = p.controller = p.object->AddComponent<PlayerController>();
  c->speed = kSpeed;
  c->gravityForce = kGravity;
  c->cameraSettings.CameraTransform = p.camera;
  c->cameraSettings.Sensitivity = kSensitivity;
  c->cameraSettings.MultiSensi = kMultiSensi;
  c->GearTransform = p.gear;
  c->gearDelayRot = kGearRate;
  c->CrouChTransform = p.rig;
  c->CrouchCamera = kCrouchHeight;
  c->SpeedCrouch = kCrouchStep;
  c->SpeedWallkCrouch = kCrouchWalk;
  c->imageCrouch = p.crouchIcon;
  c->crouchSprite.name = "ring";
  c->onUpSprite.name = "knob";
  return p;
}

inline fd::VirtualDevices& Devices() { return fd::InputDevices::Get()->virtualDevices(); }

/// Puts the class-wide flags back: they live for the process, and so does a test binary.
struct FlagGuard {
  ~FlagGuard() {
    PlayerController::canMove = true;
    PlayerController::isHidding = false;
  }
};

}  // namespace player_test
