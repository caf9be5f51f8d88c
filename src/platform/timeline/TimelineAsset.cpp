/*
 * Turns timeline JSON into a checked TimelineAsset and shares loaded files through a cache keyed
 * by asset path. ParseTimelineAsset walks the tracks in file order, building a JSON path as it
 * goes so that an error points at the element at fault. LoadTimelineAsset and
 * PrefetchTimelineAsset use the same cache and parse step, while TimelineRef::FromJson parses
 * directly. The player relies on rules enforced here: a transform track has at least one key, key
 * times do not fall, and signals are sorted by time.
 */
#include "platform/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/core/AssetCache.h"
#include "platform/core/SceneLoader.h"

namespace fd {
namespace {

[[noreturn]] void Bad(const std::string& path, const std::string& problem) { throw SceneDataError(path, problem); }

// Reads a required time; 0 and 86400 are both allowed. A missing key is an error, so callers with
// an optional time test contains first.
double Time(const Json& j, const char* key, const std::string& path) {
  if (!j.contains(key)) Bad(path + "/" + key, "missing");
  const Json& v = j[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > 86400.0)
    Bad(path + "/" + key, "expected seconds from 0");
  return v.get<double>();
}

Vec3 ReadVec3(const Json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 3) Bad(path, "expected [x, y, z]");
  float c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // The range is checked on the double, before narrowing to float. Rotations are read here too,
    // so their angles obey the same kWorldBound limit.
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) || std::abs(v[i].get<double>()) > kWorldBound)
      Bad(path + "/" + std::to_string(i), "expected a number");
    c[i] = v[i].get<float>();
  }
  return {c[0], c[1], c[2]};
}

}  // namespace

std::shared_ptr<TimelineAsset> ParseTimelineAsset(const Json& j, const std::string& name) {
  if (!j.is_object()) Bad("", "expected a timeline object");
  auto a = std::make_shared<TimelineAsset>();
  a->name = name;
  if (!j.contains("tracks") || !j["tracks"].is_array()) Bad("/tracks", "expected a list of tracks");
  double end = 0.0;
  const Json& ts = j["tracks"];
  for (std::size_t ti = 0; ti < ts.size(); ++ti) {
    std::string tp = "/tracks/" + std::to_string(ti);
    const Json& t = ts[ti];
    if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) Bad(tp, "a track has a \"name\"");
    TimelineTrack track;
    track.name = t["name"].get<std::string>();
    std::string type = t.value("type", std::string());
    if (type == "activation") track.type = TrackType::Activation;
    else if (type == "transform") track.type = TrackType::Transform;
    else if (type == "audio") track.type = TrackType::Audio;
    else if (type == "signal") track.type = TrackType::Signal;
    else Bad(tp + "/type", "expected activation, transform, audio or signal");
    if (t.contains("after")) {
      // A value that is not a string becomes an empty one, matches no name and ends in the same
      // error as a misspelt word.
      std::string after = t["after"].is_string() ? t["after"].get<std::string>() : std::string();
      if (after == "leave") track.after = AfterPlay::Leave;
      else if (after == "revert") track.after = AfterPlay::Revert;
      else if (after == "active") track.after = AfterPlay::Active;
      else if (after == "inactive") track.after = AfterPlay::Inactive;
      else Bad(tp + "/after", "expected leave, revert, active or inactive");
    }
    if (t.contains("space")) {
      std::string space = t["space"].is_string() ? t["space"].get<std::string>() : std::string();
      if (space != "world" && space != "local") Bad(tp + "/space", "expected world or local");
      track.world = space == "world";
    }
    switch (track.type) {
      case TrackType::Activation:
      case TrackType::Audio: {
        if (!t.contains("clips") || !t["clips"].is_array()) Bad(tp + "/clips", "expected a list of clips");
        const Json& cs = t["clips"];
        for (std::size_t ci = 0; ci < cs.size(); ++ci) {
          std::string cp = tp + "/clips/" + std::to_string(ci);
          const Json& c = cs[ci];
          if (!c.is_object()) Bad(cp, "expected a clip object");
          TimelineClip clip;
          clip.start = Time(c, "start", cp);
          if (track.type == TrackType::Audio) {
            if (!c.contains("clip") || !c["clip"].is_string()) Bad(cp + "/clip", "expected a sound clip path");
            std::string problem = CheckAssetPath(c["clip"].get<std::string>());
            if (!problem.empty()) Bad(cp + "/clip", problem);
            clip.sound = SoundClip(c["clip"].get<std::string>());
            if (c.contains("volume")) {
              if (!c["volume"].is_number() || c["volume"].get<double>() < 0.0 || c["volume"].get<double>() > 1.0)
                Bad(cp + "/volume", "expected a volume from 0 to 1");
              clip.volume = c["volume"].get<float>();
            }
            // An audio clip lasts as long as its sound unless the track says otherwise.
            clip.end = c.contains("end") ? Time(c, "end", cp) : clip.start + clip.sound.length();
          } else {
            clip.end = Time(c, "end", cp);
          }
          // Zero length is accepted, but such a span never switches an object on, because Show
          // needs the start to lie before the end.
          if (clip.end < clip.start) Bad(cp + "/end", "ends before it starts");
          // A 2.5 second sound starting at 1 with no "end" gives 3.5 here, which counts towards
          // the default duration.
          end = std::max(end, clip.end);
          track.clips.push_back(clip);
        }
        break;
      }
      case TrackType::Transform: {
        // An empty list is refused because Show takes keys.front() and keys.back() without testing
        // for one.
        if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) Bad(tp + "/keys", "expected a list of keys");
        const Json& ks = t["keys"];
        for (std::size_t ki = 0; ki < ks.size(); ++ki) {
          std::string kp = tp + "/keys/" + std::to_string(ki);
          const Json& k = ks[ki];
          if (!k.is_object()) Bad(kp, "expected a key object");
          TimelineKey key;
          key.time = Time(k, "time", kp);
          // Order is checked rather than repaired, since Show finds its keys by binary search.
          // Equal times are allowed and make a cut: with two keys at 2, the motion before 2 heads
          // for the first, and from 2 on it leaves from the second.
          if (!track.keys.empty() && key.time < track.keys.back().time) Bad(kp + "/time", "key times must not fall");
          if (k.contains("position")) key.hasPosition = true, key.position = ReadVec3(k["position"], kp + "/position");
          if (k.contains("rotation")) key.hasRotation = true, key.rotation = Quat::Euler(ReadVec3(k["rotation"], kp + "/rotation"));
          if (!key.hasPosition && !key.hasRotation) Bad(kp, "a key sets a position, a rotation or both");
          end = std::max(end, key.time);
          track.keys.push_back(key);
        }
        break;
      }
      case TrackType::Signal: {
        if (!t.contains("signals") || !t["signals"].is_array()) Bad(tp + "/signals", "expected a list of signals");
        const Json& ss = t["signals"];
        for (std::size_t si = 0; si < ss.size(); ++si) {
          std::string sp = tp + "/signals/" + std::to_string(si);
          const Json& s = ss[si];
          if (!s.is_object() || !s.contains("op") || !s["op"].is_string()) Bad(sp, "a signal has a \"time\" and an \"op\"");
          TimelineSignal sig;
          sig.time = Time(s, "time", sp);
          sig.op = s["op"].get<std::string>();
          if (s.contains("arg")) sig.arg = ParseConstantArg(s["arg"], sp + "/arg");
          end = std::max(end, sig.time);
          track.signals.push_back(std::move(sig));
        }
        // Stable, so signals with equal times fire in file order. This holds within one track
        // only, as FireSignals finishes a track before the next.
        std::stable_sort(track.signals.begin(), track.signals.end(),
                         [](const TimelineSignal& x, const TimelineSignal& y) { return x.time < y.time; });
        break;
      }
    }
    a->tracks.push_back(std::move(track));
  }
  // A given duration wins even over longer content: with 8, a signal at 9 is kept but never
  // reached. Without one, the latest end counts, so clips ending at 7.5 and a signal at 9 give 9.
  a->duration = j.contains("duration") ? Time(j, "duration", "") : end;
  return a;
}

