/*
 * Runs one scene's sounds on voices borrowed from the shared AudioDevice. A sound is a source's
 * main voice, a one-shot tied to a source, or a free voice known by an id. One-shots and free
 * sounds are reported to the hearings first and only then look for a buffer and a voice. LateFrame
 * has to keep running, since it is what notices that a sound has ended and returns its voice;
 * without it the pool would run dry.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alext.h>

#include "platform/audio/SoundSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Screen.h"

namespace fd {
namespace {

// Voices are reused, so both branches set the relative flag and the roll-off, which an earlier
// sound may have left different. A rolloff of 1 selects linear; other values select inverse
// distance.
void SetPlacement(unsigned v, Vec3 p, float blend, float minD, float maxD, int rolloff) {
  if (blend <= 0.001f) {
    // Plain 2D: glued to the listener, no fading, no panning.
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(v, AL_ROLLOFF_FACTOR, 0.0f);
    return;
  }
  // The inverse model divides by the reference distance and the linear one by maximum minus
  // reference, so neither may be 0. A minimum of 5 with a maximum of 2 gives 5 and 5.001.
  float ref = std::max(minD, 0.001f);
  alSourcei(v, AL_SOURCE_RELATIVE, AL_FALSE);
  // Z is mirrored as in AudioDevice::SetListener, so that sources and listener share one frame.
  alSource3f(v, AL_POSITION, p.x, p.y, -p.z);
  // The blend scales the roll-off: exact for linear, close for logarithmic.
  alSourcef(v, AL_ROLLOFF_FACTOR, Clamp01(blend));
  alSourcef(v, AL_REFERENCE_DISTANCE, ref);
  alSourcef(v, AL_MAX_DISTANCE, std::max(maxD, ref + 0.001f));
  alSourcei(v, AL_DISTANCE_MODEL, rolloff == 1 ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
}

}  // namespace

// device_ stays null when the scene has no engine or the engine no audio, and it is not looked up
// again later.
AudioSystem::AudioSystem(Scene& scene) : scene_(scene) {
  if (Engine* e = scene.engine()) device_ = e->Module<AudioDevice>();
}

AudioSystem::~AudioSystem() {
  if (!device_) return;
  for (auto& o : oneShots_) device_->ReleaseVoice(o.voice);
  for (auto& f : free_) device_->ReleaseVoice(f.voice);
  // Sources still registered are called here, so a SoundSource must be removed before it is
  // destroyed.
  for (SoundSource* s : sources_) s->ReleaseVoice();
}

// A paused voice counts as sounding, or LateFrame would reclaim it. The initial value makes a
// failed query read as ended.
bool AudioSystem::Sounding(unsigned voice) {
  ALint st = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &st);
  return st == AL_PLAYING || st == AL_PAUSED;
}

void AudioSystem::Add(SoundSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Remove(SoundSource* s) {
  // One-shots hold a raw pointer to their source, which LateFrame would follow after the source is
  // gone.
  StopOneShots(*s);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

void AudioSystem::Apply(unsigned v, const SoundSource& s, float gainScale, bool isMain) const {
  if (!device_ || !v) return;
  // Volume 0.8, scale 0.5 and category 0.5 give 0.2. The master level is missing on purpose: the
  // listener's gain already carries it.
  float gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * gainScale * device_->volume(s.category);
  alSourcef(v, AL_GAIN, std::min(gain, 1.0f));
  alSourcef(v, AL_PITCH, Clamp(s.pitch, 0.01f, 10.0f));
  // One-shots do not follow the source's loop flag; a looping one would never end and never return
  // its voice.
  if (isMain) alSourcei(v, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  SetPlacement(v, s.gameObject().position(), s.spatialBlend, s.minDistance, s.maxDistance,
               static_cast<int>(s.rolloff));
}

// Called once, when the voice starts, so a free voice keeps the settings it began with. Pitch is
// written because the voice may carry one from an earlier sound.
void AudioSystem::ApplyFree(const Free& f) const {
  const FreeVoiceSettings& s = f.settings;
  alSourcef(f.voice, AL_GAIN, std::min(1.0f, std::max(0.0f, s.volume) * device_->volume(s.category)));
  alSourcef(f.voice, AL_PITCH, 1.0f);
  alSourcei(f.voice, AL_LOOPING, AL_FALSE);
  SetPlacement(f.voice, s.position, s.spatialBlend, s.minDistance, s.maxDistance, s.rolloff);
}

// The shared_ptr keeps the function alive in Heard's copy of the list even if it is removed while
// running. The owner is only a key, and RemoveHearing drops all entries under it.
void AudioSystem::AddHearing(const void* owner, Hearing fn) {
  hearings_.emplace_back(owner, std::make_shared<Hearing>(std::move(fn)));
}

void AudioSystem::RemoveHearing(const void* owner) {
  std::erase_if(hearings_, [owner](const auto& h) { return h.first == owner; });
}

void AudioSystem::Heard(const HeardSound& sound) {
  if (hearings_.empty() || !sound.clip) return;
  // A copy: a hearing may add or remove hearings.
  auto due = hearings_;
  // A hearing removed during this loop still gets the current sound, and one added during it waits
  // for the next.
  for (const auto& h : due) (*h.second)(sound);
}

void AudioSystem::PlayOneShot(SoundSource& owner, const SoundClip& clip, float volumeScale) {
  // A blend of 0.5 or more counts as positioned. The report goes out even if the sound is then
  // dropped for want of a voice.
  Heard({clip.data(), owner.gameObject().position(), owner.spatialBlend >= 0.5f, false, owner.category});
  if (!device_ || !device_->available()) return;
  // The buffer is fetched before the voice, so a failure here leaves no voice to give back.
  unsigned buffer = device_->BufferFor(clip.data());
  if (!buffer) return;
  unsigned v = device_->AcquireVoice();
  if (!v) return;
  alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
  Apply(v, owner, volumeScale, false);
  alSourcei(v, AL_LOOPING, AL_FALSE);
  alSourcePlay(v);
  // The scale is kept because LateFrame recomputes the gain from the owner's current volume.
  oneShots_.push_back({&owner, v, volumeScale});
}

// device_ needs no null test: an entry exists only if a device started it.
void AudioSystem::StopOneShots(SoundSource& owner) {
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    if (it->owner == &owner) {
      device_->ReleaseVoice(it->voice);
      it = oneShots_.erase(it);
    } else {
      ++it;
    }
  }
}

unsigned AudioSystem::PlayFree(const SoundClip& clip, const FreeVoiceSettings& settings) {
  Heard({clip.data(), settings.position, settings.spatialBlend >= 0.5f, false, settings.category});
  if (!device_ || !device_->available()) return 0;
  unsigned buffer = device_->BufferFor(clip.data());
  if (!buffer) return 0;
  unsigned v = device_->AcquireVoice();
  if (!v) return 0;
  // Voice numbers are reused, so callers get a separate id; one whose sound has ended matches
  // nothing instead of another sound.
  Free f{nextFreeId_++, v, settings};
  alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
  ApplyFree(f);
  alSourcePlay(v);
  free_.push_back(f);
  return f.id;
}

void AudioSystem::StopFree(unsigned id) {
  for (auto it = free_.begin(); it != free_.end(); ++it)
    if (it->id == id) {
      device_->ReleaseVoice(it->voice);
      free_.erase(it);
      return;
    }
}

bool AudioSystem::IsFreePlaying(unsigned id) const {
  for (const Free& f : free_)
    if (f.id == id) return Sounding(f.voice);
  return false;
}

// Asks OpenAL for each state, so a voice that ended since the last LateFrame is not counted.
int AudioSystem::activeVoices() const {
  int n = 0;
  for (const SoundSource* s : sources_)
    if (s->voice_ && Sounding(s->voice_)) ++n;
  for (const OneShot& o : oneShots_) n += Sounding(o.voice) ? 1 : 0;
  for (const Free& f : free_) n += Sounding(f.voice) ? 1 : 0;
  return n;
}

void AudioSystem::LateFrame() {
  Engine* engine = scene_.engine();
  // The device has a single listener for all scenes, so only the active scene may move it.
  bool active = engine && engine->activeScene() == &scene_;
  if (active && device_) {
    const MainView& view = Screen::mainView();
    if (view.valid) device_->SetListener(view.position, view.rotation);
  }
  double now = GameClock().timeAsDouble();
  // Index loop: a start may not add or remove sources, but stay safe if it does.
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    SoundSource* s = sources_[i];
    // The small tolerance keeps rounding from delaying a start by a frame. This runs before the
    // device check below, so due starts happen without a device too.
    if (s->state_ == SoundSource::State::Waiting && now + 1e-9 >= s->startAt_) s->StartNow();
    if (!s->voice_) continue;
    if (!Sounding(s->voice_)) {
      s->ReleaseVoice();
      // Other states are kept, so a source already waiting for its next start is not marked
      // stopped when its old voice ends.
      if (s->state_ == SoundSource::State::Playing) s->state_ = SoundSource::State::Stopped;
      continue;
    }
    Apply(s->voice_, *s, 1.0f, true);
  }
  if (!device_) return;
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    if (!Sounding(it->voice)) {
      device_->ReleaseVoice(it->voice);
      it = oneShots_.erase(it);
      continue;
    }
    // Written again each frame so that a one-shot follows its source's position, volume and pitch.
    Apply(it->voice, *it->owner, it->scale, false);
    ++it;
  }
  for (auto it = free_.begin(); it != free_.end();) {
    if (!Sounding(it->voice)) {
      device_->ReleaseVoice(it->voice);
      it = free_.erase(it);
    } else {
      ++it;
    }
  }
}

void InstallAudio(Engine& engine, AudioOptions options) {
  // The device must be in place before a scene is created, because AudioSystem looks it up in its
  // constructor. If one exists already, options is ignored.
  if (!engine.Module<AudioDevice>()) engine.AddModule(std::make_unique<AudioDevice>(options));
  engine.AddSystemFactory([](Scene& s) { s.AddSystem(typeid(AudioSystem), std::make_unique<AudioSystem>(s)); });
}

}  // namespace fd
