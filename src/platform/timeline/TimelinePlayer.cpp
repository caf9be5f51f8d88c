/*
 * Plays timelines by stepping a time value and applying whatever that step covers to the bound
 * objects. Each scene's TimelineSystem calls Advance on its enabled players, which fires signals
 * and starts sounds for the interval just passed, then calls Show to set activation and poses for
 * the new time. Show depends only on the time, so it can be repeated freely, whereas signals and
 * sounds depend on intervals that must neither overlap nor leave gaps. Play records the objects'
 * active states before changing them, and Stop uses that record for tracks that revert.
 */
#include "platform/timeline/TimelinePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"

namespace fd {
namespace {

class TimelineSystem : public SceneSystem {
 public:
  void Animate(float dt) override {
    float unscaled = GameClock().unscaledDeltaTime();
    // Looped by index with the size read anew each turn, so a player registering itself while
    // another one's signal runs cannot invalidate the loop.
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i]->isActiveAndEnabled()) players[i]->Advance(dt, unscaled);
  }
  std::vector<TimelinePlayer*> players;
};

}  // namespace

void TimelinePlayer::Describe(TypeBuilder<TimelinePlayer>& t) {
  t.Field("timeline", &TimelinePlayer::timeline);
  t.Field("bindings", &TimelinePlayer::bindings);
  t.Field("updateMode", &TimelinePlayer::updateMode);
  t.Field("wrapMode", &TimelinePlayer::wrapMode);
  t.Field("playOnAwake", &TimelinePlayer::playOnAwake);
  t.Op("Play", &TimelinePlayer::Play);
  t.Op("Stop", &TimelinePlayer::Stop);
}

void TimelinePlayer::Awake() {
  if (auto* s = scene().System<TimelineSystem>()) s->players.push_back(this);
}

void TimelinePlayer::OnEnable() {
  // Applies at each enabling, not just the first. Disabling leaves playing_ set, so a player
  // disabled midway carries on from its old time when enabled again.
  if (playOnAwake && !playing_) Play();
}

void TimelinePlayer::OnDestroy() {
  // Destroyed while playing counts as stopped: activation tracks leave what their rules say.
  if (playing_) Stop();
  // Stop returns early when there is no asset, so voices are silenced here as well. After a full
  // Stop the list is already empty and this does nothing.
  StopAudio();
  // The system holds raw pointers, so the player must leave the list before it is gone.
  if (auto* s = scene().System<TimelineSystem>()) std::erase(s->players, this);
}

SceneObject* TimelinePlayer::Bound(const TimelineTrack& track) const {
  for (const TimelineBinding& b : bindings)
    if (b.track == track.name) return b.object.Get();
  return nullptr;
}

void TimelinePlayer::Capture() {
  const auto& tracks = timeline.asset->tracks;
  wasActive_.assign(tracks.size(), -1);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (SceneObject* o = Bound(tracks[i])) wasActive_[i] = o->activeSelf() ? 1 : 0;
}

void TimelinePlayer::Play() {
  if (!timeline.asset) return;
  // Only on a fresh start: capturing again during play would record states the timeline itself had
  // set, and Revert would then restore those.
  if (!playing_) Capture();
  playing_ = true;
  Show(time_);
}

void TimelinePlayer::Stop() {
  if (!timeline.asset) return;
  bool was = playing_;
  playing_ = false;
  time_ = 0.0;
  StopAudio();
  // Stopping an idle player still rewinds it, but must not apply the after-play rules a second
  // time.
  if (!was) return;
  const auto& tracks = timeline.asset->tracks;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TimelineTrack& t = tracks[i];
    SceneObject* o = t.type == TrackType::Activation ? Bound(t) : nullptr;
    if (!o) continue;
    switch (t.after) {
      case AfterPlay::Leave: break;
      case AfterPlay::Active: o->SetActive(true); break;
      case AfterPlay::Inactive: o->SetActive(false); break;
      case AfterPlay::Revert:
        // -1 marks a track that had no bound object at Play, so there is no state to restore.
        if (i < wasActive_.size() && wasActive_[i] >= 0) o->SetActive(wasActive_[i] == 1);
        break;
    }
  }
}

