#pragma once
// Reflection: one Describe per component (or plain record) lists its scene settings and the
// operations that data may call by name. The scene loader, delayed calls, scene events and UI
// bindings all read that one table.
//
//   static void Describe(TypeBuilder<WifeIA>& t) {
//     t.Field("followSpeed", &WifeIA::followSpeed);
//     t.Op("SetTarget", &WifeIA::SetTarget);
//   }
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FileReader.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace fd {

using Json = nlohmann::json;
class Component;
class SceneObject;

/// Largest coordinate or setting magnitude scene data may hold.
constexpr double kWorldBound = 1.0e6;

/// A problem in scene data: where (a JSON path) and what.
class SceneDataError : public std::runtime_error {
 public:
  SceneDataError(std::string path, std::string problem)
      : std::runtime_error(path + ": " + problem), path_(std::move(path)), problem_(std::move(problem)) {}
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_, problem_;
};

/// What reading scene data needs from the loader: object ids and deferred reference resolution.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Runs resolve after every object of the scene exists (references may point forward).
  virtual void Defer(std::function<void()> resolve) = 0;
  /// The object with this file id (tried inside scope first); throws SceneDataError naming path when none.
  virtual SceneObject* FindById(const std::string& id, const std::string& scope, const std::string& path) = 0;
  /// The prefab instance scope of the object being read; ids are looked up inside it first.
  virtual std::string Scope() const { return {}; }
  /// True when the loader checks that every file the settings name exists (--check-scene);
  /// a load for play leaves that to each file's first use.
  virtual bool checkingAssets() const { return false; }
  /// When checking assets: throws SceneDataError naming path unless assetPath is a regular
  /// file inside the asset folder.
  virtual void RequireAsset(std::string_view assetPath, FileKind kind, const std::string& path) {
    (void)assetPath;
    (void)kind;
    (void)path;
  }
};

/// What a type's own check (TypeBuilder::Check) may ask of the settings just read.
class SettingsCheck {
 public:
  SettingsCheck(LoadContext& ctx, const std::string& path) : ctx_(ctx), path_(path) {}
  /// Refuses the scene at setting key, with problem, unless ok.
  void Require(bool ok, std::string_view key, const std::string& problem) const;
  /// Setting key names a file of kind under assets/: a clean relative path, and a file that
  /// can be read when the loader checks assets.
  void Asset(std::string_view key, std::string_view assetPath, FileKind kind) const;
  bool checkingAssets() const { return ctx_.checkingAssets(); }

 private:
  LoadContext& ctx_;
  const std::string& path_;
};

/// Maps originals to copies while an object tree is copied.
struct CopyContext {
  std::unordered_map<const Object*, Object*> map;
  template <class T>
  T* Map(T* original) const {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it == map.end() ? original : static_cast<T*>(it->second);
  }
};

/// A constant or dynamic argument of an operation called by name.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Handle<SceneObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind kind);
/// Converts an argument to kind where that is lossless (an int to a float); false otherwise.
bool CoerceArg(const Arg& in, ArgKind kind, Arg& out);

/// A path to a file under assets/: relative, no "..", no absolute paths.
struct AssetPath {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const AssetPath&) const = default;
};
/// Checks an asset path's shape; returns the problem, or empty when it is fine.
std::string CheckAssetPath(std::string_view path);

// ---- Type information ---------------------------------------------------------------

struct FieldInfo {
  std::string key;
  std::function<void(void* self, const Json& value, LoadContext& ctx, const std::string& path)> read;
  std::function<Json(const void* self)> write;
  std::function<void(void* dst, const void* src, const CopyContext& ctx)> copy;
  std::function<bool(const void* a, const void* b)> equal;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* self, const Arg& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // null for records and abstract types
  void* (*self)(Component*) = nullptr;                 // component -> described class
  const void* (*constSelf)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool hearsVisibility = true;  // overrides OnBecameVisible or OnBecameInvisible
  bool still = false;           // never moves, switches off or re-dresses its object (see TypeBuilder::Still)
  /// Checks of the settings as a whole, run once they are all read.
  std::vector<std::function<void(const void* self, const SettingsCheck& check)>> checks;
  const FieldInfo* FindField(std::string_view key) const;
  const OpInfo* FindOp(std::string_view name) const;
};

// ---- Codecs: how one field type is read, written, copied and compared ----------------

template <class T, class = void>
struct Codec;

