#pragma once
// A headless world whose sound goes through a loopback device, rendered into memory one
// frame of audio per game frame.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Screen.h"
#include "tests/support/TestWorld.h"

namespace fd::test {

constexpr int kRate = 48000;

/// A mono clip of a sine tone, known to the clip library under name.
inline SoundClip ToneClip(const std::string& name, double freq, double seconds, double amplitude = 0.5) {
  auto d = std::make_shared<ClipData>();
  d->name = name;
  d->sampleRate = kRate;
  d->samples.resize(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < d->samples.size(); ++i)
    d->samples[i] = static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(6.283185307179586 * freq * i / kRate));
  return SoundClip::FromData(d);
}

/// Root mean square of both channels of interleaved stereo.
inline double Rms(const std::vector<float>& s) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

/// Root mean square of one channel (0 left, 1 right).
inline double ChannelRms(const std::vector<float>& s, int channel) {
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < s.size(); i += 2, ++n) sum += static_cast<double>(s[i]) * s[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

/// Goertzel magnitude of freq in the left channel, normalised so a full-scale sine reads 1.
inline double ToneLevel(const std::vector<float>& s, double freq) {
  std::size_t n = s.size() / 2;
  double k = 2.0 * std::cos(6.283185307179586 * freq / kRate), s1 = 0.0, s2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double s0 = s[i * 2] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(n);
}

class LoopbackWorld {
 public:
  explicit LoopbackWorld(AudioOptions o = LoopbackOptions())
      : world_([o](Engine& e) { InstallAudio(e, o); }) {
    MainView v;
    v.valid = true;
    Screen::SetMainView(v);  // listener at the origin, facing +Z
  }
  ~LoopbackWorld() { Screen::SetMainView(MainView{}); }
  static AudioOptions LoopbackOptions() {
    AudioOptions o;
    o.loopback = true;
    o.sampleRate = kRate;
    return o;
  }

  TestWorld& world() { return world_; }
  Scene& scene() { return world_.scene(); }
  AudioDevice& device() { return *world_.engine().Module<AudioDevice>(); }
  AudioSystem& audio() { return *scene().System<AudioSystem>(); }

  /// An empty active scene.
  Scene& Empty() {
    return world_.Build([](Scene&) {});
  }
  /// A new object carrying a SoundSource at position.
  SoundSource& Source(Vec3 position, const SoundClip& clip = {}) {
    SceneObject* o = scene().CreateObject("speaker");
    o->SetPosition(position);
    auto* s = o->AddComponent<SoundSource>();
    s->clip = clip;
    return *s;
  }
  /// Steps n game frames, rendering each frame's audio; returns all of it.
  std::vector<float> Step(int n = 1) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      world_.Step();
      auto f = device().Render(kRate / 60);
      out.insert(out.end(), f.begin(), f.end());
    }
    return out;
  }

 private:
  TestWorld world_;
};

}  // namespace fd::test
