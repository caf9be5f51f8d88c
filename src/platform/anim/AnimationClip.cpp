/*
 * Builds an AnimClip from JSON and reads its curves back at a given time. Failed checks go through
 * Bad, which throws SceneDataError with the path of the offending node, so the caller gets a
 * finished clip or an exception. Keys are flattened into two arrays: times has one entry per key,
 * values has width floats per key. Sample does no checks of its own and relies on what
 * ParseAnimClip ensures: at least one key, times that do not fall and one width for the whole
 * curve.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace fd {
namespace {

// ParseConstantArg ends in a call to this instead of a return, which is why it is marked noreturn.
[[noreturn]] void Bad(const std::string& path, const std::string& problem) { throw SceneDataError(path, problem); }

float Finite(const Json& v, const std::string& path) {
  if (!v.is_number()) Bad(path, "expected a number");
  // The range is tested on the double, before narrowing can change the value.
  double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > kWorldBound) Bad(path, "number out of range");
  return static_cast<float>(d);
}

}  // namespace

// The caller's out must hold width floats, four for a rotation. Outside the keyed range the
// nearest end value is held, not extrapolated.
void AnimCurve::Sample(float t, float* out) const {
  const std::size_t n = times.size();
  const auto w = static_cast<std::size_t>(width);
  if (n == 1 || t <= times.front()) {
    std::copy_n(values.begin(), w, out);
    return;
  }
  if (t >= times.back()) {
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
    return;
  }
  // The first key later than t. The two returns above guarantee that it exists and has a key
  // before it. With times 0, 1, 3 and t = 1.5, hi is 2, lo is 1 and u is 0.5 / 2 = 0.25.
  std::size_t hi = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  std::size_t lo = hi - 1;
  float span = times[hi] - times[lo];
  float u = span > 0.0f ? (t - times[lo]) / span : 1.0f;
  const float* a = &values[lo * w];
  const float* b = &values[hi * w];
  if (property == CurveProperty::Rotation) {
    Quat q = Nlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, u);
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    return;
  }
  for (std::size_t i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
}

Arg ParseConstantArg(const Json& j, const std::string& path) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Tested before the general number case, which would accept integers too: 1 becomes an int, 1.0
  // a float.
  if (j.is_number_integer()) {
    auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) Bad(path, "integer out of range");
    return static_cast<int>(v);
  }
  if (j.is_number()) return Finite(j, path);
  if (j.is_string()) return j.get<std::string>();
  Bad(path, "expected a bool, number or string argument");
}

std::shared_ptr<AnimClip> ParseAnimClip(const Json& j, const std::string& path) {
  if (!j.is_object()) Bad(path, "expected a clip object");
  auto clip = std::make_shared<AnimClip>();
  clip->name = j.value("name", std::string());
  if (!j.contains("length")) Bad(path + "/length", "missing: the clip's length in seconds");
  clip->length = Finite(j["length"], path + "/length");
  // Zero itself is refused, while exactly 3600 is accepted.
  if (clip->length <= 0.0f || clip->length > 3600.0f) Bad(path + "/length", "expected a length from 0 to 3600 seconds");
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) Bad(path + "/loop", "expected true or false");
    clip->loop = j["loop"].get<bool>();
  }
  if (j.contains("curves")) {
    const Json& cs = j["curves"];
    if (!cs.is_array()) Bad(path + "/curves", "expected a list of curves");
    for (std::size_t i = 0; i < cs.size(); ++i) {
      std::string cp = path + "/curves/" + std::to_string(i);
      const Json& c = cs[i];
      if (!c.is_object()) Bad(cp, "expected a curve object");
      AnimCurve curve;
      curve.path = c.value("path", std::string());
      if (c.contains("field")) {
        curve.property = CurveProperty::Field;
        if (!c["field"].is_string() || !c.contains("component") || !c["component"].is_string())
          Bad(cp, "a field curve names a \"component\" type and a \"field\" key");
        curve.component = c["component"].get<std::string>();
        curve.field = c["field"].get<std::string>();
        // Zero means not yet known: the first key sets the width and the later ones must match it.
        curve.width = 0;
      } else {
        std::string prop = c.value("property", std::string());
        if (prop == "position") curve.property = CurveProperty::Position;
        else if (prop == "rotation") curve.property = CurveProperty::Rotation, curve.width = 4;
        else if (prop == "scale") curve.property = CurveProperty::Scale;
        else Bad(cp + "/property", "expected position, rotation or scale (or a component field)");
      }
      // An empty list is refused because Sample reads the first time without looking.
      if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
        Bad(cp + "/keys", "expected a list of [time, value] keys");
      const Json& keys = c["keys"];
      float last = -1.0f;
      Quat prevQ;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        std::string kp = cp + "/keys/" + std::to_string(k);
        const Json& key = keys[k];
        if (!key.is_array() || key.size() != 2) Bad(kp, "expected [time, value]");
        float t = Finite(key[0], kp + "/0");
        // Equal times are allowed and make a step: with keys at 0, 1, 1 and 2, Sample at 1 takes
        // the second of the pair.
        if (t < last) Bad(kp + "/0", "key times must not fall");
        last = t;
        const Json& v = key[1];
        std::vector<float> vals;
        if (v.is_number()) {
          vals.push_back(Finite(v, kp + "/1"));
        } else if (v.is_array()) {
          for (std::size_t e = 0; e < v.size(); ++e) vals.push_back(Finite(v[e], kp + "/1/" + std::to_string(e)));
        } else {
          Bad(kp + "/1", "expected a number or a list of numbers");
        }
        if (curve.property == CurveProperty::Field) {
          if (vals.empty() || vals.size() > 4) Bad(kp + "/1", "a field key holds 1 to 4 numbers");
          if (curve.width == 0) curve.width = static_cast<int>(vals.size());
          if (static_cast<int>(vals.size()) != curve.width) Bad(kp + "/1", "every key of a curve has the same size");
        } else {
          if (vals.size() != 3) Bad(kp + "/1", "expected [x, y, z]");
          if (curve.property == CurveProperty::Rotation) {
            Quat q = Quat::Euler(vals[0], vals[1], vals[2]);
            // A quaternion and its negative are the same rotation, but blending across the sign
            // goes the long way round. A turn about y from 0 to 270 degrees gives w = 1, then
            // about -0.71; negating the second key makes the blend pass through -45 instead of
            // 135.
            if (k > 0 && Dot(q, prevQ) < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};  // stay on one hemisphere
            // Stored after any flip, so the next key is aligned with what was actually kept.
            prevQ = q;
            vals = {q.x, q.y, q.z, q.w};
          }
        }
        curve.times.push_back(t);
        curve.values.insert(curve.values.end(), vals.begin(), vals.end());
      }
      clip->curves.push_back(std::move(curve));
    }
  }
  if (j.contains("events")) {
    const Json& es = j["events"];
    if (!es.is_array()) Bad(path + "/events", "expected a list of events");
    for (std::size_t i = 0; i < es.size(); ++i) {
      std::string ep = path + "/events/" + std::to_string(i);
      const Json& e = es[i];
      if (!e.is_object() || !e.contains("time") || !e.contains("op") || !e["op"].is_string())
        Bad(ep, "an event has a \"time\" and an \"op\" name");
      AnimEvent ev;
      ev.time = Finite(e["time"], ep + "/time");
      if (ev.time < 0.0f || ev.time > clip->length) Bad(ep + "/time", "the event lies outside the clip");
      ev.op = e["op"].get<std::string>();
      if (e.contains("arg")) ev.arg = ParseConstantArg(e["arg"], ep + "/arg");
      clip->events.push_back(std::move(ev));
    }
    // Events may be listed in any order; the stable sort keeps the listed order for those that
    // share a time.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
  return clip;
}

}  // namespace fd
