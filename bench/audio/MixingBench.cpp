// Mixing cost with 32 positioned sources playing at once, through the loopback device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Screen.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

// Times the audio path with looping tones placed around the origin, once as a whole game frame and
// once as mixing alone. Tone makes the samples, Mix builds a world whose audio goes to a loopback
// device, and each benchmark then pulls output itself by calling Render on that device. Both
// benchmarks build their own Mix before the loop, so synthesis and scene building stay out of the
// timing.
SoundClip Tone(int i) {
  auto d = std::make_shared<ClipData>();
  d->name = "bench/tone" + std::to_string(i);
  d->sampleRate = 22050;
  d->samples.resize(22050);
  // Each source gets its own pitch: source 0 plays 110 Hz and source 31 about 577 Hz.
  double f = 110.0 * (1.0 + i * 0.137);
  for (std::size_t k = 0; k < d->samples.size(); ++k)
    d->samples[k] = static_cast<std::int16_t>(6000.0 * std::sin(6.283185307179586 * f * static_cast<double>(k) / 22050.0));
  return SoundClip::FromData(d);
}

struct Mix {
  explicit Mix(int sources) : world([](Engine& e) {
    AudioOptions o;
    o.loopback = true;
    o.sampleRate = 48000;
    InstallAudio(e, o);
  }) {
    RegisterAudioComponents(Types());
    MainView v;
    v.valid = true;
    Screen::SetMainView(v);
    world.Build([&](Scene& s) {
      for (int i = 0; i < sources; ++i) {
        SceneObject* o = s.CreateObject("speaker");
        float a = static_cast<float>(i) * 0.7f;
        // Sources lie on a spiral, 2 units out for source 0 and 11.3 for source 31, so with 32 of
        // them each is between minDistance and maxDistance.
        o->SetPosition({std::cos(a) * (2.0f + i * 0.3f), 0.0f, std::sin(a) * (2.0f + i * 0.3f)});
        auto* src = o->AddComponent<SoundSource>();
        src->clip = Tone(i);
        src->loop = true;
        src->spatialBlend = 1.0f;
        src->minDistance = 1.0f;
        src->maxDistance = 20.0f;
        // Alternating the curve puts both rolloff formulas into the measured mix.
        src->rolloff = i % 2 ? SoundRolloff::Linear : SoundRolloff::Logarithmic;
        src->playOnAwake = true;
      }
    });
    // One step runs here so that first-frame work is not timed.
    world.Step();
  }
  test::TestWorld world;
};

// One game frame: the audio system's update plus mixing that frame's 800 output frames.
void BM_FrameWith32Sources(benchmark::State& state) {
  Mix m(32);
  AudioDevice& d = *m.world.engine().Module<AudioDevice>();
  // Two floats per output frame for stereo; 800 frames are 48000 / 60, one game frame of sound.
  std::vector<float> buf(800 * 2);
  for (auto _ : state) {
    m.world.Step();
    d.Render(buf.data(), 800);
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["voices"] = m.world.scene().System<AudioSystem>()->activeVoices();
}
BENCHMARK(BM_FrameWith32Sources);

// Mixing alone: one second of 48 kHz stereo output with 32 sources.
void BM_MixOneSecond32Sources(benchmark::State& state) {
  Mix m(32);
  AudioDevice& d = *m.world.engine().Module<AudioDevice>();
  std::vector<float> buf(48000 * 2);
  for (auto _ : state) {
    d.Render(buf.data(), 48000);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_MixOneSecond32Sources)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fd
