#pragma once
// Scene-wide look: fog and ambient light. Every scene load resets them to the scene file's
// "render" settings (or the defaults below); game code may change them at any time
// (dark mode switches fog on).
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace fd {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

/// One scene's values, read at load and applied when the scene becomes active.
struct RenderSettingsValues {
  bool fog = false;
  Rgba fogColor{0.012f, 0.012f, 0.016f, 1.0f};
  FogMode fogMode = FogMode::ExponentialSquared;
  /// Used by the exponential modes: visibility is exp(-(density * distance)^k).
  float fogDensity = 0.16f;
  /// Used by the linear mode: no fog before start, full fog at end.
  float fogStartDistance = 2.0f;
  float fogEndDistance = 14.0f;
  /// Light every surface receives from everywhere.
  Rgba ambientLight{0.05f, 0.05f, 0.06f, 1.0f};
};

struct RenderSettings {
  using Values = RenderSettingsValues;

  // The active scene's values; game code may change them (dark mode switches fog on).
  static inline bool fog = Values{}.fog;
  static inline Rgba fogColor = Values{}.fogColor;
  static inline FogMode fogMode = Values{}.fogMode;
  static inline float fogDensity = Values{}.fogDensity;
  static inline float fogStartDistance = Values{}.fogStartDistance;
  static inline float fogEndDistance = Values{}.fogEndDistance;
  static inline Rgba ambientLight = Values{}.ambientLight;

  /// Back to the defaults.
  static void Reset() { Apply(Values{}); }
  static void Apply(const Values& v);
  /// Reads a scene's "render" block (fog, fogColor, fogMode, fogDensity, fogStartDistance,
  /// fogEndDistance, ambientLight); unknown keys other than "materials" are refused with
  /// SceneDataError. A null block gives the defaults.
  static Values Read(const nlohmann::json& block, const std::string& jsonPath);
  /// How much of a surface's colour survives fog at a distance (1: no fog).
  static float FogVisibility(float distance);
};

}  // namespace fd
