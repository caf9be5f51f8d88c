/*
 * Reads scene JSON into typed fields, writes them back, and finds types and operations by name,
 * all from the tables held in TypeInfo. ReadFields matches each JSON key to a field, whose reader
 * leads to one of the Codec functions; RunChecks then tests the settings as a whole, so it has to
 * come after. Bad data ends in detail::Fail, which throws a SceneDataError carrying the JSON path.
 * TypeRegistry owns the component tables, and CallOp goes through a component's table to run an
 * operation.
 */
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace fd {

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
  }
  return "?";
}

// Writes out only on success. Int and float convert to each other, while bool and string must
// match exactly.
bool CoerceArg(const Arg& in, ArgKind kind, Arg& out) {
  switch (kind) {
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&in)) { out = *b; return true; }
      return false;
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&in)) { out = *i; return true; }
      // The round trip through int lets only whole values pass: 2.0 becomes 2, but 2.5 comes back
      // as 2.0 and is refused.
      if (auto* f = std::get_if<float>(&in); f && *f == static_cast<float>(static_cast<int>(*f))) {
        out = static_cast<int>(*f);
        return true;
      }
      return false;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&in)) { out = *f; return true; }
      if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
      return false;
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&in)) { out = *s; return true; }
      return false;
    case ArgKind::Object:
      if (auto* h = std::get_if<Handle<SceneObject>>(&in)) { out = *h; return true; }
      // No argument counts as an empty handle, so an operation on an object can be called without
      // naming one.
      if (std::holds_alternative<std::monostate>(in)) { out = Handle<SceneObject>(); return true; }
      return false;
  }
  return false;
}

// Returns the problem as text, and an empty string when the path is acceptable. It looks only at
// the characters and never at the disk.
std::string CheckAssetPath(std::string_view p) {
  if (p.empty()) return "empty asset path";
  if (p.size() > 512) return "asset path too long";
  if (p.front() == '/' || p.front() == '\\' || p.find(':') != std::string_view::npos)
    return "asset path '" + std::string(p) + "' must be relative to the asset folder";
  if (p.find('\\') != std::string_view::npos) return "asset path '" + std::string(p) + "' uses backslashes";
  // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would be
  // taken for control characters.
  for (char c : p)
    if (static_cast<unsigned char>(c) < 0x20) return "asset path contains a control character";
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    std::string_view part = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Only a whole part equal to ".." is refused: "a/../b" fails, while "a/..b" passes.
    if (part == "..") return "asset path '" + std::string(p) + "' leaves the asset folder";
    if (part.empty() && end != std::string_view::npos) return "asset path '" + std::string(p) + "' has an empty part";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

// The first match wins, so if a key is in the table twice, the entry added earlier is the one that
// gets read.
const FieldInfo* TypeInfo::FindField(std::string_view key) const {
  for (const FieldInfo& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const OpInfo& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

namespace detail {

void Fail(const std::string& path, const std::string& problem) { throw SceneDataError(path, problem); }

std::string Describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = v.get<std::string>();
      // Long strings are cut to 40 bytes, and lists and objects are only named, to keep error
      // messages short.
      if (s.size() > 40) s = s.substr(0, 40) + "...";
      return "\"" + s + "\"";
    }
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: {
      double d = v.get<double>();
      if (!std::isfinite(d)) return "a number out of range";
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    default: return v.dump();
  }
}

double ReadNumber(const Json& v, const std::string& path, double lo, double hi) {
  if (!v.is_number()) Fail(path, "expected a number, found " + Describe(v));
  double d = v.get<double>();
  // Tested before the range because comparisons with NaN are false, so NaN would slip through the
  // next line.
  if (!std::isfinite(d)) Fail(path, "number is not finite");
  if (d < lo || d > hi) Fail(path, "number " + Describe(v) + " is out of bounds");
  return d;
}

// Accepts n numbers, or n2 when that is not zero. Entries of out beyond the list's length keep the
// caller's values, which is how a three-number colour keeps its alpha of 1.
static void ReadFloats(const Json& v, const std::string& path, float* out, std::size_t n, std::size_t n2 = 0) {
  if (!v.is_array() || (v.size() != n && v.size() != (n2 ? n2 : n)))
    Fail(path, "expected a list of " + std::to_string(n) + (n2 ? " or " + std::to_string(n2) : "") + " numbers, found " + Describe(v));
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The element's path only for a message: every position, rotation and scale of a scene
    // comes through here.
    const Json& e = v[i];
    if (e.is_number()) {
      double d = e.get<double>();
      if (std::isfinite(d) && d >= -kWorldBound && d <= kWorldBound) {
        out[i] = static_cast<float>(d);
        continue;
      }
    }
    // An element gets here only after failing one of the tests that ReadNumber repeats, so this
    // call throws, now with the element's own path.
    out[i] = static_cast<float>(ReadNumber(e, path + "/" + std::to_string(i), -kWorldBound, kWorldBound));
  }
}

// Keys absent from the JSON leave their fields as they were. The JSON library iterates objects in
// sorted key order, not table order, so no field's reader may depend on another field; such rules
// belong in the type's checks.
void ReadFields(const TypeInfo& info, void* self, const Json& v, LoadContext& ctx, const std::string& path) {
  if (!v.is_object()) Fail(path, "expected an object, found " + Describe(v));
  for (auto it = v.begin(); it != v.end(); ++it) {
    const FieldInfo* f = info.FindField(it.key());
    if (!f) Fail(path + "/" + it.key(), "unknown setting '" + it.key() + "'");
    f->read(self, it.value(), ctx, path + "/" + it.key());
  }
}

void RunChecks(const TypeInfo& info, const void* self, LoadContext& ctx, const std::string& path) {
  if (info.checks.empty()) return;
  SettingsCheck check(ctx, path);
  for (const auto& c : info.checks) c(self, check);
}

// Fields equal to their defaults are left out, so reading the result into a default object
// restores the rest. With null defaults every field is written.
Json WriteFields(const TypeInfo& info, const void* self, const void* defaults) {
  Json out = Json::object();
  for (const FieldInfo& f : info.fields)
    if (!defaults || !f.equal(self, defaults)) out[f.key] = f.write(self);
  return out;
}

}  // namespace detail

