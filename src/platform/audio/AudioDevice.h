#pragma once
// AudioDevice: the engine-wide sound device over OpenAL Soft. Opens the system's device, or a
// loopback device that renders into memory for tests and benchmarks. With no device at all
// the game runs silent after one warning; every call here is then a cheap no-op.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace fd {

/// Which volume slider a source follows (the master slider applies to all).
enum class SoundCategory { Effects = 0, Music = 1 };

struct AudioOptions {
  /// False: no device at all (headless runs).
  bool enabled = true;
  /// Renders into memory through ALC_SOFT_loopback instead of opening a device.
  bool loopback = false;
  /// Output rate of the loopback device (the system device picks its own).
  int sampleRate = 48000;
  /// Voices (OpenAL sources) in the pool: main voices of playing sources plus one-shots.
  int maxVoices = 64;
};

/// Starts loading (synthesising) on the pool the clips a scene file names; safe on any thread
/// and before there is a device (no OpenAL here).
void PrefetchSceneSounds(const SceneStrings& names);

class AudioDevice : public EngineModule {
 public:
  explicit AudioDevice(AudioOptions options);
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Pauses the device while the engine is suspended (an interstitial card is up, or the app
  /// is in the background) or the game clock stands (time scale 0), and resumes it afterwards.
  /// A paused loopback device renders silence.
  void BeginFrame() override;
  /// Starts loading (synthesising) the clips a scene names while it is built.
  void OnSceneParsed(const SceneStrings& names) override;
  bool paused() const { return paused_; }

  /// True when sound is really mixed (a device and a context exist).
  bool available() const { return context_ != nullptr; }
  bool loopback() const { return options_.loopback; }
  int sampleRate() const { return options_.sampleRate; }

  /// Loopback only: mixes frames of stereo float output (interleaved L, R) into out.
  void Render(float* out, int frames);
  std::vector<float> Render(int frames);

  // ---- Volumes (0..1) ----------------------------------------------------------------
  float masterVolume() const { return master_; }
  void SetMasterVolume(float v);
  float volume(SoundCategory c) const { return category_[static_cast<int>(c)]; }
  void SetVolume(SoundCategory c, float v);
  /// Bumped on every volume change, so playing voices refresh their gain.
  unsigned volumeVersion() const { return volumeVersion_; }

  // ---- Voices and buffers (for the audio scene system and sources) -------------------
  /// A free voice, or 0 when the pool is spent (reported once).
  unsigned AcquireVoice();
  /// Stops a voice, detaches its buffer and returns it to the pool.
  void ReleaseVoice(unsigned voice);
  /// The device buffer holding clip, uploaded on first use; 0 when silent or empty.
  unsigned BufferFor(const std::shared_ptr<const ClipData>& clip);
  int freeVoices() const { return static_cast<int>(free_.size()); }

  /// Places the listener (world space of the game: left-handed, +Z forward).
  void SetListener(Vec3 position, Quat rotation);

 private:
  AudioOptions options_;
  bool paused_ = false;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::vector<unsigned> voices_, free_;
  std::unordered_map<const ClipData*, std::pair<std::shared_ptr<const ClipData>, unsigned>> buffers_;
  float master_ = 1.0f;
  float category_[2] = {1.0f, 1.0f};
  unsigned volumeVersion_ = 1;
};

}  // namespace fd
