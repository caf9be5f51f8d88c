/*
 * Fires listeners of two kinds: records loaded from scene data and functions added by code. Read
 * checks a record's component type and operation at once but defers the lookup of object ids,
 * since those need the built scene. Invoke finds the component by type name on the target at each
 * firing. Write and Copy handle the data records alone, so functions added by code are neither
 * saved nor copied.
 */
#include "platform/core/SceneEvent.h"

namespace fd {

void SceneEvent::AddListener(std::function<void(const Arg&)> fn) { code_.push_back(std::move(fn)); }

// A wrapper drops the argument, so both forms share code_ and run in the order they were added.
void SceneEvent::AddListener(std::function<void()> fn) {
  code_.push_back([f = std::move(fn)](const Arg&) { f(); });
}

void SceneEvent::Invoke(const Arg& dynamicArg) const {
  // Copies: a listener may change this event (or destroy its owner) while it runs.
  std::vector<SceneEventListener> data = listeners;
  auto code = code_;
  for (const SceneEventListener& l : data) {
    SceneObject* target = l.target.Get();
    if (!target) continue;
    Component* c = target->GetComponent(l.component);
    if (!c) continue;
    CallOp(*c, l.op, l.dynamic ? dynamicArg : l.arg);
  }
  // Functions from code run after the data listeners, whenever they were added, and get the firing
  // argument.
  for (const auto& fn : code) fn(dynamicArg);
}

void Codec<SceneEvent>::Read(const Json& v, SceneEvent& out, LoadContext& ctx, const std::string& path) {
  if (!v.is_array()) detail::Fail(path, "expected a list of listeners, found " + detail::Describe(v));
  out.listeners.clear();
  // Sized once, up front: the deferred lookups below hold &out and an index, so the event must
  // keep its address and this list until they have run.
  out.listeners.resize(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string p = path + "/" + std::to_string(i);
    const Json& e = v[i];
    if (!e.is_object()) detail::Fail(p, "expected a listener object, found " + detail::Describe(e));
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg" &&
          it.key() != "dynamic")
        detail::Fail(p + "/" + it.key(), "unknown listener field '" + it.key() + "'");
    if (!e.contains("target") || !e["target"].is_string()) detail::Fail(p + "/target", "a listener needs a target object id");
    if (!e.contains("component") || !e["component"].is_string()) detail::Fail(p + "/component", "a listener needs a component type");
    if (!e.contains("op") || !e["op"].is_string()) detail::Fail(p + "/op", "a listener needs an operation name");
    SceneEventListener& l = out.listeners[i];
    l.component = e["component"].get<std::string>();
    l.op = e["op"].get<std::string>();
    const TypeInfo* type = Types().Find(l.component);
    if (!type) detail::Fail(p + "/component", "unknown component type '" + l.component + "'");
    const OpInfo* op = type->FindOp(l.op);
    if (!op) detail::Fail(p + "/op", l.component + " has no operation '" + l.op + "'");
    if (e.contains("dynamic")) {
      if (!e["dynamic"].is_boolean()) detail::Fail(p + "/dynamic", "expected true or false");
      l.dynamic = e["dynamic"].get<bool>();
    }
    Arg arg;
    if (e.contains("arg")) {
      const Json& a = e["arg"];
      std::string ap = p + "/arg";
      if (a.is_boolean()) arg = a.get<bool>();
      else if (a.is_number_integer()) arg = static_cast<int>(detail::ReadNumber(a, ap, -2147483648.0, 2147483647.0));
      else if (a.is_number()) arg = static_cast<float>(detail::ReadNumber(a, ap, -kWorldBound, kWorldBound));
      else if (a.is_string() && op->arg == ArgKind::Object) {
        // A string is an object id only when the operation takes an object; otherwise it is plain
        // text. The empty handle gives the kind check a value of the right type until the deferred
        // lookup replaces it.
        std::string id = a.get<std::string>();
        std::size_t index = i;
        ctx.Defer([&out, &ctx, id, ap, index, scope = ctx.Scope()] {
          out.listeners[index].arg = Handle<SceneObject>(ctx.FindById(id, scope, ap));
        });
        arg = Handle<SceneObject>();
      } else if (a.is_string()) arg = a.get<std::string>();
      else detail::Fail(ap, "unsupported argument " + detail::Describe(a));
    }
    // A dynamic listener skips this check because its argument is known only at firing.
    if (!l.dynamic) {
      Arg coerced;
      if (!CoerceArg(arg, op->arg, coerced))
        detail::Fail(p, l.component + "." + l.op + " takes " + ArgKindName(op->arg));
      l.arg = std::move(coerced);
    }
    std::string id = e["target"].get<std::string>();
    std::string component = l.component;
    // The scope is captured by value because the context moves on to other objects before this
    // runs.
    ctx.Defer([&out, &ctx, id, i, component, p, scope = ctx.Scope()] {
      SceneObject* o = ctx.FindById(id, scope, p + "/target");
      if (!o->GetComponent(component)) detail::Fail(p + "/target", "object '" + id + "' has no " + component);
      out.listeners[i].target.Reset(o);
    });
  }
}

Json Codec<SceneEvent>::Write(const SceneEvent& v) {
  Json a = Json::array();
  for (const auto& l : v.listeners) {
    Json e = {{"target", l.target ? Json(l.target->fileId()) : Json(nullptr)}, {"component", l.component}, {"op", l.op}};
    if (l.dynamic) e["dynamic"] = true;
    std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, Handle<SceneObject>>) {
            if (x) e["arg"] = x->fileId();
          } else if constexpr (!std::is_same_v<X, std::monostate>) {
            e["arg"] = x;
          }
        },
        l.arg);
    a.push_back(e);
  }
  return a;
}

void Codec<SceneEvent>::Copy(SceneEvent& d, const SceneEvent& s, const CopyContext& ctx) {
  d.listeners = s.listeners;
  for (auto& l : d.listeners) {
    // A target inside the copied original becomes its counterpart in the copy; object arguments
    // are mapped the same way.
    l.target.Reset(ctx.Map(l.target.Get()));
    if (auto* h = std::get_if<Handle<SceneObject>>(&l.arg)) h->Reset(ctx.Map(h->Get()));
  }
}

}  // namespace fd