void TimelinePlayer::SetTime(double t) {
  // While stopped this only stores the time, which the next Play starts from. Without an asset the
  // duration is 0, so the time becomes 0.
  time_ = std::clamp(t, 0.0, duration());
  if (playing_) Show(time_);
}

void TimelinePlayer::Advance(float scaledDt, float unscaledDt) {
  if (!playing_ || !timeline.asset) return;
  double dt = updateMode == TimelineUpdateMode::GameClock ? scaledDt : unscaledDt;
  if (dt <= 0.0) return;
  const double dur = duration();
  double from = time_, to = time_ + dt;
  if (to < dur) {
    // The interval includes from but not to. With steps 1.00 to 1.02 and 1.02 to 1.04, a signal at
    // 1.02 fires once, in the second.
    FireSignals(from, to, false);
    StartAudio(from, to);
    time_ = to;
    Show(time_);
    return;
  }
  switch (wrapMode) {
    case TimelineWrapMode::Hold:
      // Once held, time_ equals dur, so this test keeps the end signals from firing again every
      // frame. Show still runs and keeps imposing the last frame.
      if (from < dur) {
        FireSignals(from, dur, true);
        StartAudio(from, dur);
      }
      time_ = dur;
      Show(time_);
      break;
    case TimelineWrapMode::None:
      FireSignals(from, dur, true);
      // Stop rewinds the time without showing frame 0, so transform tracks keep the end pose set
      // here. No sounds are started, as Stop would silence them at once.
      Show(dur);
      Stop();
      break;
    case TimelineWrapMode::Loop: {
      if (dur <= 0.0) {
        time_ = 0.0;
        break;
      }
      FireSignals(from, dur, true);
      StartAudio(from, dur);
      // With a duration of 2, a step from 1.5 to 6.5 overshoots by 4.5: the tail from 1.5 to 2
      // plays, then two full passes, then 0 to 0.5, where the time ends up. The zero-duration case
      // left earlier because fmod by 0 gives NaN.
      double rest = std::fmod(to - dur, dur);
      // Every pass through the loop fires its signals, also several in one long frame.
      for (double passes = std::floor((to - dur) / dur); passes > 0; --passes) {
        FireSignals(0.0, dur, true);
        StartAudio(0.0, dur);
      }
      FireSignals(0.0, rest, false);
      StartAudio(0.0, rest);
      time_ = rest;
      Show(time_);
      break;
    }
  }
}

void TimelinePlayer::Show(double t) {
  for (const TimelineTrack& track : timeline.asset->tracks) {
    SceneObject* o = Bound(track);
    if (!o) continue;
    if (track.type == TrackType::Activation) {
      bool on = false;
      for (const TimelineClip& c : track.clips) on = on || (t >= c.start && t < c.end);
      // The last frame of a held timeline still shows a span that ends exactly there.
      for (const TimelineClip& c : track.clips) on = on || (t >= duration() && c.end >= duration() && c.start < c.end);
      if (o->activeSelf() != on) o->SetActive(on);
    } else if (track.type == TrackType::Transform) {
      const auto& keys = track.keys;
      // Finds the first key after t. With keys at 0 and 4, t = 1 gives u = 0.25. Before the first
      // key or after the last, a and b are the same key, the span is 0 and that key's pose holds.
      auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](double x, const TimelineKey& k) { return x < k.time; });
      const TimelineKey& b = hi == keys.end() ? keys.back() : *hi;
      const TimelineKey& a = hi == keys.begin() ? keys.front() : *(hi - 1);
      double span = b.time - a.time;
      auto u = static_cast<float>(span > 0.0 ? std::clamp((t - a.time) / span, 0.0, 1.0) : 1.0);
      if (a.hasPosition || b.hasPosition) {
        // If only one of the two keys has a position, it stands in for both, so the object stays
        // there for the whole gap. Rotation works the same way.
        Vec3 p = Lerp(a.hasPosition ? a.position : b.position, b.hasPosition ? b.position : a.position, u);
        track.world ? o->SetPosition(p) : o->SetLocalPosition(p);
      }
      if (a.hasRotation || b.hasRotation) {
        Quat q = Nlerp(a.hasRotation ? a.rotation : b.rotation, b.hasRotation ? b.rotation : a.rotation, u);
        track.world ? o->SetRotation(q) : o->SetLocalRotation(q);
      }
    }
  }
}

