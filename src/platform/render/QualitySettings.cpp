#include "platform/render/QualitySettings.h"

#include <algorithm>

namespace fd {
namespace {

struct State {
  // Low keeps the picture cheap on weak phones: half the 3D resolution is a quarter of the
  // lit pixels, and softer edges under the full-size overlays. High adds the key light's
  // shadow and MSAA.
  std::vector<QualityPreset> presets = {
      {"Low", 0.5f, 0, false, 512, false, 1, 4},
      {"Medium", 1.0f, 0, false, 1024, false, 1, 8},
      {"High", 1.0f, 4, true, 2048, true, 8, 8},
  };
  int level = 1;
  std::uint32_t version = 1;
  float brightness = 1.0f;
  float renderScale = 1.0f;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void QualitySettings::SetQualityLevel(int index) {
  State& s = S();
  // With three presets, 7 becomes 2 and -1 becomes 0.
  int clamped = std::clamp(index, 0, static_cast<int>(s.presets.size()) - 1);
  s.level = clamped;
  ++s.version;
}

int QualitySettings::GetQualityLevel() { return S().level; }
const QualityPreset& QualitySettings::current() { return S().presets[static_cast<std::size_t>(S().level)]; }
const std::vector<QualityPreset>& QualitySettings::presets() { return S().presets; }

void QualitySettings::SetPresets(std::vector<QualityPreset> presets) {
  // An empty table would leave current() nothing to index.
  if (presets.empty()) return;
  State& s = S();
  s.presets = std::move(presets);
  // The new table may be shorter: level 2 with two presets becomes 1.
  s.level = std::clamp(s.level, 0, static_cast<int>(s.presets.size()) - 1);
  ++s.version;
}

std::uint32_t QualitySettings::version() { return S().version; }

// Leaves the version alone, since brightness is not part of a preset.
void QualitySettings::SetBrightness(float value) { S().brightness = std::clamp(value, 0.5f, 2.0f); }
float QualitySettings::brightness() { return S().brightness; }

void QualitySettings::SetRenderScale(float value) { S().renderScale = std::clamp(value, kMinRenderScale, 1.0f); }
float QualitySettings::renderScale() { return S().renderScale; }
float QualitySettings::sceneScale() {
  return std::clamp(current().renderScale * S().renderScale, kMinRenderScale * kMinRenderScale, 1.0f);
}

}  // namespace fd
