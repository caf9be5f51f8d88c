#pragma once
// Animation controller data (assets/animations/*.controller.json): parameters, layers of
// states with clips, transitions with conditions, and the humanoid bone map.
//
//   { "parameters": [ {"name": "Move", "type": "bool"}, {"name": "Bate", "type": "trigger"} ],
//     "humanoid": { "Head": "Body/Neck/Head" },
//     "layers": [ { "name": "Base", "ik": true, "default": "Idle",
//                   "states": [ {"name": "Idle", "clip": "animations/WifeIdle.clip.json"},
//                               {"name": "Walk", "clip": { ...inline clip... }, "speed": 1} ],
//                   "transitions": [ {"from": "Idle", "to": "Walk", "duration": 0.25,
//                                     "conditions": [ {"param": "Move", "mode": "if"} ]},
//                                    {"from": "any", "to": "Hit", "conditions": [...]} ] },
//                 { "name": "Strike", "weight": 0, ... } ] }
//
// A transition's "duration" is a fraction of the source state's length, or seconds with
// "fixedDuration": true. "exitTime" (a fraction of the state) makes it wait for that point.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/HumanBone.h"
#include "platform/core/Reflection.h"

namespace fd {

enum class ParamType { Bool, Int, Float, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct ParamDef {
  std::string name;
  ParamType type = ParamType::Bool;
  float defaultValue = 0.0f;
};

struct Condition {
  int param = 0;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct TransitionDef {
  int from = -1;  ///< -1: from any state
  int to = 0;
  std::vector<Condition> conditions;
  float duration = 0.1f;
  bool fixedDuration = false;
  bool hasExitTime = false;
  float exitTime = 1.0f;
};

struct StateDef {
  std::string name;
  int hash = 0;
  std::shared_ptr<const AnimClip> clip;
  float speed = 1.0f;
};

struct LayerDef {
  std::string name;
  float weight = 1.0f;
  bool ik = false;
  int defaultState = 0;
  std::vector<StateDef> states;
  std::vector<TransitionDef> transitions;
};

struct ControllerAsset {
  std::string name;
  std::vector<ParamDef> parameters;
  std::vector<LayerDef> layers;
  std::array<std::string, static_cast<int>(HumanBone::Count)> humanoid;  ///< bone paths, "" when unmapped
};

/// Reads a controller document; clip references load from the asset folder. Throws SceneDataError.
std::shared_ptr<ControllerAsset> ParseControllerAsset(const Json& j, const std::string& name);
/// Loads (once) a controller or clip file under the asset folder; throws SceneDataError.
std::shared_ptr<const ControllerAsset> LoadControllerAsset(const std::string& assetPath);
std::shared_ptr<const AnimClip> LoadAnimClip(const std::string& assetPath);
/// Starts LoadControllerAsset on the worker pool (its clips too); problems are left to the load.
void PrefetchControllerAsset(const std::string& assetPath);

/// A scene setting naming a controller file; it is read and checked when the scene loads.
struct ControllerRef {
  std::string path;
  std::shared_ptr<const ControllerAsset> asset;
  bool operator==(const ControllerRef& o) const { return path == o.path && asset == o.asset; }
  /// A controller made from a document in memory (tests, tools).
  static ControllerRef FromJson(const Json& j, const std::string& name = "inline");
};

template <>
struct Codec<ControllerRef> {
  static void Read(const Json& v, ControllerRef& out, LoadContext&, const std::string& path);
  static Json Write(const ControllerRef& v) { return v.path.empty() ? Json(nullptr) : Json(v.path); }
  static void Copy(ControllerRef& d, const ControllerRef& s, const CopyContext&) { d = s; }
  static bool Equal(const ControllerRef& a, const ControllerRef& b) { return a == b; }
};

}  // namespace fd