namespace {
AssetCache<TimelineAsset>& Timelines() {
  static AssetCache<TimelineAsset> cache(FileKind::Timeline);
  return cache;
}

// Captures the path by value, because a prefetch can run after the caller's string is gone. The
// path also becomes the asset's name.
auto MakeTimeline(const std::string& assetPath) {
  return [assetPath](const Json& j) { return std::shared_ptr<const TimelineAsset>(ParseTimelineAsset(j, assetPath)); };
}
}  // namespace

std::shared_ptr<const TimelineAsset> LoadTimelineAsset(const std::string& assetPath) {
  return Timelines().Get(assetPath, MakeTimeline(assetPath));
}

void PrefetchTimelineAsset(const std::string& assetPath) { Timelines().Prefetch(assetPath, MakeTimeline(assetPath)); }

// Leaves path empty, so the codec writes such a ref as null. Two refs parsed from the same JSON
// compare unequal, as their asset pointers differ.
TimelineRef TimelineRef::FromJson(const Json& j, const std::string& name) {
  TimelineRef r;
  r.asset = ParseTimelineAsset(j, name);
  return r;
}

void Codec<TimelineRef>::Read(const Json& v, TimelineRef& out, LoadContext&, const std::string& path) {
  // Cleared first, so null leaves a ref without an asset, on which the player's Play and Stop do
  // nothing.
  out = TimelineRef();
  if (v.is_null()) return;
  if (!v.is_string()) detail::Fail(path, "expected a timeline file path, found " + detail::Describe(v));
  out.path = v.get<std::string>();
  try {
    out.asset = LoadTimelineAsset(out.path);
  } catch (const SceneDataError& e) {
    // The caught error names a place inside the timeline file; reporting it again adds the place
    // in the scene that refers to that file.
    detail::Fail(path, e.what());
  }
}

}  // namespace fd
