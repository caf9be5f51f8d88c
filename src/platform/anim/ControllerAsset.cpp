/*
 * Turns controller JSON into ControllerAsset data, checking it on the way, and shares loaded files
 * through two caches, one for controllers and one for clips. Loads and prefetches meet in the
 * controller cache, which is given ParseControllerAsset as its maker; the parser fetches clip
 * files through LoadAnimClip and reads inline clips in place. Names become indices during the
 * parse, so parameters are read before the conditions that test them, and a layer's states before
 * its default and transitions. The first problem throws SceneDataError with a JSON path, so a
 * partly filled asset is never returned.
 */
#include "platform/anim/ControllerAsset.h"

#include <cmath>

#include "platform/anim/AnimationController.h"
#include "platform/core/AssetCache.h"
#include "platform/core/SceneLoader.h"

namespace fd {
namespace {

// Being noreturn lets the paramIndex and stateIndex lookups below end in this call without
// returning an index.
[[noreturn]] void Bad(const std::string& path, const std::string& problem) { throw SceneDataError(path, problem); }

// An absent key gives def, but a key that is present must hold a number, so an explicit null is
// refused. The size is tested as a double, before narrowing to float, and the kWorldBound limit
// applies to either sign of weights, speeds, durations and thresholds alike.
float Number(const Json& j, const char* key, float def, const std::string& path) {
  if (!j.contains(key)) return def;
  const Json& v = j[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > kWorldBound)
    Bad(path + "/" + key, "expected a number");
  return v.get<float>();
}

// Strict about type: 0 or 1 in place of false or true is an error.
bool Flag(const Json& j, const char* key, bool def, const std::string& path) {
  if (!j.contains(key)) return def;
  if (!j[key].is_boolean()) Bad(path + "/" + key, "expected true or false");
  return j[key].get<bool>();
}

}  // namespace

// The enum value is the index into this table, so the names must stand in HumanBone's order. A
// value past the table's end gives "?" instead of reading outside it.
std::string_view HumanBoneName(HumanBone bone) {
  static constexpr std::string_view kNames[] = {"Neck",
                                                "Head",
                                                "RightIndexIntermediate",
                                                "RightMiddleIntermediate",
                                                "RightRingIntermediate",
                                                "RightRingDistal",
                                                "RightLittleIntermediate",
                                                "RightLittleDistal",
                                                "RightThumbProximal"};
  auto i = static_cast<std::size_t>(bone);
  return i < std::size(kNames) ? kNames[i] : std::string_view("?");
}

// The function-local cache is shared by all callers, so states naming the same file go through one
// cache. Clips are parsed with an empty base path, so a problem is located within the clip file
// and not within the controller that refers to it.
std::shared_ptr<const AnimClip> LoadAnimClip(const std::string& assetPath) {
  static AssetCache<AnimClip> cache(FileKind::Controller);
  return cache.Get(assetPath, [&](const Json& j) {
    auto c = ParseAnimClip(j, "");
    if (c->name.empty()) c->name = assetPath;
    return std::shared_ptr<const AnimClip>(c);
  });
}

namespace {
// Load and prefetch must use this same cache; with one each, a prefetched controller would not be
// found by the load.
AssetCache<ControllerAsset>& Controllers() {
  static AssetCache<ControllerAsset> cache(FileKind::Controller);
  return cache;
}

// Copies the path into the maker, because a prefetch runs on the worker pool and may outlast the
// caller's string.
auto MakeController(const std::string& assetPath) {
  return [assetPath](const Json& j) { return std::shared_ptr<const ControllerAsset>(ParseControllerAsset(j, assetPath)); };
}
}  // namespace

std::shared_ptr<const ControllerAsset> LoadControllerAsset(const std::string& assetPath) {
  return Controllers().Get(assetPath, MakeController(assetPath));
}

void PrefetchControllerAsset(const std::string& assetPath) { Controllers().Prefetch(assetPath, MakeController(assetPath)); }

std::shared_ptr<ControllerAsset> ParseControllerAsset(const Json& j, const std::string& name) {
  if (!j.is_object()) Bad("", "expected a controller object");
  auto a = std::make_shared<ControllerAsset>();
  a->name = name;
  if (j.contains("parameters")) {
    const Json& ps = j["parameters"];
    if (!ps.is_array()) Bad("/parameters", "expected a list");
    for (std::size_t i = 0; i < ps.size(); ++i) {
      std::string pp = "/parameters/" + std::to_string(i);
      const Json& p = ps[i];
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) Bad(pp, "a parameter has a \"name\"");
      ParamDef d;
      d.name = p["name"].get<std::string>();
      // Conditions find parameters by name and take the first match, so a second one of the same
      // name could never be reached.
      for (const ParamDef& other : a->parameters)
        if (other.name == d.name) Bad(pp + "/name", "parameter '" + d.name + "' is listed twice");
      std::string type = p.value("type", std::string("bool"));
      if (type == "bool") d.type = ParamType::Bool;
      else if (type == "int") d.type = ParamType::Int;
      else if (type == "float") d.type = ParamType::Float;
      else if (type == "trigger") d.type = ParamType::Trigger;
      else Bad(pp + "/type", "expected bool, int, float or trigger");
      // Defaults of every type are kept as a float: true becomes 1, false 0, and a number stays as
      // it is.
      if (p.contains("default")) {
        const Json& v = p["default"];
        d.defaultValue = v.is_boolean() ? (v.get<bool>() ? 1.0f : 0.0f) : Number(p, "default", 0.0f, pp);
      }
      a->parameters.push_back(d);
    }
  }
  auto paramIndex = [&](const std::string& n, const std::string& path) {
    for (std::size_t i = 0; i < a->parameters.size(); ++i)
      if (a->parameters[i].name == n) return static_cast<int>(i);
    Bad(path, "no parameter named '" + n + "'");
  };
  if (j.contains("humanoid")) {
    const Json& h = j["humanoid"];
    if (!h.is_object()) Bad("/humanoid", "expected an object of bone name to path");
    // Keys must match HumanBoneName exactly; bones not listed keep an empty path.
    for (auto it = h.begin(); it != h.end(); ++it) {
      int found = -1;
      for (int b = 0; b < static_cast<int>(HumanBone::Count); ++b)
        if (HumanBoneName(static_cast<HumanBone>(b)) == it.key()) found = b;
      if (found < 0) Bad("/humanoid/" + it.key(), "not a known humanoid bone");
      if (!it.value().is_string()) Bad("/humanoid/" + it.key(), "expected a path");
      a->humanoid[static_cast<std::size_t>(found)] = it.value().get<std::string>();
    }
  }
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) Bad("/layers", "expected a list of layers");
  const Json& ls = j["layers"];
  for (std::size_t li = 0; li < ls.size(); ++li) {
    std::string lp = "/layers/" + std::to_string(li);
    const Json& l = ls[li];
    if (!l.is_object()) Bad(lp, "expected a layer object");
    LayerDef layer;
    layer.name = l.value("name", "Layer " + std::to_string(li));
    // Only the first layer starts at full weight; later ones default to 0 and so add nothing until
    // given a weight. Values are clamped, so 1.5 becomes 1.
    layer.weight = Clamp01(Number(l, "weight", li == 0 ? 1.0f : 0.0f, lp));
    layer.ik = Flag(l, "ik", false, lp);
    if (!l.contains("states") || !l["states"].is_array() || l["states"].empty())
      Bad(lp + "/states", "expected a list of states");
    const Json& ss = l["states"];
    for (std::size_t si = 0; si < ss.size(); ++si) {
      std::string sp = lp + "/states/" + std::to_string(si);
      const Json& s = ss[si];
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) Bad(sp, "a state has a \"name\"");
      StateDef st;
      st.name = s["name"].get<std::string>();
      // CrossFade and Play look states up by this hash, so it has to come from the same
      // StringToHash.
      st.hash = AnimationController::StringToHash(st.name);
      for (const StateDef& other : layer.states)
        if (other.name == st.name) Bad(sp + "/name", "state '" + st.name + "' is listed twice");
      st.speed = Number(s, "speed", 1.0f, sp);
      if (!s.contains("clip")) Bad(sp + "/clip", "missing: a clip file or an inline clip");
      const Json& c = s["clip"];
      if (c.is_string()) st.clip = LoadAnimClip(c.get<std::string>());
      else st.clip = ParseAnimClip(c, sp + "/clip");
      layer.states.push_back(std::move(st));
    }
    // Searches this layer alone, so a transition cannot lead into another layer. It is used only
    // after the states are complete, since the indices it returns are positions in that list.
    auto stateIndex = [&](const std::string& n, const std::string& path) {
      for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == n) return static_cast<int>(i);
      Bad(path, "no state named '" + n + "' in this layer");
    };
    // Without this key the default stays at index 0, the first state listed.
    if (l.contains("default")) {
      if (!l["default"].is_string()) Bad(lp + "/default", "expected a state name");
      layer.defaultState = stateIndex(l["default"].get<std::string>(), lp + "/default");
    }
    if (l.contains("transitions")) {
      const Json& ts = l["transitions"];
      if (!ts.is_array()) Bad(lp + "/transitions", "expected a list");
      for (std::size_t ti = 0; ti < ts.size(); ++ti) {
        std::string tp = lp + "/transitions/" + std::to_string(ti);
        const Json& t = ts[ti];
        if (!t.is_object() || !t.contains("from") || !t.contains("to") || !t["from"].is_string() || !t["to"].is_string())
          Bad(tp, "a transition has \"from\" and \"to\" state names");
        TransitionDef td;
        std::string from = t["from"].get<std::string>();
        // "any" is reserved as a source and becomes -1, so a state with that name could not be
        // picked out here.
        td.from = from == "any" ? -1 : stateIndex(from, tp + "/from");
        td.to = stateIndex(t["to"].get<std::string>(), tp + "/to");
        td.duration = Number(t, "duration", 0.1f, tp);
        if (td.duration < 0.0f) Bad(tp + "/duration", "must not be negative");
        td.fixedDuration = Flag(t, "fixedDuration", false, tp);
        // Presence of the key is what counts: an exitTime of 0 still makes this a transition with
        // an exit time.
        td.hasExitTime = t.contains("exitTime");
        td.exitTime = Number(t, "exitTime", 1.0f, tp);
        if (t.contains("conditions")) {
          const Json& cs = t["conditions"];
          if (!cs.is_array()) Bad(tp + "/conditions", "expected a list");
          for (std::size_t ci = 0; ci < cs.size(); ++ci) {
            std::string cp = tp + "/conditions/" + std::to_string(ci);
            const Json& c = cs[ci];
            if (!c.is_object() || !c.contains("param") || !c["param"].is_string()) Bad(cp, "a condition names a \"param\"");
            Condition cond;
            cond.param = paramIndex(c["param"].get<std::string>(), cp + "/param");
            std::string mode = c.value("mode", std::string("if"));
            static const std::pair<const char*, ConditionMode> kModes[] = {
                {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},
                {"less", ConditionMode::Less},       {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual}};
            bool known = false;
            for (auto& [n, m] : kModes)
              if (mode == n) cond.mode = m, known = true;
            if (!known) Bad(cp + "/mode", "expected if, ifNot, greater, less, equals or notEqual");
            ParamType pt = a->parameters[static_cast<std::size_t>(cond.param)].type;
            // Both sides must agree. "greater" on a bool gives true against false and is refused;
            // "greater" on an int gives true on both sides and passes, as does "if" on a trigger.
            bool numeric = cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot;
            if (numeric != (pt == ParamType::Int || pt == ParamType::Float))
              Bad(cp + "/mode", numeric ? "bools and triggers take if or ifNot" : "numbers take greater, less, equals or notEqual");
            cond.threshold = Number(c, "value", 0.0f, cp);
            td.conditions.push_back(cond);
          }
        }
        if (td.conditions.empty() && !td.hasExitTime)
          Bad(tp, "a transition needs conditions or an exitTime, or it would fire at once forever");
        layer.transitions.push_back(std::move(td));
      }
    }
    a->layers.push_back(std::move(layer));
  }
  return a;
}

// The path stays empty, so Write gives null for such a reference, and two made from the same
// document compare unequal because their asset pointers differ.
ControllerRef ControllerRef::FromJson(const Json& j, const std::string& name) {
  ControllerRef r;
  r.asset = ParseControllerAsset(j, name);
  return r;
}

// The reset comes first so that null clears an earlier reference. A load problem is reported again
// under the setting's own path, with the controller's message as its text, so the scene entry at
// fault can be found.
void Codec<ControllerRef>::Read(const Json& v, ControllerRef& out, LoadContext&, const std::string& path) {
  out = ControllerRef();
  if (v.is_null()) return;
  if (!v.is_string()) detail::Fail(path, "expected a controller file path, found " + detail::Describe(v));
  out.path = v.get<std::string>();
  try {
    out.asset = LoadControllerAsset(out.path);
  } catch (const SceneDataError& e) {
    detail::Fail(path, e.what());
  }
}

}  // namespace fd