void TimelinePlayer::FireSignals(double from, double to, bool includeEnd) {
  for (const TimelineTrack& track : timeline.asset->tracks) {
    if (track.type != TrackType::Signal) continue;
    SceneObject* o = Bound(track);
    for (const TimelineSignal& s : track.signals) {
      if (!(s.time >= from && (s.time < to || (includeEnd && s.time <= to)))) continue;
      if (!o) {
        log::WarnOnce("timeline-unbound:" + track.name, "timeline track '" + track.name + "' has no binding");
        continue;
      }
      bool any = false;
      o->ForEachComponent([&](Component& c) {
        // CallOp stands before the ||, so every component that has the op is called, even after
        // one has succeeded.
        if (c.type() && c.type()->FindOp(s.op)) any = CallOp(c, s.op, s.arg) || any;
      });
      if (!any)
        log::WarnOnce("timeline-op:" + s.op, "timeline signal '" + s.op + "': no component on '" + o->name + "' has it");
    }
  }
}

void TimelinePlayer::StartAudio(double from, double to) {
  AudioSystem* audio = scene().System<AudioSystem>();
  if (!audio) return;
  for (const TimelineTrack& track : timeline.asset->tracks) {
    if (track.type != TrackType::Audio) continue;
    SceneObject* o = Bound(track);
    for (const TimelineClip& c : track.clips) {
      // Only a start inside the interval counts, so jumping into the middle of a clip does not
      // start its sound.
      if (!(c.start >= from && c.start < to)) continue;
      FreeVoiceSettings f;
      f.volume = c.volume;
      f.spatialBlend = 0.0f;
      // Cutscenes follow the music volume.
      f.category = SoundCategory::Music;
      // A bound object with a sound source lends its place and settings.
      if (SoundSource* s = o ? o->GetComponent<SoundSource>() : nullptr) {
        f.position = o->position();
        // The volumes multiply: a clip at 0.8 on a source at 0.5 plays at 0.4.
        f.volume *= s->volume;
        f.spatialBlend = s->spatialBlend;
        f.minDistance = s->minDistance;
        f.maxDistance = s->maxDistance;
        f.rolloff = static_cast<int>(s->rolloff);
      }
      if (unsigned id = audio->PlayFree(c.sound, f)) voices_.push_back(id);
    }
  }
  // Drops finished voices on each step, so a looping timeline does not pile up old ids.
  std::erase_if(voices_, [&](unsigned id) { return !audio->IsFreePlaying(id); });
}

void TimelinePlayer::StopAudio() {
  AudioSystem* audio = scene().System<AudioSystem>();
  if (audio)
    for (unsigned id : voices_) audio->StopFree(id);
  voices_.clear();
}

void InstallTimeline(Engine& engine) {
  engine.AddSystemFactory([](Scene& s) { s.AddSystem(typeid(TimelineSystem), std::make_unique<TimelineSystem>()); });
  // Read on the pool while the build makes the objects before them (see InstallAnimation).
  engine.AddScenePrefetch([](const SceneStrings& names) {
    ForEachString(names, [](const std::string&, const std::string& value) {
      // Scene strings are picked by suffix alone, whatever setting they belong to. Paths that fail
      // the check are skipped here, and the codec reports them when the scene loads.
      if (value.ends_with(".timeline.json") && CheckAssetPath(value).empty()) PrefetchTimelineAsset(value);
    });
  });
}

void RegisterTimelineComponents(TypeRegistry& r) { r.Register<TimelinePlayer>("TimelinePlayer"); }

}  // namespace fd
