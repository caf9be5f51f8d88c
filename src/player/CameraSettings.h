#pragma once
// CameraSettings: the view angles the mouse and touch looks accumulate, and the sensitivity
// the pause screen's slider changes. Held by value in PlayerController.
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

struct CameraSettings {
  fd::Handle<fd::SceneObject> CameraTransform;
  float Sensitivity = 0;
  float MultiSensi = 0;
  float MouseX = 0;
  float MouseY = 0;

  /// MouseX = axis.x, MouseY = axis.y.
  void SetRotation(fd::Vec2 axis) {
    MouseX = axis.x;
    MouseY = axis.y;
  }

  static void Describe(fd::TypeBuilder<CameraSettings>& t) {
    t.Field("CameraTransform", &CameraSettings::CameraTransform);
    t.Field("Sensitivity", &CameraSettings::Sensitivity);
    t.Field("MultiSensi", &CameraSettings::MultiSensi);
    t.Field("MouseX", &CameraSettings::MouseX);
    t.Field("MouseY", &CameraSettings::MouseY);
  }
};

/// One look step shared by the mouse and the touch look: turns the angles by d pixels of this
/// frame's motion (1/60 s x time scale per pixel, whatever the frame rate), pitches the camera,
/// yaws body and eases gear (may be null) towards the view at gearDelayRot per second of deltaTime.
void LookStep(CameraSettings& settings, fd::SceneObject& body, fd::SceneObject* gear, float gearDelayRot, fd::Vec2 d,
              float deltaTime);
