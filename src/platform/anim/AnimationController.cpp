/*
 * Plays a controller asset by sampling clip curves into a flat array of four floats per binding,
 * blending there, and writing the result to scene objects and component settings. Bind resolves
 * paths to numbered bindings once per asset, and the parameter and layer calls go through it, so
 * they work before the first frame. Evaluate runs a frame in fixed order: advance state times,
 * choose transitions, sample and blend each layer, write the pose, run the IK pass, then fire the
 * events queued on the way. Parameters of every type are held as floats.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"

namespace fd {
namespace {

// Writing a field from a clip never involves references.
class NoReferences : public LoadContext {
 public:
  // A lookup through this context throws, and WritePose catches that and logs it instead of
  // stopping the frame.
  void Defer(std::function<void()>) override {}
  SceneObject* FindById(const std::string&, const std::string&, const std::string& path) override {
    throw SceneDataError(path, "clips cannot set references");
  }
};

// Gives the rotation that takes the direction of a onto b; neither may be zero. The cross product
// and 1 + dot, once normalised, are the sine and cosine parts of half the angle: x onto y gives
// (0, 0, 1, 1), normalised to (0, 0, 0.707, 0.707), a quarter turn about z.
Quat FromTo(Vec3 a, Vec3 b) {
  a = a.Normalized();
  b = b.Normalized();
  float d = Dot(a, b);
  if (d < -0.99999f) {  // opposite: turn half round about any axis square to a
    // Near 180 degrees the cross product and 1 + dot both approach zero, leaving nothing to
    // normalise. Right is avoided when a lies mostly along x, because their cross product would
    // vanish too.
    Vec3 axis = std::abs(a.x) < 0.9f ? Cross(a, Vec3::Right()) : Cross(a, Vec3::Up());
    axis = axis.Normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  Vec3 c = Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

bool IsRotation(CurveProperty p) { return p == CurveProperty::Rotation; }

}  // namespace

void AnimationController::Describe(TypeBuilder<AnimationController>& t) {
  t.Field("controller", &AnimationController::controller);
  t.Field("speed", &AnimationController::speed);
}

// Works bit by bit: 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied without a branch. The result may be negative as an int, which does not
// matter because FindState only tests for equality.
int AnimationController::StringToHash(std::string_view name) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // Unsigned characters keep bytes above 127 from being sign-extended into the upper bits of crc.
  for (unsigned char ch : name) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Only registers for frame updates; the asset is bound later, by the first call that needs it.
void AnimationController::Awake() {
  if (AnimationSystem* s = scene().System<AnimationSystem>()) s->Add(this);
}

void AnimationController::OnDestroy() {
  if (AnimationSystem* s = scene().System<AnimationSystem>()) s->Remove(this);
}

// Brings the per-asset tables in line with the controller's asset, or returns false when there is
// none. The same asset returns at once, so calling it often is cheap. A different one rebuilds
// everything: parameters return to their defaults, layers to their default states and weights, and
// the rest pose is read from the objects as they stand at that moment.
bool AnimationController::Bind() {
  if (!controller.asset) return false;
  if (bound_ == controller.asset) return true;
  bound_ = controller.asset;
  const ControllerAsset& a = *bound_;
  params_.clear();
  for (const ParamDef& p : a.parameters) params_.push_back(p.defaultValue);
  bindings_.clear();
  curveBinding_.assign(a.layers.size(), {});
  // Paths are resolved only during a rebuild, so a child added later is not picked up while the
  // asset stays the same.
  auto find = [&](const std::string& path) -> SceneObject* {
    if (path.empty()) return &gameObject();
    SceneObject* o = gameObject().FindChild(path);
    if (!o)
      log::WarnOnce("anim-path:" + a.name + ":" + path,
                    "animation " + a.name + ": no object at path '" + path + "' under '" + gameObject().name + "'");
    return o;
  };
  // Returns the index of the binding for this target and property, adding it on first use, or -1
  // when the setting is missing or has the wrong shape. Curves of different states and layers that
  // drive the same thing share one index, which lets Evaluate blend them slot by slot.
  auto bindingFor = [&](SceneObject* target, CurveProperty prop, const std::string& comp, const std::string& field,
                        int width) -> int {
    Component* c = nullptr;
    const FieldInfo* f = nullptr;
    if (prop == CurveProperty::Field) {
      c = target->GetComponent(comp);
      f = c && c->type() ? c->type()->FindField(field) : nullptr;
      if (!f) {
        log::WarnOnce("anim-field:" + a.name + ":" + comp + "." + field,
                      "animation " + a.name + ": '" + target->name + "' has no " + comp + " with a setting '" + field + "'");
        return -1;
      }
    }
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      const Binding& b = bindings_[i];
      if (b.target.Get() == target && b.property == prop && b.component.Get() == c && b.field == f)
        return static_cast<int>(i);
    }
    Binding b;
    b.target = target;
    b.property = prop;
    b.component = c;
    b.field = f;
    b.width = width;
    switch (prop) {
      case CurveProperty::Position: {
        Vec3 p = target->localPosition();
        b.rest = {p.x, p.y, p.z, 0};
        break;
      }
      case CurveProperty::Scale: {
        Vec3 s = target->localScale();
        b.rest = {s.x, s.y, s.z, 0};
        break;
      }
      case CurveProperty::Rotation: {
        Quat q = target->localRotation();
        b.rest = {q.x, q.y, q.z, q.w};
        break;
      }
      case CurveProperty::Field: {
        // Reading the setting in its JSON form also checks its shape: width 1 needs a plain
        // number, a wider curve an array of exactly that many entries. WritePose builds the same
        // shapes.
        Json v = f->write(c->type()->constSelf(c));
        if (v.is_number() && width == 1) {
          b.rest[0] = v.get<float>();
        } else if (v.is_array() && static_cast<int>(v.size()) == width) {
          for (int k = 0; k < width; ++k)
            if (v[static_cast<std::size_t>(k)].is_number()) b.rest[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)].get<float>();
        } else {
          log::WarnOnce("anim-width:" + a.name + ":" + comp + "." + field,
                        "animation " + a.name + ": " + comp + "." + field + " does not hold " + std::to_string(width) + " numbers");
          return -1;
        }
        break;
      }
    }
    bindings_.push_back(b);
    return static_cast<int>(bindings_.size() - 1);
  };
  for (std::size_t li = 0; li < a.layers.size(); ++li) {
    const LayerDef& l = a.layers[li];
    curveBinding_[li].resize(l.states.size());
    for (std::size_t si = 0; si < l.states.size(); ++si)
      for (const AnimCurve& c : l.states[si].clip->curves) {
        SceneObject* t = find(c.path);
        // A failed curve is stored as -1 rather than skipped, because SamplePose looks up this
        // list by the curve's position in the clip.
        curveBinding_[li][si].push_back(t ? bindingFor(t, c.property, c.component, c.field, c.width) : -1);
      }
  }
  // Humanoid bones are always part of the pose, so the IK pass starts from the animated pose
  // each frame instead of piling up on last frame's result.
  for (int b = 0; b < static_cast<int>(HumanBone::Count); ++b) {
    const std::string& path = a.humanoid[static_cast<std::size_t>(b)];
    SceneObject* o = path.empty() ? nullptr : find(path);
    bones_[static_cast<std::size_t>(b)].Reset(o);
    if (o) bindingFor(o, CurveProperty::Rotation, {}, {}, 4);
  }
  layers_.assign(a.layers.size(), {});
  for (std::size_t li = 0; li < a.layers.size(); ++li) {
    layers_[li].current.state = a.layers[li].defaultState;
    layers_[li].weight = a.layers[li].weight;
  }
  // Sized after the last bindingFor call. Each binding owns four floats whatever its width, so
  // binding 3 uses floats 12 to 15.
  std::size_t n = bindings_.size() * 4;
  pose_.assign(n, 0.0f);
  layerPose_.assign(n, 0.0f);
  scratch_.assign(n, 0.0f);
  touched_.assign(bindings_.size(), 0);
  scratchTouched_.assign(bindings_.size(), 0);
  return true;
}

// ---- Parameters ------------------------------------------------------------------------

int AnimationController::ParamIndex(std::string_view name, ParamType want) {
  // Without an asset there is no warning: setters do nothing and the value is not kept for later.
  if (!Bind()) return -1;
  const auto& ps = bound_->parameters;
  for (std::size_t i = 0; i < ps.size(); ++i)
    if (ps[i].name == name) {
      // Int and Float stand in for each other, so SetInteger works on a Float parameter. Bool and
      // Trigger must match exactly, and a name of the wrong kind gets the same warning as an
      // unknown one.
      bool numeric = want == ParamType::Int || want == ParamType::Float;
      bool isNumeric = ps[i].type == ParamType::Int || ps[i].type == ParamType::Float;
      if (ps[i].type == want || (numeric && isNumeric)) return static_cast<int>(i);
      break;
    }
  log::WarnOnce("anim-param:" + bound_->name + ":" + std::string(name),
                "animation " + bound_->name + ": no parameter '" + std::string(name) + "' of that kind");
  return -1;
}

void AnimationController::SetBool(std::string_view name, bool value) {
  int i = ParamIndex(name, ParamType::Bool);
  if (i >= 0) params_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
void AnimationController::SetInteger(std::string_view name, int value) {
  int i = ParamIndex(name, ParamType::Int);
  // A float holds every whole number exactly only up to 16777216, so larger values may be rounded.
  if (i >= 0) params_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
void AnimationController::SetFloat(std::string_view name, float value) {
  int i = ParamIndex(name, ParamType::Float);
  if (i >= 0) params_[static_cast<std::size_t>(i)] = value;
}
void AnimationController::SetTrigger(std::string_view name) {
  int i = ParamIndex(name, ParamType::Trigger);
  // Stays set until a transition that tests it is taken, ResetTrigger clears it or another asset
  // is bound. One set during a blend therefore waits for the blend to end.
  if (i >= 0) params_[static_cast<std::size_t>(i)] = 1.0f;
}
void AnimationController::ResetTrigger(std::string_view name) {
  int i = ParamIndex(name, ParamType::Trigger);
  if (i >= 0) params_[static_cast<std::size_t>(i)] = 0.0f;
}
bool AnimationController::GetBool(std::string_view name) {
  int i = ParamIndex(name, ParamType::Bool);
  return i >= 0 && params_[static_cast<std::size_t>(i)] != 0.0f;
}
int AnimationController::GetInteger(std::string_view name) {
  int i = ParamIndex(name, ParamType::Int);
  // Truncates when the parameter is really a Float: 2.7 reads as 2.
  return i >= 0 ? static_cast<int>(params_[static_cast<std::size_t>(i)]) : 0;
}
float AnimationController::GetFloat(std::string_view name) {
  int i = ParamIndex(name, ParamType::Float);
  return i >= 0 ? params_[static_cast<std::size_t>(i)] : 0.0f;
}

// ---- Layers and states -----------------------------------------------------------------

int AnimationController::layerCount() { return Bind() ? static_cast<int>(layers_.size()) : 0; }

// The weight of layer 0 is stored, but Evaluate blends that layer at full strength regardless.
void AnimationController::SetLayerWeight(int layer, float weight) {
  if (Bind() && layer >= 0 && layer < static_cast<int>(layers_.size()))
    layers_[static_cast<std::size_t>(layer)].weight = Clamp01(weight);
}

float AnimationController::GetLayerWeight(int layer) {
  if (Bind() && layer >= 0 && layer < static_cast<int>(layers_.size())) return layers_[static_cast<std::size_t>(layer)].weight;
  return 0.0f;
}

// The lower limit of 0.0001 seconds keeps divisions and fmod by this length defined for a clip of
// length 0. Requires a bound asset and valid indices.
float AnimationController::StateLength(int layer, int state) const {
  const StateDef& s = bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  return std::max(1e-4f, s.clip->length);
}

// A negative layer searches all layers in order and is overwritten with the one that matched;
// otherwise only the given layer is tried. On -1 it is left as it was, possibly out of range, so
// callers must return before using it as an index.
int AnimationController::FindState(int hash, int& layer) const {
  for (int l = layer < 0 ? 0 : layer; l < static_cast<int>(bound_->layers.size()); ++l) {
    const auto& states = bound_->layers[static_cast<std::size_t>(l)].states;
    for (std::size_t s = 0; s < states.size(); ++s)
      if (states[s].hash == hash) {
        layer = l;
        return static_cast<int>(s);
      }
    if (layer >= 0) break;
  }
  return -1;
}

void AnimationController::StartTransition(int layer, int to, float normalizedDuration, bool fixed, float normalizedTime) {
  LayerRun& L = layers_[static_cast<std::size_t>(layer)];
  const StateDef& cur = bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.current.state)];
  // Measured on the state being left, so it must come before current.state is replaced. Unless
  // fixed, 0.25 of a 2 second clip at state speed 2 gives 0.25 * 2 / 2 = 0.25 seconds.
  float seconds = fixed ? normalizedDuration
                        : normalizedDuration * StateLength(layer, L.current.state) / std::max(1e-4f, std::abs(cur.speed));
  if (L.transitioning) {
    // Interrupted: blend on from the pose the layer shows now.
    L.snapshot = L.shown;
    L.fromSnapshot = true;
  } else {
    // The outgoing state keeps its own time and goes on playing while it fades, whereas a snapshot
    // is a still pose.
    L.previous = L.current;
    L.fromSnapshot = false;
  }
  L.current.state = to;
  L.current.time = normalizedTime * StateLength(layer, to);
  L.progress = 0.0f;
  L.duration = seconds;
  // A duration of 0 leaves the flag off, so the next sample shows the target state outright.
  L.transitioning = seconds > 0.0f;
}

void AnimationController::CrossFade(int stateHash, float normalizedTransitionDuration, int layer, float normalizedTime) {
  if (!Bind()) return;
  int s = FindState(stateHash, layer);
  if (s < 0) {
    log::WarnOnce("anim-state:" + bound_->name + ":" + std::to_string(stateHash),
                  "animation " + bound_->name + ": no state with hash " + std::to_string(stateHash));
    return;
  }
  StartTransition(layer, s, std::max(0.0f, normalizedTransitionDuration), false, normalizedTime);
}

void AnimationController::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer) {
  CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer);
}

// Unlike CrossFade, ignores an unknown hash without a warning. Any running blend is dropped, and
// normalizedTime 0.5 in a 2 second clip starts at 1 second.
void AnimationController::Play(int stateHash, int layer, float normalizedTime) {
  if (!Bind()) return;
  int s = FindState(stateHash, layer);
  if (s < 0) return;
  LayerRun& L = layers_[static_cast<std::size_t>(layer)];
  L.transitioning = false;
  L.current.state = s;
  L.current.time = normalizedTime * StateLength(layer, s);
}

int AnimationController::currentStateHash(int layer) {
  if (!Bind() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
  return bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.current.state)].hash;
}

float AnimationController::currentNormalizedTime(int layer) {
  if (!Bind() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
  const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
  return L.current.time / StateLength(layer, L.current.state);
}

bool AnimationController::IsInTransition(int layer) {
  return Bind() && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[static_cast<std::size_t>(layer)].transitioning;
}

// ---- Evaluation ------------------------------------------------------------------------

void AnimationController::Advance(int layer, StateRun& run, float dt, bool fireEvents) {
  const StateDef& st = bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
  float before = run.time;
  // Playing backwards stops at 0. Time is not wrapped at the clip's end, because events and exit
  // times need to know which loop pass they are in.
  run.time = std::max(0.0f, run.time + dt * st.speed);
  if (!fireEvents || st.clip->events.empty() || run.time <= before) return;
  const AnimClip& c = *st.clip;
  float len = StateLength(layer, run.state);
  // Each pass through an event's key fires it once: keys in [before, after).
  float base = c.loop ? std::floor(before / len) * len : 0.0f;
  // Visits every loop pass the step overlaps, so a long step misses none. With a 1 second loop and
  // an event at 0.25, going from 0.9 to 1.4 tries 0.25, which is too early, then 1.25, which is
  // queued.
  for (; base <= run.time; base += len) {
    for (const AnimEvent& e : c.events) {
      float t = base + e.time;
      if (t >= before && t < run.time) pendingEvents_.push_back(&e);
    }
    if (!c.loop) break;
  }
}

// Writes only the slots this state's clip animates and marks them in touched. Other slots keep
// what the buffer held before, so callers clear touched first and must not use unmarked slots.
void AnimationController::SamplePose(int layer, const StateRun& run, float* out, unsigned char* touched) {
  const StateDef& st = bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
  const AnimClip& c = *st.clip;
  float len = StateLength(layer, run.state);
  // 2.3 seconds into a looping 1 second clip samples at 0.3; a clip that does not loop holds its
  // end.
  float t = c.loop ? std::fmod(run.time, len) : std::min(run.time, len);
  const auto& map = curveBinding_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(run.state)];
  for (std::size_t i = 0; i < c.curves.size(); ++i) {
    int b = map[i];
    if (b < 0) continue;
    c.curves[i].Sample(t, out + static_cast<std::size_t>(b) * 4);
    touched[b] = 1;
  }
}

void AnimationController::Evaluate(float dt) {
  if (!Bind()) return;
  const float d = dt * speed;
  const std::size_t nb = bindings_.size();
  // Start from the rest pose: what no layer animates keeps its bind-time value.
  for (std::size_t b = 0; b < nb; ++b) std::copy(bindings_[b].rest.begin(), bindings_[b].rest.end(), pose_.begin() + static_cast<std::ptrdiff_t>(b * 4));

  for (std::size_t li = 0; li < layers_.size(); ++li) {
    LayerRun& L = layers_[li];
    const LayerDef& def = bound_->layers[li];
    const int layer = static_cast<int>(li);
    // An upper layer at weight 0 still advances its states, so it is in step when faded in, but
    // queues no events.
    bool fire = li == 0 || L.weight > 0.0f;
    float lenBefore = StateLength(layer, L.current.state);
    float normBefore = L.current.time / lenBefore;
    Advance(layer, L.current, d, fire);
    if (L.transitioning) {
      if (!L.fromSnapshot) Advance(layer, L.previous, d, fire);
      L.progress += L.duration > 0.0f ? d / L.duration : 1.0f;
      // Cleared before the check below, so the frame that ends a blend can already start the next
      // transition. While a blend runs the transition list is not consulted, and only CrossFade or
      // Play can cut in.
      if (L.progress >= 1.0f) L.transitioning = false;
    }
    if (!L.transitioning) {
      float normAfter = L.current.time / lenBefore;
      bool loop = def.states[static_cast<std::size_t>(L.current.state)].clip->loop;
      // The first match in list order wins. A negative from matches any state except the target
      // itself, which would otherwise restart for as long as the conditions held.
      for (const TransitionDef& t : def.transitions) {
        if (t.from >= 0 && t.from != L.current.state) continue;
        if (t.from < 0 && t.to == L.current.state) continue;
        bool ok = true;
        for (const Condition& c : t.conditions) {
          float v = params_[static_cast<std::size_t>(c.param)];
          switch (c.mode) {
            case ConditionMode::If: ok = v != 0.0f; break;
            case ConditionMode::IfNot: ok = v == 0.0f; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
          }
          if (!ok) break;
        }
        // For a loop, the floor changes as the exit point is passed: with exitTime 0.9, going from
        // 1.85 to 1.95 moves from floor(0.95) = 0 to floor(1.05) = 1. The conditions must hold in
        // that same frame, or the state plays on to its next pass.
        if (ok && t.hasExitTime) {
          // A looping state passes its exit point once per loop; a single pass only once.
          ok = normAfter >= t.exitTime &&
               (!loop || std::floor(normAfter - t.exitTime) != std::floor(normBefore - t.exitTime));
        }
        if (!ok) continue;
        // Triggers are used up only when the transition is taken, so one held back by another
        // condition stays set. Clearing it here also hides it from the layers evaluated after this
        // one.
        for (const Condition& c : t.conditions)
          if (bound_->parameters[static_cast<std::size_t>(c.param)].type == ParamType::Trigger)
            params_[static_cast<std::size_t>(c.param)] = 0.0f;
        StartTransition(layer, t.to, t.duration, t.fixedDuration, 0.0f);
        break;
      }
    }
    // This layer's pose.
    std::fill(touched_.begin(), touched_.end(), 0);
    SamplePose(layer, L.current, layerPose_.data(), touched_.data());
    if (L.transitioning) {
      std::fill(scratchTouched_.begin(), scratchTouched_.end(), 0);
      if (L.fromSnapshot) {
        scratch_ = L.snapshot;
        // The snapshot covers every binding, so those the new state does not animate fade back to
        // rest.
        std::fill(scratchTouched_.begin(), scratchTouched_.end(), 1);
      } else {
        SamplePose(layer, L.previous, scratch_.data(), scratchTouched_.data());
      }
      float u = Clamp01(L.progress);
      for (std::size_t b = 0; b < nb; ++b) {
        if (!touched_[b] && !scratchTouched_[b]) continue;
        float* to = &layerPose_[b * 4];
        float* from = &scratch_[b * 4];
        // A side that does not animate this slot counts as rest, so the value fades instead of
        // jumping: from 2 to a rest of 0 at u = 0.25 gives 1.5.
        if (!touched_[b]) std::copy(bindings_[b].rest.begin(), bindings_[b].rest.end(), to);
        if (!scratchTouched_[b]) std::copy(bindings_[b].rest.begin(), bindings_[b].rest.end(), from);
        if (IsRotation(bindings_[b].property)) {
          Quat q = Nlerp({from[0], from[1], from[2], from[3]}, {to[0], to[1], to[2], to[3]}, u);
          to[0] = q.x, to[1] = q.y, to[2] = q.z, to[3] = q.w;
        } else {
          for (int k = 0; k < 4; ++k) to[k] = from[k] + (to[k] - from[k]) * u;
        }
        touched_[b] = 1;
      }
    }
    // Kept whole (rest where untouched) so an interruption can blend on from it.
    L.shown.resize(layerPose_.size());
    // Done before the weight check, so a layer at weight 0 also has its pose recorded.
    for (std::size_t b = 0; b < nb; ++b) {
      const float* src = touched_[b] ? &layerPose_[b * 4] : bindings_[b].rest.data();
      std::copy(src, src + 4, L.shown.begin() + static_cast<std::ptrdiff_t>(b * 4));
    }
    // Over the layers below: layer 0 counts fully, the others by their weight.
    float w = li == 0 ? 1.0f : L.weight;
    if (w <= 0.0f) continue;
    // Slots this layer did not touch keep the result of the layers below. At weight 0.5, a 6 over
    // a 2 gives 4.
    for (std::size_t b = 0; b < nb; ++b) {
      if (!touched_[b]) continue;
      float* dst = &pose_[b * 4];
      const float* src = &layerPose_[b * 4];
      if (w >= 1.0f) {
        std::copy(src, src + 4, dst);
      } else if (IsRotation(bindings_[b].property)) {
        Quat q = Nlerp({dst[0], dst[1], dst[2], dst[3]}, {src[0], src[1], src[2], src[3]}, w);
        dst[0] = q.x, dst[1] = q.y, dst[2] = q.z, dst[3] = q.w;
      } else {
        for (int k = 0; k < 4; ++k) dst[k] += (src[k] - dst[k]) * w;
      }
    }
  }
  WritePose();

  for (std::size_t li = 0; li < layers_.size(); ++li) {
    if (!bound_->layers[li].ik) continue;
    // Requests last for one layer's pass, so components must ask again in each OnAnimatorIK. A
    // later IK layer starts from what an earlier one left on the bones.
    lookWeight_ = 0.0f;
    boneSet_.fill(false);
    gameObject().ForEachComponent([&](Component& c) {
      if (c.isActiveAndEnabled()) c.OnAnimatorIK(static_cast<int>(li));
    });
    ApplyIK();
  }

  // Events last, so an operation that changes this controller sees a finished frame.
  std::vector<const AnimEvent*> events;
  // Swapping empties the member before any operation runs, so the list being walked cannot change
  // underneath the loop.
  events.swap(pendingEvents_);
  for (const AnimEvent* e : events) FireEvent(*e);
}

void AnimationController::WritePose() {
  NoReferences ctx;
  // Bindings that no layer animates are written too, with their rest value, so a change made
  // elsewhere to a bound property is overwritten on the next evaluation.
  for (std::size_t b = 0; b < bindings_.size(); ++b) {
    const Binding& bd = bindings_[b];
    SceneObject* target = bd.target.Get();
    if (!target) continue;
    const float* v = &pose_[b * 4];
    switch (bd.property) {
      case CurveProperty::Position: {
        Vec3 p{v[0], v[1], v[2]};
        if (!(target->localPosition() == p)) target->SetLocalPosition(p);
        break;
      }
      case CurveProperty::Scale: {
        Vec3 s{v[0], v[1], v[2]};
        if (!(target->localScale() == s)) target->SetLocalScale(s);
        break;
      }
      case CurveProperty::Rotation: {
        Quat q = Quat{v[0], v[1], v[2], v[3]}.Normalized();
        if (!(target->localRotation() == q)) target->SetLocalRotation(q);
        break;
      }
      case CurveProperty::Field: {
        Component* comp = bd.component.Get();
        if (!comp) break;
        Json j = bd.width == 1 ? Json(v[0]) : Json(std::vector<float>(v, v + bd.width));
        try {
          // A setting that refuses the value stays bound and is tried again each frame, but is
          // logged once.
          bd.field->read(comp->type()->self(comp), j, ctx, bd.field->key);
        } catch (const SceneDataError& e) {
          log::WarnOnce("anim-write:" + bd.field->key, std::string("animation: cannot set ") + e.what());
        }
        break;
      }
    }
  }
}

void AnimationController::FireEvent(const AnimEvent& e) {
  bool any = false;
  gameObject().ForEachComponent([&](Component& c) {
    // The call stands to the left of || because the other order would skip every component after
    // the first success.
    if (c.type() && c.type()->FindOp(e.op)) any = CallOp(c, e.op, e.arg) || any;
  });
  if (!any)
    log::WarnOnce("anim-event:" + e.op, "animation event '" + e.op + "': no component on '" + gameObject().name +
                                            "' has that operation");
}

// ---- Inverse kinematics ----------------------------------------------------------------

void AnimationController::SetLookAtWeight(float weight, float, float headWeight, float, float clampWeight) {
  lookWeight_ = Clamp01(weight);
  lookHeadWeight_ = Clamp01(headWeight);
  lookClamp_ = Clamp01(clampWeight);
}

void AnimationController::SetLookAtPosition(Vec3 p) { lookPosition_ = p; }

// Only records the request for ApplyIK. Evaluate clears boneSet_ before each pass, so a call made
// outside OnAnimatorIK has no effect.
void AnimationController::SetBoneLocalRotation(HumanBone bone, Quat q) {
  auto i = static_cast<std::size_t>(bone);
  if (i >= boneSet_.size()) return;
  boneSet_[i] = true;
  boneRotation_[i] = q;
}

SceneObject* AnimationController::GetBoneTransform(HumanBone bone) {
  if (!Bind()) return nullptr;
  auto i = static_cast<std::size_t>(bone);
  return i < bones_.size() ? bones_[i].Get() : nullptr;
}

void AnimationController::ApplyIK() {
  SceneObject* head = bones_[static_cast<std::size_t>(HumanBone::Head)].Get();
  // The weights multiply: 0.8 with a head weight of 0.5 turns the head by a factor of 0.4.
  float w = lookWeight_ * lookHeadWeight_;
  if (head && w > 0.0f) {
    Quat rot = head->rotation();
    Vec3 to = lookPosition_ - head->position();
    // A target at the head's own position gives no direction to turn to.
    if (to.SqrLength() > 1e-8f) {
      Quat delta = FromTo(rot * Vec3::Forward(), to);
      // clampWeight 0 lets the head turn all the way round, 1 not at all.
      float maxAngle = 180.0f * (1.0f - lookClamp_);
      float angle = Angle(Quat::Identity(), delta);
      // A clamp of 0.5 allows 90 degrees, so a 120 degree turn is scaled by 0.75. Nlerp does not
      // turn at an even rate, so the limit is met approximately.
      if (angle > maxAngle && angle > 1e-4f) delta = Nlerp(Quat::Identity(), delta, maxAngle / angle);
      head->SetRotation(Nlerp(rot, delta * rot, w));
    }
  }
  // Runs after the look-at, so a rotation requested for the head replaces it.
  for (std::size_t i = 0; i < boneSet_.size(); ++i)
    if (SceneObject* bone = boneSet_[i] ? bones_[i].Get() : nullptr) bone->SetLocalRotation(boneRotation_[i].Normalized());
}

}  // namespace fd
