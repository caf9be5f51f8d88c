#pragma once
// AudioSystem: the per-scene side of sound. Each frame (late phase) it places the listener at
// the main view, starts delayed plays that are due, keeps playing voices in step with their
// sources, and hands finished voices back to the device.
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Scene.h"

namespace fd {

class SoundSource;
enum class SoundRolloff;

/// Settings of a voice that no source owns (clips at a point, timeline audio).
struct FreeVoiceSettings {
  Vec3 position;
  float volume = 1.0f;
  float spatialBlend = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  int rolloff = 0;  // SoundRolloff
  SoundCategory category = SoundCategory::Effects;
};

/// A sound that began (or a looping one that was stopped), as captions hear it. Reported
/// whether or not a device mixes it, so headless runs caption the same sounds.
struct HeardSound {
  std::shared_ptr<const ClipData> clip;
  Vec3 position;
  bool positioned = false;  ///< mostly positioned in the world (else plain 2D)
  bool stopped = false;
  SoundCategory category = SoundCategory::Effects;
};

class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(Scene& scene);
  ~AudioSystem() override;

  void LateFrame() override;

  /// The engine's sound device, or null when audio was not installed.
  AudioDevice* device() const { return device_; }
  /// Plays clip on a voice of its own; returns an id for StopFree (0 when nothing plays).
  unsigned PlayFree(const SoundClip& clip, const FreeVoiceSettings& settings);
  void StopFree(unsigned id);
  /// True while a free voice is still sounding.
  bool IsFreePlaying(unsigned id) const;
  /// Voices sounding now: main voices, one-shots and free voices.
  int activeVoices() const;

  using Hearing = std::function<void(const HeardSound&)>;
  /// Calls fn for every sound this scene starts from now on, until RemoveHearing(owner).
  void AddHearing(const void* owner, Hearing fn);
  void RemoveHearing(const void* owner);
  /// Tells every hearing of a sound (sources and timelines call it).
  void Heard(const HeardSound& sound);

  // Used by SoundSource.
  void Add(SoundSource* s);
  void Remove(SoundSource* s);
  void PlayOneShot(SoundSource& owner, const SoundClip& clip, float volumeScale);
  void StopOneShots(SoundSource& owner);
  /// Writes a source's settings to a voice; gainScale multiplies the volume.
  void Apply(unsigned voice, const SoundSource& s, float gainScale, bool isMain) const;

 private:
  struct OneShot {
    SoundSource* owner;
    unsigned voice;
    float scale;
  };
  struct Free {
    unsigned id;
    unsigned voice;
    FreeVoiceSettings settings;
  };
  void ApplyFree(const Free& f) const;
  static bool Sounding(unsigned voice);

  Scene& scene_;
  AudioDevice* device_ = nullptr;
  std::vector<SoundSource*> sources_;
  std::vector<OneShot> oneShots_;
  std::vector<Free> free_;
  unsigned nextFreeId_ = 1;
  std::vector<std::pair<const void*, std::shared_ptr<Hearing>>> hearings_;
};

/// Adds the sound device to the engine (once) and an AudioSystem to every new scene.
void InstallAudio(Engine& engine, AudioOptions options = {});

}  // namespace fd
