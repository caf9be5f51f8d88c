/*
 * Lets scene data point at a component by object id and type name. Reading checks the shape and
 * the type name at once, then defers the object lookup; writing, copying and comparing all work
 * from the live component the handle yields.
 */
#pragma once
// ComponentRef: a reference to a component of any type that scene data names,
// {"target": "player", "component": "InputController"}; resolved after the whole scene exists,
// and empty once that component is destroyed.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace fd {

struct ComponentRef {
  Handle<Component> component;
  std::string typeName;
  Component* Get() const { return component.Get(); }
};

template <>
struct Codec<ComponentRef> {
  static void Read(const Json& v, ComponentRef& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_object() || !v.contains("target") || !v["target"].is_string() || !v.contains("component") ||
        !v["component"].is_string())
      detail::Fail(path, "expected {\"target\": object id, \"component\": type name}");
    std::string id = v["target"].get<std::string>();
    out.typeName = v["component"].get<std::string>();
    if (!Types().Find(out.typeName)) detail::Fail(path + ".component", "no component type '" + out.typeName + "'");
    // out is captured by reference, so it must stay at the same address until the deferred step
    // runs. The scope is taken now, as it stands while this value is being read.
    ctx.Defer([&out, &ctx, id, path, scope = ctx.Scope()] {
      SceneObject* o = ctx.FindById(id, scope, path);
      Component* found = nullptr;
      // Type names must match exactly, so naming a base type does not find a derived one. With two
      // matches the first in component order wins.
      for (const auto& c : o->components())
        if (!found && c->type() && c->type()->name == out.typeName) found = c.get();
      if (!found) detail::Fail(path, "object '" + id + "' has no " + out.typeName);
      out.component.Reset(found);
    });
  }
  static Json Write(const ComponentRef& v) {
    // An empty or expired reference is written as null.
    if (!v.Get()) return nullptr;
    return Json{{"target", v.Get()->gameObject().fileId()}, {"component", v.typeName}};
  }
  static void Copy(ComponentRef& d, const ComponentRef& s, const CopyContext& ctx) {
    d.typeName = s.typeName;
    d.component.Reset(ctx.Map(s.Get()));
  }
  // The type name is ignored, so two empty references are equal even if they name different types.
  static bool Equal(const ComponentRef& a, const ComponentRef& b) { return a.Get() == b.Get(); }
};

}  // namespace fd
