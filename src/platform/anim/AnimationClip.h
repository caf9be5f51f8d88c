#pragma once
// Animation clips: keyframed local position, rotation and scale of descendants found by path,
// float settings of their components, and events that call a named operation.
//
//   { "name": "Walk", "length": 1.0, "loop": true,
//     "curves": [ { "path": "LegL", "property": "rotation", "keys": [[0, [20,0,0]], [0.5, [-20,0,0]], [1, [20,0,0]]] },
//                 { "path": "Overlay", "component": "CanvasGroup", "field": "alpha", "keys": [[0, 0], [1, 1]] } ],
//     "events": [ { "time": 0.25, "op": "PlayStepp" } ] }
//
// Rotations are keyed as Euler degrees and interpolated as rotations (normalised linear).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace fd {

enum class CurveProperty { Position, Rotation, Scale, Field };

struct AnimCurve {
  std::string path;  ///< descendant of the controller's object, "" for the object itself
  CurveProperty property = CurveProperty::Position;
  std::string component, field;  ///< for Field curves: registered type name and setting key
  int width = 3;                 ///< floats per key: 3, 4 for rotations, 1..4 for fields
  std::vector<float> times;
  std::vector<float> values;     ///< width floats per key
  /// Writes the value at time t (clamped to the keys) into out[0..width).
  void Sample(float t, float* out) const;
};

struct AnimEvent {
  float time = 0.0f;
  std::string op;
  Arg arg;
};

struct AnimClip {
  std::string name;
  float length = 1.0f;  ///< seconds
  bool loop = false;
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;  ///< sorted by time
};

/// Reads a clip object; throws SceneDataError naming the JSON path below jsonPath.
std::shared_ptr<AnimClip> ParseAnimClip(const Json& j, const std::string& jsonPath);

/// Reads a constant argument of an event or signal: none, bool, int, float or string.
Arg ParseConstantArg(const Json& j, const std::string& jsonPath);

}  // namespace fd
