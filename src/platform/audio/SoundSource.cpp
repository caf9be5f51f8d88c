/*
 * Plays one main clip per source, on a device voice when there is one and by the game clock when
 * there is not. Play and PlayDelayed drop the current voice and set a state of Playing or Waiting;
 * StartNow does the actual start, and Stop returns to Stopped. The fields state_, startAt_ and
 * playLength_ are kept even in silence, so isPlaying and time still give answers without a voice.
 * One-shots are passed to the scene's AudioSystem and never use the main voice.
 */
#include "platform/audio/SoundSource.h"

#include <cmath>

#include <AL/al.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace fd {

void SoundSource::Describe(TypeBuilder<SoundSource>& t) {
  t.Still().Field("clip", &SoundSource::clip);
  t.Field("category", &SoundSource::category);
  t.Field("mute", &SoundSource::mute);
  t.Field("playOnAwake", &SoundSource::playOnAwake);
  t.Field("loop", &SoundSource::loop);
  t.Field("volume", &SoundSource::volume);
  t.Field("pitch", &SoundSource::pitch);
  t.Field("spatialBlend", &SoundSource::spatialBlend);
  t.Field("minDistance", &SoundSource::minDistance);
  t.Field("maxDistance", &SoundSource::maxDistance);
  t.Field("rolloff", &SoundSource::rolloff);
  t.Op("Play", &SoundSource::Play);
  t.Op("Stop", &SoundSource::Stop);
  t.Op("PlayDelayed", &SoundSource::PlayDelayed);
}

AudioSystem* SoundSource::system() const { return scene().System<AudioSystem>(); }

void SoundSource::Awake() {
  if (AudioSystem* a = system()) a->Add(this);
  clip.data();  // load (or synthesise) now rather than on the first play
}

// This runs on each enable, so a source that is disabled and enabled again starts its clip from
// the beginning.
void SoundSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void SoundSource::OnDisable() { Stop(); }

void SoundSource::OnDestroy() {
  Stop();
  if (AudioSystem* a = system()) a->Remove(this);
}

// Restarts from the beginning without going through Stop, so one-shots continue and an interrupted
// loop is not reported as stopped.
void SoundSource::Play() {
  if (!isActiveAndEnabled()) return;
  ReleaseVoice();
  StartNow();
}

void SoundSource::PlayDelayed(float seconds) {
  if (!isActiveAndEnabled()) return;
  if (seconds <= 0.0f) {
    Play();
    return;
  }
  ReleaseVoice();
  state_ = State::Waiting;
  // While waiting, startAt_ is the due time: a delay of 2 at game time 10 gives 12. StartNow later
  // overwrites it with the actual start.
  startAt_ = GameClock().timeAsDouble() + seconds;
}

void SoundSource::StartNow() {
  state_ = State::Playing;
  startAt_ = GameClock().timeAsDouble();
  auto data = clip.data();
  // Pitch scales the speed: a 2 second clip at pitch 2 lasts 1 second. The clamp keeps a pitch of
  // 0 from dividing by zero.
  playLength_ = data ? data->length() / Clamp(pitch, 0.01f, 10.0f) : 0.0f;
  AudioSystem* a = system();
  // Reported before the device checks below, so captions do not depend on a voice being found.
  if (a) a->Heard({data, gameObject().position(), spatialBlend >= 0.5f, false, category});
  AudioDevice* d = a ? a->device() : nullptr;
  if (!d || !d->available() || !data) return;
  unsigned buffer = d->BufferFor(data);
  if (!buffer) return;
  if (!voice_) voice_ = d->AcquireVoice();
  if (!voice_) return;
  // OpenAL refuses to change the buffer of a playing source, so the voice is stopped first.
  // Settings are applied before the play call so the first samples already have the right volume
  // and place.
  alSourceStop(voice_);
  alSourcei(voice_, AL_BUFFER, static_cast<ALint>(buffer));
  a->Apply(voice_, *this, 1.0f, true);
  alSourcePlay(voice_);
}

void SoundSource::ReleaseVoice() {
  if (!voice_) return;
  if (AudioSystem* a = system())
    if (AudioDevice* d = a->device()) d->ReleaseVoice(voice_);
  // Clearing the id keeps a later call from returning the same voice to the pool twice.
  voice_ = 0;
}

void SoundSource::Stop() {
  // A loop that ends is news (the chase music stops); a one-off clip cut short is not.
  if (loop && state_ == State::Playing && isPlaying())
    if (AudioSystem* a = system()) a->Heard({clip.data(), gameObject().position(), spatialBlend >= 0.5f, true, category});
  state_ = State::Stopped;
  ReleaseVoice();
  if (AudioSystem* a = system()) a->StopOneShots(*this);
}

void SoundSource::PlayOneShot(const SoundClip& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || oneShot.empty()) return;
  if (AudioSystem* a = system()) a->PlayOneShot(*this, oneShot, volumeScale);
}

bool SoundSource::isPlaying() const {
  switch (state_) {
    case State::Stopped: return false;
    case State::Waiting: return true;
    case State::Playing: break;
  }
  // A paused voice counts as playing, so pausing does not make a sound look finished.
  if (voice_) {
    ALint st = AL_STOPPED;
    alGetSourcei(voice_, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING || st == AL_PAUSED;
  }
  // No device: the clip counts as playing for as long as it would sound.
  if (loop && playLength_ > 0.0f) return true;
  return GameClock().timeAsDouble() < startAt_ + playLength_;
}

float SoundSource::time() const {
  if (voice_) {
    ALfloat t = 0.0f;
    alGetSourcef(voice_, AL_SEC_OFFSET, &t);
    return t;
  }
  if (state_ != State::Playing) return 0.0f;
  // Position in the clip is elapsed time times pitch. A looping 2 second clip at pitch 1 is at 1
  // second after 5 seconds.
  auto t = static_cast<float>(GameClock().timeAsDouble() - startAt_) * Clamp(pitch, 0.01f, 10.0f);
  float len = clip.length();
  if (loop && len > 0.0f) t = std::fmod(t, len);
  return t;
}

void SoundSource::PlayClipAtPoint(const SoundClip& c, Vec3 position, float vol) {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  AudioSystem* a = s ? s->System<AudioSystem>() : nullptr;
  if (!a) return;
  FreeVoiceSettings f;
  f.position = position;
  f.volume = vol;
  // The id is dropped, so the caller cannot stop this sound. Other settings keep their defaults:
  // fully positioned and in the Effects category.
  a->PlayFree(c, f);
}

void RegisterAudioComponents(TypeRegistry& r) { r.Register<SoundSource>("SoundSource"); }

}  // namespace fd
