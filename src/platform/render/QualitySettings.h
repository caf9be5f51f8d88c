#pragma once
// Graphics presets chosen by index (0 Low, 1 Medium, 2 High) and the brightness setting.
// The preset is process-wide and survives scene loads; the renderer applies a change on the
// next frame it draws, all of it at once.
#include <cstdint>
#include <string>
#include <vector>

namespace fd {

struct QualityPreset {
  std::string name;
  float renderScale = 1.0f;   ///< 3D picture size relative to the window
  int msaa = 0;               ///< samples per pixel; 0 or 1: none
  bool shadows = false;       ///< shadow map for the key light
  int shadowResolution = 1024;
  bool mipmaps = true;        ///< trilinear texture filtering
  int anisotropy = 1;         ///< 1: off
  int maxLights = 8;          ///< point and spot lights lit per frame
};

class QualitySettings {
 public:
  /// Picks a preset; an index out of range is clamped to the nearest preset.
  static void SetQualityLevel(int index);
  static int GetQualityLevel();
  static const QualityPreset& current();
  static const std::vector<QualityPreset>& presets();
  /// Replaces the preset table (project data); keeps the level in range.
  static void SetPresets(std::vector<QualityPreset> presets);
  /// Bumped whenever the preset changes.
  static std::uint32_t version();

  /// Picture brightness for bright or dim screens, 1 neutral, clamped to [0.5, 2]. Applied
  /// as a curve in the final pass (never through hardware gamma), so it only touches our window.
  static void SetBrightness(float value);
  static float brightness();

  /// The player's 3D resolution on top of the preset's, clamped to [kMinRenderScale, 1]; the
  /// overlays stay at the window's size.
  static constexpr float kMinRenderScale = 0.5f;
  static void SetRenderScale(float value);
  static float renderScale();
  /// What the 3D picture is drawn at: the preset's scale times the player's.
  static float sceneScale();
};

}  // namespace fd
