#pragma once
// A light: directional (a sun or moon, along the object's +Z), point (all around, up to
// range) or spot (a cone along +Z).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

/// Scene data writes the type (key "lightType") as "Directional", "Point" or "Spot" (or 0, 1, 2).
template <>
struct Codec<LightType> {
  static void Read(const Json& v, LightType& out, LoadContext& ctx, const std::string& path);
  static Json Write(const LightType& v);
  static void Copy(LightType& d, const LightType& s, const CopyContext&) { d = s; }
  static bool Equal(const LightType& a, const LightType& b) { return a == b; }
};

class RenderWorld;

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Rgba color;
  float intensity = 1.0f;
  float range = 10.0f;       ///< point and spot: no light beyond this distance
  float spotAngle = 30.0f;   ///< spot: full cone angle in degrees
  bool shadows = false;      ///< the key light: casts shadows on presets that have them

  static void Describe(TypeBuilder<Light>& t);
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  RenderWorld* world_ = nullptr;
};

}  // namespace fd
