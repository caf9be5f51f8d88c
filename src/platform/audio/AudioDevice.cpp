/*
 * Opens an OpenAL Soft device and context, then shares out a fixed pool of sources and a cache of
 * uploaded clip buffers. The constructor sets the context only once everything it needs has
 * succeeded, and the methods that touch OpenAL test it first, which is how the silent mode works.
 * Sources travel from the free list to a caller through AcquireVoice and come back through
 * ReleaseVoice, while buffers stay until the destructor. The pause state is settled once a frame
 * and also decides whether a loopback device renders sound or zeros.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

namespace fd {

AudioDevice::AudioDevice(AudioOptions options) : options_(options) {
  if (!options_.enabled) return;
  // A request for 0 voices becomes 4 and one for 1000 becomes 250.
  options_.maxVoices = std::clamp(options_.maxVoices, 4, 250);
  ALCdevice* dev = nullptr;
  std::vector<ALCint> attrs;
  if (options_.loopback) {
    dev = alcLoopbackOpenDeviceSOFT(nullptr);
    // A loopback device without stereo float output is closed and nulled here, so it takes the
    // same silent path as a device that never opened.
    if (dev && !alcIsRenderFormatSupportedSOFT(dev, options_.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      alcCloseDevice(dev);
      dev = nullptr;
    }
    // Tests compare levels, so nothing may reshape them: no HRTF, no output limiter.
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
             ALC_FREQUENCY, options_.sampleRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
  } else {
    dev = alcOpenDevice(nullptr);
  }
  if (!dev) {
    log::WarnOnce("audio-device", "no sound device could be opened; the game runs silent");
    return;
  }
  // No effect sends: the game uses no effects, and every one of the library's voices would
  // carry the send state (about 0.8 MB over its voice table).
  attrs.insert(attrs.end(), {ALC_MONO_SOURCES, options_.maxVoices, ALC_STEREO_SOURCES, 16, ALC_MAX_AUXILIARY_SENDS, 0, 0});
  // The attribute list is key and value pairs ended by a single zero, which is the last element
  // inserted above; anything added later must go before it.
  ALCcontext* ctx = alcCreateContext(dev, attrs.data());
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log::WarnOnce("audio-device", "the sound device refused a context; the game runs silent");
    return;
  }
  // Both handles are stored together and after the last early return, so a non-null context_
  // implies a valid device_.
  device_ = dev;
  context_ = ctx;
  if (!options_.loopback) {
    ALCint rate = 0;
    // The system device may run at another rate than the one asked for, so the real one is read
    // back for sampleRate().
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) options_.sampleRate = rate;
  }
  // Roll-off is chosen per source (logarithmic or linear).
  if (alIsExtensionPresent("AL_EXT_source_distance_model")) alEnable(AL_SOURCE_DISTANCE_MODEL);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Clears any earlier error, so that the check in the loop below sees failures of alGenSources
  // alone.
  alGetError();
  for (int i = 0; i < options_.maxVoices; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // Running out of sources is no failure: the pool is simply as large as the library allowed.
    if (alGetError() != AL_NO_ERROR) break;
    voices_.push_back(s);
  }
  // The list is reversed because AcquireVoice takes from the back: voices 1, 2, 3 are stored as 3,
  // 2, 1 and handed out starting with 1.
  free_.assign(voices_.rbegin(), voices_.rend());
  SetListener(Vec3::Zero(), Quat::Identity());
}

// The order matters: a buffer still attached to a source cannot be deleted, so sources are stopped
// and detached first, and OpenAL objects must go while the context is current. This covers voices
// still lent out, so their holders must not use them afterwards.
AudioDevice::~AudioDevice() {
  if (!context_) return;
  for (ALuint s : voices_) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
  }
  if (!voices_.empty()) alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
  for (auto& [key, entry] : buffers_) alDeleteBuffers(1, &entry.second);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void AudioDevice::OnSceneParsed(const SceneStrings& names) { PrefetchSceneSounds(names); }

void PrefetchSceneSounds(const SceneStrings& names) {
  // Only a hint (clips live under sounds/): a clip missed here is loaded when the build reads it.
  ForEachString(names, [](const std::string&, const std::string& value) {
    if (value.rfind("sounds/", 0) == 0 && CheckAssetPath(value).empty() &&
        (value.ends_with(".json") || value.ends_with(".wav") || value.ends_with(".ogg")))
      Clips().Prefetch(value);
  });
}

void AudioDevice::BeginFrame() {
  Engine* engine = Engine::Current();
  // The pause screen stops the game clock, and music and effects wait with it.
  bool suspend = (engine && engine->suspended()) || GameClock().timeScale == 0.0f;
  // The device is told only when the state changes. paused_ is updated even without a pausable
  // device, because Render reads it for loopback.
  if (suspend == paused_) return;
  paused_ = suspend;
  auto* dev = static_cast<ALCdevice*>(device_);
  // A loopback device only mixes when asked, so only a real device needs pausing.
  if (!dev || options_.loopback || !alcIsExtensionPresent(dev, "ALC_SOFT_pause_device")) return;
  auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(dev, "alcDevicePauseSOFT"));
  auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(dev, "alcDeviceResumeSOFT"));
  if (suspend && pause) pause(dev);
  if (!suspend && resume) resume(dev);
}

void AudioDevice::Render(float* out, int frames) {
  if (!context_ || !options_.loopback || frames <= 0 || paused_) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    return;
  }
  alcRenderSamplesSOFT(static_cast<ALCdevice*>(device_), out, frames);
}

// A frame is two floats, left and right, so 480 frames give a vector of 960.
std::vector<float> AudioDevice::Render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(std::max(0, frames)) * 2);
  Render(out.data(), frames);
  return out;
}

// The master volume is the listener's gain, so OpenAL applies it to sounding voices at once. A
// category volume is merely stored by SetVolume and takes effect when voices notice the new
// version.
void AudioDevice::SetMasterVolume(float v) {
  master_ = Clamp01(v);
  if (context_) alListenerf(AL_GAIN, master_);
  ++volumeVersion_;
}

void AudioDevice::SetVolume(SoundCategory c, float v) {
  category_[static_cast<int>(c)] = Clamp01(v);
  ++volumeVersion_;
}

// Zero is never a valid OpenAL source name, so it can stand for "no voice".
unsigned AudioDevice::AcquireVoice() {
  if (!context_) return 0;
  if (free_.empty()) {
    log::WarnOnce("audio-voices", "every sound voice is in use; further sounds are dropped");
    return 0;
  }
  unsigned v = free_.back();
  free_.pop_back();
  return v;
}

// Looping is reset so the next holder does not inherit it, but gain, pitch and position keep their
// old values and must be set again. Release a voice once per acquisition: a second call would list
// it twice and two sounds would share it.
void AudioDevice::ReleaseVoice(unsigned voice) {
  if (!context_ || voice == 0) return;
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  free_.push_back(voice);
}

unsigned AudioDevice::BufferFor(const std::shared_ptr<const ClipData>& clip) {
  if (!context_ || !clip || clip->samples.empty()) return 0;
  auto it = buffers_.find(clip.get());
  // The key is the clip's address. The entry also owns the clip, so that address cannot be reused
  // by another clip while the buffer is cached.
  if (it != buffers_.end()) return it->second.second;
  ALuint b = 0;
  alGetError();
  alGenBuffers(1, &b);
  alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
               static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
  // A failed upload is not cached, so the next request for the clip tries again.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    log::WarnOnce("audio-buffer:" + clip->name, "sound clip " + clip->name + " could not be uploaded");
    return 0;
  }
  buffers_.emplace(clip.get(), std::make_pair(clip, b));
  return b;
}

void AudioDevice::SetListener(Vec3 position, Quat rotation) {
  if (!context_) return;
  // OpenAL is right-handed with -Z forward; mirroring Z maps our left-handed frame onto it
  // and keeps right on the right.
  Vec3 f = rotation * Vec3::Forward(), u = rotation * Vec3::Up();
  // With the identity rotation, forward (0, 0, 1) becomes (0, 0, -1) and up stays (0, 1, 0). The
  // position below needs the same flip, or sounds would come from the wrong side.
  ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace fd