void SettingsCheck::Require(bool ok, std::string_view key, const std::string& problem) const {
  if (!ok) detail::Fail(path_ + "/" + std::string(key), problem);
}

void SettingsCheck::Asset(std::string_view key, std::string_view assetPath, FileKind kind) const {
  std::string where = path_ + "/" + std::string(key);
  std::string problem = CheckAssetPath(assetPath);
  if (!problem.empty()) detail::Fail(where, problem);
  // The path's shape is checked on every load, but whether the file exists is up to the context:
  // the base LoadContext does nothing here.
  ctx_.RequireAsset(assetPath, kind, where);
}

void Codec<std::string>::Read(const Json& v, std::string& out, LoadContext&, const std::string& path) {
  if (!v.is_string()) detail::Fail(path, "expected a string, found " + detail::Describe(v));
  out = v.get<std::string>();
  if (out.size() > 65536) detail::Fail(path, "string too long");
}

void Codec<AssetPath>::Read(const Json& v, AssetPath& out, LoadContext& ctx, const std::string& path) {
  if (!v.is_string()) detail::Fail(path, "expected an asset path, found " + detail::Describe(v));
  std::string p = v.get<std::string>();
  // An empty path is allowed and means no file; CheckAssetPath would refuse it.
  if (!p.empty()) {
    std::string problem = CheckAssetPath(p);
    if (!problem.empty()) detail::Fail(path, problem);
    ctx.RequireAsset(p, FileKind::Text, path);
  }
  out.path = std::move(p);
}

void Codec<Vec2>::Read(const Json& v, Vec2& out, LoadContext&, const std::string& path) {
  float f[2];
  detail::ReadFloats(v, path, f, 2);
  out = {f[0], f[1]};
}

void Codec<Vec3>::Read(const Json& v, Vec3& out, LoadContext&, const std::string& path) {
  float f[3];
  detail::ReadFloats(v, path, f, 3);
  out = {f[0], f[1], f[2]};
}

void Codec<Quat>::Read(const Json& v, Quat& out, LoadContext&, const std::string& path) {
  float f[4] = {0, 0, 0, 1};
  detail::ReadFloats(v, path, f, 3, 4);
  // The list's length picks the meaning: three numbers are Euler angles, four a quaternion.
  if (v.size() == 3) {
    out = Quat::Euler(f[0], f[1], f[2]);
  } else {
    Quat q{f[0], f[1], f[2], f[3]};
    float len = std::sqrt(Dot(q, q));
    // Any other length is scaled to one, so [0, 0, 0, 2] reads as [0, 0, 0, 1]; near zero there is
    // no direction left to scale.
    if (len < 1e-6f) detail::Fail(path, "rotation quaternion has zero length");
    out = q.Normalized();
  }
}

void Codec<Rgba>::Read(const Json& v, Rgba& out, LoadContext&, const std::string& path) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto hex = [&](std::size_t i) -> float {
      auto d = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        detail::Fail(path, "bad colour '" + s + "'");
      };
      // Two digits make one channel: in "#ff8000" the green pair "80" is 8 * 16 + 0 = 128, and 128
      // / 255 is about 0.502.
      return float(d(s[i]) * 16 + d(s[i + 1])) / 255.0f;
    };
    // The length has to be checked before hex runs, since hex indexes the string without looking
    // at its size.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') detail::Fail(path, "expected a colour like \"#rrggbb\", found " + detail::Describe(v));
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  float f[4] = {1, 1, 1, 1};
  detail::ReadFloats(v, path, f, 3, 4);
  // Lists may hold channels up to 16, whereas the hex form cannot go above 1.
  for (float c : f)
    if (c < 0 || c > 16) detail::Fail(path, "colour channel out of range");
  out = {f[0], f[1], f[2], f[3]};
}

// ---- registry ------------------------------------------------------------------------

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // Kept because info is empty after the move below. The table lives on the heap, so this address
  // stays valid when the maps grow.
  const TypeInfo* raw = info.get();
  byType_[info->type] = raw;
  // byName_ owns the table and byType_ only points to it. Each name must belong to one type:
  // assigning over a used name would destroy a table that byType_ still points to.
  byName_[info->name] = std::move(info);
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : byName_) out.push_back(name);
  // The map has no fixed order, so sorting keeps messages the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

TypeRegistry& Types() {
  // Built on the first call, so registration works even from code that runs during static
  // initialisation.
  static TypeRegistry registry;
  return registry;
}

// True means the operation was found, not that its method ran: the wrapper made by TypeBuilder::Op
// returns quietly when CoerceArg refuses the argument.
bool CallOp(Component& component, std::string_view op, const Arg& arg) {
  const TypeInfo* t = component.type();
  if (!t) return false;
  const OpInfo* o = t->FindOp(op);
  if (!o) return false;
  // The wrapper casts its void pointer straight to the described class, so self must first convert
  // the Component pointer; the two addresses can differ under multiple inheritance.
  o->call(t->self(&component), arg);
  return true;
}

}  // namespace fd
