#pragma once
// TimelinePlayer: plays a timeline asset on the scene objects its bindings name. Advanced in
// the frame's animation phase on the game clock (stands still while paused) or unscaled.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/timeline/TimelineAsset.h"

namespace fd {

/// Binds one track, by name, to a scene object.
struct TimelineBinding {
  std::string track;
  Handle<SceneObject> object;
  static void Describe(TypeBuilder<TimelineBinding>& t) {
    t.Field("track", &TimelineBinding::track);
    t.Field("object", &TimelineBinding::object);
  }
};

enum class TimelineUpdateMode { GameClock = 0, Unscaled = 1 };
/// At the end: Hold keeps the last frame and keeps playing; None stops and rewinds; Loop wraps.
enum class TimelineWrapMode { Hold = 0, None = 1, Loop = 2 };
enum class TimelineState { Paused = 0, Playing = 1 };

class TimelinePlayer : public Component {
 public:
  TimelineRef timeline;
  std::vector<TimelineBinding> bindings;
  TimelineUpdateMode updateMode = TimelineUpdateMode::GameClock;
  TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
  bool playOnAwake = false;

  static void Describe(TypeBuilder<TimelinePlayer>& t);

  /// Starts (or resumes) from the current time and shows that frame at once.
  void Play();
  /// Stops, rewinds to 0 and applies each activation track's after-play rule.
  void Stop();
  TimelineState state() const { return playing_ ? TimelineState::Playing : TimelineState::Paused; }
  double time() const { return time_; }
  /// Jumps to t seconds and shows that frame (signals between are skipped).
  void SetTime(double t);
  double duration() const { return timeline.asset ? timeline.asset->duration : 0.0; }

  /// Advances by the frame's time for this player's update mode (the timeline system calls it).
  void Advance(float scaledDt, float unscaledDt);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  SceneObject* Bound(const TimelineTrack& track) const;
  void Show(double t);
  void FireSignals(double from, double to, bool includeEnd);
  void StartAudio(double from, double to);
  void StopAudio();
  void Capture();

  bool playing_ = false;
  double time_ = 0.0;
  std::vector<int> wasActive_;        // per track: activation state before Play (-1 unknown)
  std::vector<unsigned> voices_;      // audio track voices still sounding
};

/// Adds a TimelineSystem to every new scene.
void InstallTimeline(Engine& engine);
/// Registers TimelinePlayer.
void RegisterTimelineComponents(TypeRegistry& r);

}  // namespace fd
