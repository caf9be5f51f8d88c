#pragma once
// SoundSource: plays clips from a scene object, in 2D or positioned in the world.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class AudioSystem;

/// How a positioned source fades with distance. Logarithmic is the inverse-distance-clamped
/// model (gain = min / distance between min and max, held beyond max); Linear is
/// linear-distance-clamped (1 at min, 0 at max).
enum class SoundRolloff { Logarithmic = 0, Linear = 1 };

class SoundSource : public Component {
 public:
  SoundClip clip;
  SoundCategory category = SoundCategory::Effects;
  bool mute = false;
  /// Starts clip when the component is enabled.
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  /// 0: plain 2D, no fading; 1: fully positioned. Between, the roll-off is scaled by the blend.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  SoundRolloff rolloff = SoundRolloff::Logarithmic;

  static void Describe(TypeBuilder<SoundSource>& t);

  /// Starts clip from its beginning (restarts it when playing).
  void Play();
  /// Starts clip after seconds of game-clock time; isPlaying is true while it waits.
  void PlayDelayed(float seconds);
  /// Plays a clip once on a voice of its own; several may overlap, and clip keeps playing.
  void PlayOneShot(const SoundClip& oneShot, float volumeScale = 1.0f);
  /// Stops clip and every one-shot of this source.
  void Stop();
  /// clip is playing or waiting for a delayed start (one-shots do not count).
  bool isPlaying() const;
  /// Seconds into clip.
  float time() const;

  /// Plays a clip at a world point on a voice no object owns: it outlives whoever asked.
  /// Positioned fully, minimum distance 1, maximum 500, logarithmic, effects volume.
  static void PlayClipAtPoint(const SoundClip& clip, Vec3 position, float volume = 1.0f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Waiting, Playing };
  void StartNow();
  void ReleaseVoice();
  AudioSystem* system() const;

  State state_ = State::Stopped;
  unsigned voice_ = 0;
  double startAt_ = 0.0;   // game-clock time the clip started or is due
  float playLength_ = 0.0f;  // seconds the clip lasts at its pitch (no device: how long isPlaying holds)
};

/// Registers SoundSource.
void RegisterAudioComponents(TypeRegistry& r);

}  // namespace fd
