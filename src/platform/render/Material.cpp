/*
 * Keeps surface looks as Material objects and shares them through one process-wide Library. Named
 * materials live in a map that Define fills and Find reads; Get joins the two, so an unknown name
 * still yields a material. Unnamed ones are found by comparing whole MaterialSettings in Intern. A
 * single mutex guards both tables, but setters such as SetFloat do not take it. The codecs turn
 * property lists and material names into scene data and back.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/render/ProceduralTextures.h"

namespace fd {
namespace {

// Starts at 1, so id 0 is not handed out. Atomic, because materials can also be constructed
// outside the library's lock.
std::atomic<std::uint64_t> gNextId{1};

struct Library {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> named;
  // Searched front to back with ==, which compares floats and keywords in order: keywords {a, b}
  // and {b, a} make two materials.
  std::vector<std::pair<MaterialSettings, std::shared_ptr<Material>>> interned;
};

Library& Lib() {
  static Library lib;
  return lib;
}

void Apply(Material& m, const MaterialSettings& s) {
  m.color = s.color;
  m.mainTexture = s.texture;
  m.floats = s.floats;
  m.keywords = s.keywords;
  m.enableInstancing = s.enableInstancing;
}

}  // namespace

Material::Material() : id_(gNextId++) {}
Material::Material(const Material& o)
    : name(o.name), color(o.color), mainTexture(o.mainTexture), floats(o.floats), keywords(o.keywords),
      enableInstancing(o.enableInstancing), id_(gNextId++) {}
// id_ is left out on purpose of identity: the target takes the other's look but stays the same
// material.
Material& Material::operator=(const Material& o) {
  name = o.name;
  color = o.color;
  mainTexture = o.mainTexture;
  floats = o.floats;
  keywords = o.keywords;
  enableInstancing = o.enableInstancing;
  return *this;
}

// Replaces the value in place, so setting a property twice does not list it twice; a new one goes
// to the end.
void Material::SetFloat(std::string_view property, float value) {
  for (auto& [k, v] : floats.items)
    if (k == property) {
      v = value;
      return;
    }
  floats.items.emplace_back(std::string(property), value);
}

float Material::GetFloat(std::string_view property, float fallback) const {
  for (const auto& [k, v] : floats.items)
    if (k == property) return v;
  return fallback;
}

bool Material::HasFloat(std::string_view property) const {
  for (const auto& [k, v] : floats.items)
    if (k == property) return true;
  return false;
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  // Removes every copy, since a list taken from settings may hold a keyword twice. An absent
  // keyword changes nothing.
  keywords.erase(std::remove(keywords.begin(), keywords.end(), keyword), keywords.end());
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

void MaterialSettings::Describe(TypeBuilder<MaterialSettings>& t) {
  t.Field("color", &MaterialSettings::color);
  t.Field("texture", &MaterialSettings::texture);
  t.Field("floats", &MaterialSettings::floats);
  t.Field("keywords", &MaterialSettings::keywords);
  t.Field("enableInstancing", &MaterialSettings::enableInstancing);
  t.Check([](const MaterialSettings& m, const SettingsCheck& c) { CheckTextureSetting(c, "texture", m.texture); });
}

void CheckTextureSetting(const SettingsCheck& check, std::string_view key, const std::string& name) {
  // No texture and a procedural one need no file, so the path and image checks start after this.
  if (name.empty() || IsProceduralTexture(name)) return;
  check.Asset(key, name, FileKind::Texture);
  if (!check.checkingAssets()) return;
  std::string why;
  check.Require(GetTextureImage(name, &why) != nullptr, key, why);
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  auto it = lib.named.find(name);
  return it == lib.named.end() ? nullptr : it->second;
}

// Takes no lock itself: Find and Define each lock the mutex, and one thread may not lock a
// std::mutex twice. The default material is stored under the name, so the next Get finds it.
std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
  if (auto m = Find(name)) return m;
  log::WarnOnce("material:" + std::string(name), "material '" + std::string(name) + "' is not defined; drawing it white");
  return Define(std::string(name), MaterialSettings{});
}

std::shared_ptr<Material> MaterialLibrary::Define(const std::string& name, const MaterialSettings& settings) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // A new name gets an empty slot; an existing one keeps its Material, so whoever holds the
  // pointer sees the new settings.
  std::shared_ptr<Material>& slot = lib.named[name];
  if (!slot) slot = std::make_shared<Material>();
  Apply(*slot, settings);
  slot->name = name;
  return slot;
}

std::shared_ptr<Material> MaterialLibrary::Intern(const MaterialSettings& settings) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Compares the settings given at creation, not the material's present values: equal settings
  // still lead to a shared material that was changed since.
  for (auto& [s, m] : lib.interned)
    if (s == settings) return m;
  auto m = std::make_shared<Material>();
  Apply(*m, settings);
  m->name = settings.texture.empty() ? "Material" : settings.texture;
  lib.interned.emplace_back(settings, m);
  return m;
}

std::vector<std::shared_ptr<Material>> MaterialLibrary::All() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  std::vector<std::shared_ptr<Material>> out;
  for (auto& [n, m] : lib.named) out.push_back(m);
  for (auto& [s, m] : lib.interned) out.push_back(m);
  return out;
}

// The raw pointer outlasts the temporary shared_ptr because the library holds its own reference
// and drops no entries.
Material* MaterialRef::get() const { return name.empty() ? nullptr : MaterialLibrary::Get(name).get(); }

void Codec<MaterialFloats>::Read(const Json& v, MaterialFloats& out, LoadContext& ctx, const std::string& path) {
  if (!v.is_object()) detail::Fail(path, "expected an object of property names and numbers, found " + detail::Describe(v));
  out.items.clear();
  for (auto it = v.begin(); it != v.end(); ++it) {
    float f = 0;
    Codec<float>::Read(it.value(), f, ctx, path + "/" + it.key());
    out.items.emplace_back(it.key(), f);
  }
}

Json Codec<MaterialFloats>::Write(const MaterialFloats& v) {
  Json o = Json::object();
  for (const auto& [k, f] : v.items) o[k] = f;
  return o;
}

void Codec<MaterialRef>::Read(const Json& v, MaterialRef& out, LoadContext&, const std::string& path) {
  // Write stores an empty name as null, so null clears the reference.
  if (v.is_null()) {
    out.name.clear();
    return;
  }
  if (!v.is_string() || v.get<std::string>().empty())
    detail::Fail(path, "expected a material name, found " + detail::Describe(v));
  out.name = v.get<std::string>();
}

}  // namespace fd
