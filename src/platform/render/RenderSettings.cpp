/*
 * Turns a scene's JSON look settings into a plain value object, copies such an object into the
 * static fields, and works out how much fog lets through. Read leaves the static fields alone, so
 * a block that fails to parse does not disturb the active look; Apply is the step that changes it.
 * FogVisibility uses the live fields, so a change by game code counts from the next call.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>

#include "platform/core/Reflection.h"

namespace fd {

namespace {
// The codecs take a load context. Read has no scene to look ids up in, so this one runs deferred
// work at once and refuses object references.
struct NoRefs : LoadContext {
  void Defer(std::function<void()> resolve) override { resolve(); }
  SceneObject* FindById(const std::string&, const std::string&, const std::string& path) override {
    detail::Fail(path, "references are not allowed here");
  }
};
}  // namespace

void RenderSettings::Apply(const Values& v) {
  fog = v.fog;
  fogColor = v.fogColor;
  fogMode = v.fogMode;
  fogDensity = v.fogDensity;
  fogStartDistance = v.fogStartDistance;
  fogEndDistance = v.fogEndDistance;
  ambientLight = v.ambientLight;
}

RenderSettings::Values RenderSettings::Read(const nlohmann::json& block, const std::string& path) {
  Values out;
  if (block.is_null()) return out;
  if (!block.is_object()) detail::Fail(path, "expected an object, found " + detail::Describe(block));
  NoRefs ctx;
  for (auto it = block.begin(); it != block.end(); ++it) {
    const std::string& key = it.key();
    const std::string at = path + "/" + key;
    const nlohmann::json& v = it.value();
    if (key == "fog") Codec<bool>::Read(v, out.fog, ctx, at);
    else if (key == "fogColor") Codec<Rgba>::Read(v, out.fogColor, ctx, at);
    else if (key == "fogDensity") Codec<float>::Read(v, out.fogDensity, ctx, at);
    else if (key == "fogStartDistance") Codec<float>::Read(v, out.fogStartDistance, ctx, at);
    else if (key == "fogEndDistance") Codec<float>::Read(v, out.fogEndDistance, ctx, at);
    else if (key == "ambientLight") Codec<Rgba>::Read(v, out.ambientLight, ctx, at);
    else if (key == "fogMode") {
      // A value that is not a string matches no mode name and ends in the same error as a misspelt
      // one.
      std::string m = v.is_string() ? v.get<std::string>() : std::string();
      if (m == "Linear") out.fogMode = FogMode::Linear;
      else if (m == "Exponential") out.fogMode = FogMode::Exponential;
      else if (m == "ExponentialSquared") out.fogMode = FogMode::ExponentialSquared;
      else detail::Fail(at, "expected \"Linear\", \"Exponential\" or \"ExponentialSquared\", found " + detail::Describe(v));
    } else if (key != "materials" && key != "rooms" && key != "portals") {
      // The three keys let through belong to RenderWorld::Configure, which reads the materials and
      // passes the block to RoomCulling.
      detail::Fail(at, "unknown render setting");
    }
  }
  // A negative density would push the exponential mode above 1, growing with distance.
  if (out.fogDensity < 0) detail::Fail(path + "/fogDensity", "must not be negative");
  return out;
}

float RenderSettings::FogVisibility(float distance) {
  if (!fog) return 1.0f;
  switch (fogMode) {
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // When start and end meet or are swapped, the ramp would divide by zero or run backwards, so
      // fog becomes a hard step at the end distance.
      if (span <= 1e-6f) return distance < fogEndDistance ? 1.0f : 0.0f;
      // With start 2 and end 14, distance 8 gives (14 - 8) / 12 = 0.5.
      return Clamp01((fogEndDistance - distance) / span);
    }
    case FogMode::Exponential: return std::exp(-fogDensity * distance);
    case FogMode::ExponentialSquared: {
      // Density 0.16 at distance 5 gives k = 0.8 and a visibility of exp(-0.64), about 0.53.
      float k = fogDensity * distance;
      return std::exp(-k * k);
    }
  }
  return 1.0f;
}

}  // namespace fd
