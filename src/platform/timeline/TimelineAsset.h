#pragma once
// Timeline data (assets/timelines/*.timeline.json): tracks of activation spans, transform keys
// (camera moves), audio clips and signals that call a named operation.
//
//   { "duration": 8,
//     "tracks": [
//       { "name": "Camera", "type": "activation", "clips": [ {"start": 0, "end": 7.5} ], "after": "revert" },
//       { "name": "CameraMove", "type": "transform", "space": "world",
//         "keys": [ {"time": 0, "position": [0, 1.6, 0], "rotation": [0, -90, 0]}, {"time": 4, "position": [...]} ] },
//       { "name": "Engine", "type": "audio", "clips": [ {"start": 1, "clip": "sounds/car_engine.json", "volume": 0.8} ] },
//       { "name": "Events", "type": "signal", "signals": [ {"time": 3, "op": "PlaySound"} ] } ] }
//
// Each track is bound to a scene object by the TimelinePlayer's "bindings" setting.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace fd {

enum class TrackType { Activation, Transform, Audio, Signal };
/// What an activation track leaves when the timeline stops.
enum class AfterPlay { Leave, Revert, Active, Inactive };

struct TimelineKey {
  double time = 0.0;
  bool hasPosition = false, hasRotation = false;
  Vec3 position;
  Quat rotation;
};

struct TimelineClip {
  double start = 0.0, end = 0.0;
  SoundClip sound;  // audio tracks
  float volume = 1.0f;
};

struct TimelineSignal {
  double time = 0.0;
  std::string op;
  Arg arg;
};

struct TimelineTrack {
  std::string name;
  TrackType type = TrackType::Signal;
  AfterPlay after = AfterPlay::Leave;
  bool world = false;  // transform keys are world poses (else local)
  std::vector<TimelineClip> clips;
  std::vector<TimelineKey> keys;
  std::vector<TimelineSignal> signals;
};

struct TimelineAsset {
  std::string name;
  double duration = 0.0;
  std::vector<TimelineTrack> tracks;
};

/// Reads a timeline document; throws SceneDataError naming the JSON path.
std::shared_ptr<TimelineAsset> ParseTimelineAsset(const Json& j, const std::string& name);
/// Loads (once) a timeline file under the asset folder; throws SceneDataError.
std::shared_ptr<const TimelineAsset> LoadTimelineAsset(const std::string& assetPath);
/// Starts LoadTimelineAsset on the worker pool; problems are left to the load.
void PrefetchTimelineAsset(const std::string& assetPath);

/// A scene setting naming a timeline file; read and checked when the scene loads.
struct TimelineRef {
  std::string path;
  std::shared_ptr<const TimelineAsset> asset;
  bool operator==(const TimelineRef& o) const { return path == o.path && asset == o.asset; }
  static TimelineRef FromJson(const Json& j, const std::string& name = "inline");
};

template <>
struct Codec<TimelineRef> {
  static void Read(const Json& v, TimelineRef& out, LoadContext&, const std::string& path);
  static Json Write(const TimelineRef& v) { return v.path.empty() ? Json(nullptr) : Json(v.path); }
  static void Copy(TimelineRef& d, const TimelineRef& s, const CopyContext&) { d = s; }
  static bool Equal(const TimelineRef& a, const TimelineRef& b) { return a == b; }
};

}  // namespace fd