namespace detail {
[[noreturn]] void Fail(const std::string& path, const std::string& problem);
double ReadNumber(const Json& v, const std::string& path, double lo, double hi);
std::string Describe(const Json& v);
}  // namespace detail

template <>
struct Codec<bool> {
  static void Read(const Json& v, bool& out, LoadContext&, const std::string& path) {
    if (!v.is_boolean()) detail::Fail(path, "expected true or false, found " + detail::Describe(v));
    out = v.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
  static void Copy(bool& d, const bool& s, const CopyContext&) { d = s; }
  static bool Equal(const bool& a, const bool& b) { return a == b; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& v, T& out, LoadContext&, const std::string& path) {
    if constexpr (std::is_integral_v<T>) {
      double d = detail::ReadNumber(v, path, static_cast<double>(std::numeric_limits<T>::lowest()),
                                    static_cast<double>(std::numeric_limits<T>::max()));
      if (d != std::floor(d)) detail::Fail(path, "expected a whole number, found " + detail::Describe(v));
      out = static_cast<T>(d);
    } else {
      out = static_cast<T>(detail::ReadNumber(v, path, -kWorldBound, kWorldBound));
    }
  }
  static Json Write(const T& v) { return v; }
  static void Copy(T& d, const T& s, const CopyContext&) { d = s; }
  static bool Equal(const T& a, const T& b) { return a == b; }
};

template <>
struct Codec<std::string> {
  static void Read(const Json& v, std::string& out, LoadContext&, const std::string& path);
  static Json Write(const std::string& v) { return v; }
  static void Copy(std::string& d, const std::string& s, const CopyContext&) { d = s; }
  static bool Equal(const std::string& a, const std::string& b) { return a == b; }
};

template <>
struct Codec<AssetPath> {
  static void Read(const Json& v, AssetPath& out, LoadContext&, const std::string& path);
  static Json Write(const AssetPath& v) { return v.path; }
  static void Copy(AssetPath& d, const AssetPath& s, const CopyContext&) { d = s; }
  static bool Equal(const AssetPath& a, const AssetPath& b) { return a == b; }
};

template <>
struct Codec<Vec2> {
  static void Read(const Json& v, Vec2& out, LoadContext&, const std::string& path);
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
  static void Copy(Vec2& d, const Vec2& s, const CopyContext&) { d = s; }
  static bool Equal(const Vec2& a, const Vec2& b) { return a == b; }
};

template <>
struct Codec<Vec3> {
  static void Read(const Json& v, Vec3& out, LoadContext&, const std::string& path);
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static void Copy(Vec3& d, const Vec3& s, const CopyContext&) { d = s; }
  static bool Equal(const Vec3& a, const Vec3& b) { return a == b; }
};

/// Rotations are written as Euler degrees [x, y, z]; four numbers are read as a quaternion.
template <>
struct Codec<Quat> {
  static void Read(const Json& v, Quat& out, LoadContext&, const std::string& path);
  static Json Write(const Quat& v) {
    Vec3 e = v.EulerAngles();
    return Json::array({e.x, e.y, e.z});
  }
  static void Copy(Quat& d, const Quat& s, const CopyContext&) { d = s; }
  static bool Equal(const Quat& a, const Quat& b) { return a == b; }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Rgba> {
  static void Read(const Json& v, Rgba& out, LoadContext&, const std::string& path);
  static Json Write(const Rgba& v) { return Json::array({v.r, v.g, v.b, v.a}); }
  static void Copy(Rgba& d, const Rgba& s, const CopyContext&) { d = s; }
  static bool Equal(const Rgba& a, const Rgba& b) { return a == b; }
};

/// Enums are read from their underlying integer.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Read(const Json& v, E& out, LoadContext& ctx, const std::string& path) {
    U u{};
    Codec<U>::Read(v, u, ctx, path);
    out = static_cast<E>(u);
  }
  static Json Write(const E& v) { return static_cast<U>(v); }
  static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
  static bool Equal(const E& a, const E& b) { return a == b; }
};

