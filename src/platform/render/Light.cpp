/*
 * Stores a light's settings in scene data and reads them back, and enters the light in the scene's
 * RenderWorld while it is enabled.
 */
#include "platform/render/Light.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderWorld.h"

namespace fd {

void Codec<LightType>::Read(const Json& v, LightType& out, LoadContext& ctx, const std::string& path) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "Directional") out = LightType::Directional;
    else if (s == "Point") out = LightType::Point;
    else if (s == "Spot") out = LightType::Spot;
    else detail::Fail(path, "expected \"Directional\", \"Point\" or \"Spot\", found " + detail::Describe(v));
    return;
  }
  int i = 0;
  Codec<int>::Read(v, i, ctx, path);
  // Checked before the cast, because the enum has only these three values: 1 becomes Point, 3 is
  // refused.
  if (i < 0 || i > 2) detail::Fail(path, "light type must be 0, 1 or 2");
  out = static_cast<LightType>(i);
}

Json Codec<LightType>::Write(const LightType& v) {
  switch (v) {
    case LightType::Directional: return "Directional";
    case LightType::Spot: return "Spot";
    // Also covers a value outside the enum, so Read accepts whatever is written here.
    default: return "Point";
  }
}

void Light::Describe(TypeBuilder<Light>& t) {
  t.Still().Field("lightType", &Light::type);  // "type" names the component in scene files
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("spotAngle", &Light::spotAngle);
  t.Field("shadows", &Light::shadows);
}

void Light::OnEnable() {
  // A scene without a RenderWorld leaves the light unentered.
  if (auto* w = scene().System<RenderWorld>()) w->Add(this);
}

void Light::OnDisable() {
  if (world_) world_->Remove(this);
}

}  // namespace fd
