#pragma once
// Materials: how a surface looks. Renderers share materials (a change to a shared material
// shows on every renderer using it, and renderers sharing mesh and an instancing material
// draw in one call); a renderer's own material is a copy only it uses.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace fd {

/// Checks a texture setting (key) as the scene loader reads it: a procedural texture, or a
/// clean asset path to an image that loads when assets are checked.
void CheckTextureSetting(const SettingsCheck& check, std::string_view key, const std::string& name);

/// Named float properties ("_Glossiness": 0.4); scene data writes them as a JSON object.
struct MaterialFloats {
  std::vector<std::pair<std::string, float>> items;
  bool operator==(const MaterialFloats&) const = default;
};

/// Keywords and float properties the lit shader understands.
namespace material_keys {
inline constexpr const char* kSpecularOff = "_SPECULARHIGHLIGHTS_OFF";  ///< keyword: no highlights
inline constexpr const char* kGlossiness = "_Glossiness";  ///< 0..1, highlight tightness (default 0.3)
inline constexpr const char* kSpecular = "_Specular";      ///< 0..1, highlight strength (default 0.25)
inline constexpr const char* kEmission = "_Emission";      ///< self-lit share of the colour (default 0)
inline constexpr const char* kUvScale = "_UVScale";        ///< > 0: texture repeats per world unit, mapped from world position
inline constexpr const char* kTiling = "_Tiling";          ///< mesh uv repeat (default 1)
}  // namespace material_keys

class Material {
 public:
  std::string name;
  Rgba color;                      ///< main colour, multiplies the texture
  std::string mainTexture;         ///< procedural name ("wood") or asset image path; empty: white
  MaterialFloats floats;
  std::vector<std::string> keywords;
  bool enableInstancing = false;   ///< renderers sharing this material and a mesh draw in one call

  Material();
  Material(const Material& other);
  Material& operator=(const Material& other);

  /// Process-unique id; a copy gets a new one.
  std::uint64_t id() const { return id_; }

  void SetColor(Rgba c) { color = c; }
  void SetTexture(std::string texture) { mainTexture = std::move(texture); }
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property, float fallback = 0.0f) const;
  bool HasFloat(std::string_view property) const;
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

 private:
  std::uint64_t id_;
};

/// The look a renderer or a scene's material table gives in data.
struct MaterialSettings {
  Rgba color;
  std::string texture;
  MaterialFloats floats;
  std::vector<std::string> keywords;
  bool enableInstancing = false;
  static void Describe(TypeBuilder<MaterialSettings>& t);
  bool operator==(const MaterialSettings&) const = default;
};

/// Process-wide shared materials: named ones from scene files and code, and unnamed ones
/// shared by every renderer whose settings are equal.
class MaterialLibrary {
 public:
  /// The named material, or null.
  static std::shared_ptr<Material> Find(std::string_view name);
  /// The named material, made white when nobody defined it.
  static std::shared_ptr<Material> Get(std::string_view name);
  /// Defines or redefines a named material; an existing one keeps its identity.
  static std::shared_ptr<Material> Define(const std::string& name, const MaterialSettings& settings);
  /// The unnamed material with these settings.
  static std::shared_ptr<Material> Intern(const MaterialSettings& settings);
  /// Every material made so far (for preloading textures).
  static std::vector<std::shared_ptr<Material>> All();
};

/// A reference to a named shared material in scene data (a string name).
struct MaterialRef {
  std::string name;
  /// The material (made white when undefined); null only for an empty name.
  Material* get() const;
  Material* operator->() const { return get(); }
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const MaterialRef&) const = default;
};

template <>
struct Codec<MaterialFloats> {
  static void Read(const Json& v, MaterialFloats& out, LoadContext& ctx, const std::string& path);
  static Json Write(const MaterialFloats& v);
  static void Copy(MaterialFloats& d, const MaterialFloats& s, const CopyContext&) { d = s; }
  static bool Equal(const MaterialFloats& a, const MaterialFloats& b) { return a == b; }
};

template <>
struct Codec<MaterialRef> {
  static void Read(const Json& v, MaterialRef& out, LoadContext& ctx, const std::string& path);
  static Json Write(const MaterialRef& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
  static void Copy(MaterialRef& d, const MaterialRef& s, const CopyContext&) { d = s; }
  static bool Equal(const MaterialRef& a, const MaterialRef& b) { return a == b; }
};

}  // namespace fd