// Handles are resolved after the whole scene exists; see SceneObject.h for the bodies.
template <class T>
struct Codec<Handle<T>> {
  static void Read(const Json& v, Handle<T>& out, LoadContext& ctx, const std::string& path);
  static Json Write(const Handle<T>& v);
  static void Copy(Handle<T>& d, const Handle<T>& s, const CopyContext& ctx) { d.Reset(ctx.Map(s.Get())); }
  static bool Equal(const Handle<T>& a, const Handle<T>& b) { return a.Get() == b.Get(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& v, std::vector<T>& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_array()) detail::Fail(path, "expected a list, found " + detail::Describe(v));
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) Codec<T>::Read(v[i], out[i], ctx, path + "/" + std::to_string(i));
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, const CopyContext& ctx) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(d[i], s[i], ctx);
  }
  static bool Equal(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Codec<T>::Equal(a[i], b[i])) return false;
    return true;
  }
};

template <class T>
class TypeBuilder;

template <class T>
concept DescribedRecord = !std::is_base_of_v<Component, T> && requires(TypeBuilder<T>& b) { T::Describe(b); };

/// The type table of a described record (built once).
template <class R>
const TypeInfo& RecordInfo();

/// Plain records with their own Describe (CameraSettings and the like) nest as JSON objects.
template <DescribedRecord R>
struct Codec<R> {
  static void Read(const Json& v, R& out, LoadContext& ctx, const std::string& path);
  static Json Write(const R& v);
  static void Copy(R& d, const R& s, const CopyContext& ctx) {
    for (const FieldInfo& f : RecordInfo<R>().fields) f.copy(&d, &s, ctx);
  }
  static bool Equal(const R& a, const R& b) {
    for (const FieldInfo& f : RecordInfo<R>().fields)
      if (!f.equal(&a, &b)) return false;
    return true;
  }
};

// ---- The builder ----------------------------------------------------------------------

namespace detail {
template <class A>
struct ArgOf;
template <>
struct ArgOf<void> {
  static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgOf<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool Get(const Arg& a) { return std::get<bool>(a); }
};
template <>
struct ArgOf<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int Get(const Arg& a) { return std::get<int>(a); }
};
template <>
struct ArgOf<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float Get(const Arg& a) { return std::get<float>(a); }
};
template <>
struct ArgOf<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static const std::string& Get(const Arg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgOf<SceneObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static SceneObject* Get(const Arg& a) { return std::get<Handle<SceneObject>>(a).Get(); }
};
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A scene setting read from key into member (a member of T or of a base of T).
  template <class F, class C>
  TypeBuilder& Field(std::string key, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
    FieldInfo f;
    f.key = std::move(key);
    f.read = [member](void* self, const Json& v, LoadContext& ctx, const std::string& path) {
      Codec<F>::Read(v, static_cast<C&>(*static_cast<T*>(self)).*member, ctx, path);
    };
    f.write = [member](const void* self) {
      return Codec<F>::Write(static_cast<const C&>(*static_cast<const T*>(self)).*member);
    };
    f.copy = [member](void* dst, const void* src, const CopyContext& ctx) {
      Codec<F>::Copy(static_cast<C&>(*static_cast<T*>(dst)).*member,
                     static_cast<const C&>(*static_cast<const T*>(src)).*member, ctx);
    };
    f.equal = [member](const void* a, const void* b) {
      return Codec<F>::Equal(static_cast<const C&>(*static_cast<const T*>(a)).*member,
                             static_cast<const C&>(*static_cast<const T*>(b)).*member);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// An operation data may call by name, with no argument or one bool, int, float, string
  /// or scene object (SceneObject*).
  template <class R, class C>
  TypeBuilder& Op(std::string name, R (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>, "method of an unrelated class");
    OpInfo op;
    op.name = std::move(name);
    op.arg = ArgKind::None;
    op.call = [method](void* self, const Arg&) { (static_cast<C&>(*static_cast<T*>(self)).*method)(); };
    info_.ops.push_back(std::move(op));
    return *this;
  }

  template <class R, class C, class A>
  TypeBuilder& Op(std::string name, R (C::*method)(A)) {
    static_assert(std::is_base_of_v<C, T>, "method of an unrelated class");
    using Info = detail::ArgOf<std::remove_cvref_t<A>>;
    OpInfo op;
    op.name = std::move(name);
    op.arg = Info::kind;
    op.call = [method](void* self, const Arg& a) {
      Arg coerced;
      if (!CoerceArg(a, Info::kind, coerced)) return;
      (static_cast<C&>(*static_cast<T*>(self)).*method)(Info::Get(coerced));
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

  /// A check of the settings once they are all read (ranges that depend on each other, the
  /// files they name); check(const T&, const SettingsCheck&) refuses through the SettingsCheck.
  template <class F>
  TypeBuilder& Check(F check) {
    info_.checks.push_back([check](const void* self, const SettingsCheck& c) { check(*static_cast<const T*>(self), c); });
    return *this;
  }

  /// Says the component never moves, switches off or re-dresses its object (mesh, collider and
  /// sound data): an object whose components and ancestors' components all keep still may
  /// have its mesh merged with its neighbours' by the renderer.
  TypeBuilder& Still() {
    info_.still = true;
    return *this;
  }

  /// Takes over the fields and operations a base class describes.
  template <class Base>
  TypeBuilder& Inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    TypeInfo base;
    TypeBuilder<Base> b(base);
    Base::Describe(b);
    for (FieldInfo& f : base.fields) {
      FieldInfo g;
      g.key = f.key;
      g.read = [r = f.read](void* self, const Json& v, LoadContext& ctx, const std::string& path) {
        r(static_cast<Base*>(static_cast<T*>(self)), v, ctx, path);
      };
      g.write = [w = f.write](const void* self) { return w(static_cast<const Base*>(static_cast<const T*>(self))); };
      g.copy = [c = f.copy](void* d, const void* s, const CopyContext& ctx) {
        c(static_cast<Base*>(static_cast<T*>(d)), static_cast<const Base*>(static_cast<const T*>(s)), ctx);
      };
      g.equal = [e = f.equal](const void* a, const void* b2) {
        return e(static_cast<const Base*>(static_cast<const T*>(a)), static_cast<const Base*>(static_cast<const T*>(b2)));
      };
      info_.fields.push_back(std::move(g));
    }
    for (OpInfo& o : base.ops) {
      OpInfo p;
      p.name = o.name;
      p.arg = o.arg;
      p.call = [c = o.call](void* self, const Arg& a) { c(static_cast<Base*>(static_cast<T*>(self)), a); };
      info_.ops.push_back(std::move(p));
    }
    for (auto& c : base.checks)
      info_.checks.push_back([c](const void* self, const SettingsCheck& check) {
        c(static_cast<const Base*>(static_cast<const T*>(self)), check);
      });
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class R>
const TypeInfo& RecordInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.type = typeid(R);
    TypeBuilder<R> b(i);
    R::Describe(b);
    return i;
  }();
  return info;
}

namespace detail {
void ReadFields(const TypeInfo& info, void* self, const Json& v, LoadContext& ctx, const std::string& path);
/// Runs info's checks over self, whose settings were read at path.
void RunChecks(const TypeInfo& info, const void* self, LoadContext& ctx, const std::string& path);
Json WriteFields(const TypeInfo& info, const void* self, const void* defaults);
}  // namespace detail

template <DescribedRecord R>
void Codec<R>::Read(const Json& v, R& out, LoadContext& ctx, const std::string& path) {
  detail::ReadFields(RecordInfo<R>(), &out, v, ctx, path);
  detail::RunChecks(RecordInfo<R>(), &out, ctx, path);
}

template <DescribedRecord R>
Json Codec<R>::Write(const R& v) {
  static const R defaults{};
  return detail::WriteFields(RecordInfo<R>(), &v, &defaults);
}

// ---- The registry ---------------------------------------------------------------------

class TypeRegistry {
 public:
  /// Registers component type T under name (idempotent); T::Describe fills its table.
  template <class T>
  const TypeInfo& Register(std::string name);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  /// Every registered name, sorted; for messages.
  std::vector<std::string> Names() const;

 private:
  const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

/// The process-wide registry, filled by each folder's registration function.
TypeRegistry& Types();

template <class T>
const TypeInfo& TypeRegistry::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "only components are registered");
  if (const TypeInfo* existing = Find(std::type_index(typeid(T)))) return *existing;
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->type = typeid(T);
  if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
  info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
  info->constSelf = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
  // A headless run works out visibility only for objects with a component that hears of it.
  info->hearsVisibility = !std::is_same_v<decltype(&T::OnBecameVisible), void (Component::*)()> ||
                          !std::is_same_v<decltype(&T::OnBecameInvisible), void (Component::*)()>;
  if constexpr (Describable<T>) {
    TypeBuilder<T> b(*info);
    T::Describe(b);
  }
  return Add(std::move(info));
}

/// Calls a named operation on a component through its type table; false when it has none.
bool CallOp(Component& component, std::string_view op, const Arg& arg = {});

}  // namespace fd
