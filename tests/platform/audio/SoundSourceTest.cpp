/*
 * Plays sources through a loopback device and judges them by the samples it renders. Each
 * LoopbackWorld step advances the game by one frame and returns the 800 stereo frames that belong
 * to it, which the tests reduce to a level, a per-channel level or the strength of one frequency.
 * After a change, many tests throw away a step or more before measuring, so that the new state has
 * reached the mixer. The last two tests cover running without a sound device, one of them in a
 * child process.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/audio/LoopbackWorld.h"

namespace fd::test {
namespace {

class SoundSourceTest : public ::testing::Test {
 protected:
  // Empty() makes the active scene that Source() creates objects in, so it comes before any test
  // body. The one-second tone lasts 60 steps, which sets how long a test can listen without
  // looping.
  void SetUp() override {
    RegisterAudioComponents(Types());
    w.Empty();
    tone = ToneClip("test/tone440", 440.0, 1.0);
  }
  LoopbackWorld w;
  SoundClip tone;
};

TEST_F(SoundSourceTest, SilentBeforePlayAndSoundingAfter) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  EXPECT_LT(Rms(w.Step(3)), 1e-6);
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(Rms(w.Step(3)), 0.05);
}

TEST_F(SoundSourceTest, DelayedPlayStartsWhenItsGameClockWaitRunsOut) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  s.PlayDelayed(0.5f);
  EXPECT_TRUE(s.isPlaying()) << "waiting counts as playing";
  int firstLoudFrame = -1;
  // Stops at the first audible frame. If none comes within a second the -1 stays and fails the
  // lower bound.
  for (int frame = 0; frame < 60 && firstLoudFrame < 0; ++frame)
    if (Rms(w.Step()) > 0.05) firstLoudFrame = frame;
  // 0.5 s is frame 30 at 60 frames per second; the start lands within one frame of it.
  EXPECT_GE(firstLoudFrame, 29);
  EXPECT_LE(firstLoudFrame, 31);
}

TEST_F(SoundSourceTest, DelayedPlayWaitsWhileTheGameClockStands) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  s.PlayDelayed(0.1f);
  GameClock().timeScale = 0.0f;
  EXPECT_LT(Rms(w.Step(30)), 1e-6);
  GameClock().timeScale = 1.0f;
  // Of these 12 frames about six are the rest of the 0.1 s wait, so the average level is lower and
  // so is the threshold.
  EXPECT_GT(Rms(w.Step(12)), 0.02);
}

TEST_F(SoundSourceTest, StoppedSourceGoesQuietWithItsOneShots) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  // Looping rules out that the silence after Stop() is just the clip running out.
  s.loop = true;
  s.Play();
  s.PlayOneShot(ToneClip("test/tone660", 660.0, 1.0));
  EXPECT_GT(Rms(w.Step(2)), 0.05);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  w.Step();  // the mixer may still hold a few samples of the last update
  EXPECT_LT(Rms(w.Step(3)), 1e-6);
}

TEST_F(SoundSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  s.Play();
  s.PlayOneShot(ToneClip("test/tone660", 660.0, 1.0));
  w.Step(6);
  s.PlayOneShot(ToneClip("test/tone990", 990.0, 1.0));
  // Six frames are 0.1 s, which holds 44, 66 and 99 whole cycles of the three tones, so they
  // hardly leak into each other's reading. All three clips are still playing by then.
  auto out = w.Step(6);
  EXPECT_GT(ToneLevel(out, 440.0), 0.05);
  EXPECT_GT(ToneLevel(out, 660.0), 0.05);
  EXPECT_GT(ToneLevel(out, 990.0), 0.05);
  EXPECT_EQ(w.audio().activeVoices(), 3);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(SoundSourceTest, OneShotOfAClipPlayingTwiceSoundsTwiceAsLoud) {
  // Has no clip of its own; a one-shot brings the clip it plays.
  SoundSource& a = w.Source({0, 0, 1});
  a.PlayOneShot(tone);
  double one = Rms(w.Step(4));
  w.Step(60);  // let it end
  a.PlayOneShot(tone, 0.5f);
  a.PlayOneShot(tone, 0.5f);
  double two = Rms(w.Step(4));
  EXPECT_NEAR(two / one, 1.0, 0.05) << "two half-volume copies in phase add up to one full copy";
}

TEST_F(SoundSourceTest, FinishedClipStopsPlayingAndFreesItsVoice) {
  SoundSource& s = w.Source({0, 0, 1}, ToneClip("test/short", 440.0, 0.1));
  // Read after the source exists but before it plays, since a voice is taken only for playing.
  int before = w.device().freeVoices();
  s.Play();
  w.Step(2);
  EXPECT_EQ(w.device().freeVoices(), before - 1);
  // The clip lasts six frames, so by frame 14 it is over and its voice handed back.
  w.Step(12);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(w.device().freeVoices(), before);
}

// Level of a source straight ahead at distance, relative to the same source well inside its
// minimum distance.
double RelativeGain(LoopbackWorld& w, const SoundClip& clip, SoundRolloff rolloff, float minD, float maxD, float d) {
  // Measures one new source by itself. It loops so that the clip cannot end while being measured.
  auto level = [&](float distance) {
    SoundSource& s = w.Source({0, 0, distance}, clip);
    s.loop = true;
    s.spatialBlend = 1.0f;
    s.rolloff = rolloff;
    s.minDistance = minD;
    s.maxDistance = maxD;
    s.Play();
    w.Step(2);
    double r = Rms(w.Step(4));
    // The source must be gone before the next call, or its sound would add to that level.
    Component::Destroy(&s.gameObject());
    w.Step(2);
    return r;
  };
  // Half the minimum distance has gain 1 in both models, so dividing by it leaves the rolloff
  // alone, whatever the tone's own loudness.
  double reference = level(minD * 0.5f);
  return level(d) / reference;
}

TEST_F(SoundSourceTest, FarSourceIsQuieterThanNearUnderEachRolloff) {
  for (SoundRolloff r : {SoundRolloff::Logarithmic, SoundRolloff::Linear}) {
    // Both models happen to give the same ratio here: logarithmic 0.5 to 0.125 and linear 8/9 to
    // 2/9 each leave the far source at a quarter of the near one.
    double near = RelativeGain(w, tone, r, 1.0f, 10.0f, 2.0f);
    double far = RelativeGain(w, tone, r, 1.0f, 10.0f, 8.0f);
    EXPECT_LT(far, near * 0.6) << "rolloff " << static_cast<int>(r);
  }
}

TEST_F(SoundSourceTest, GainsAtDistancesMatchTheRolloffModel) {
  // Expected gains follow from the distances: 1.8 / 2.4 is 0.75, 1.8 / 3 is 0.6, and linear from 1
  // to 5 at distance 2 is (5 - 2) / (5 - 1), again 0.75.
  struct Case {
    SoundRolloff rolloff;
    float minD, maxD, distance;
    double gain;
  };
  // Logarithmic: min / distance between min and max, held beyond max. Linear: 1 at min, 0 at max.
  const Case cases[] = {
      {SoundRolloff::Logarithmic, 1.8f, 3.0f, 1.0f, 1.0},   // inside min
      {SoundRolloff::Logarithmic, 1.8f, 3.0f, 2.4f, 0.75},
      {SoundRolloff::Logarithmic, 1.8f, 3.0f, 3.0f, 0.6},
      {SoundRolloff::Logarithmic, 1.8f, 3.0f, 6.0f, 0.6},   // held beyond max
      {SoundRolloff::Logarithmic, 1.8f, 3.0f, 40.0f, 0.6},
      {SoundRolloff::Logarithmic, 1.0f, 500.0f, 4.0f, 0.25},
      {SoundRolloff::Linear, 1.0f, 1.4f, 1.2f, 0.5},
      {SoundRolloff::Linear, 1.0f, 1.4f, 1.4f, 0.0},
      {SoundRolloff::Linear, 1.0f, 1.4f, 9.0f, 0.0},
      {SoundRolloff::Linear, 1.0f, 5.0f, 2.0f, 0.75},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RelativeGain(w, tone, c.rolloff, c.minD, c.maxD, c.distance), c.gain, 0.02)
        << "rolloff " << static_cast<int>(c.rolloff) << " min " << c.minD << " max " << c.maxD << " at " << c.distance;
}

TEST_F(SoundSourceTest, PlainTwoDimensionalSourceIgnoresDistance) {
  SoundSource& s = w.Source({0, 0, 400}, tone);
  s.spatialBlend = 0.0f;
  s.Play();
  w.Step();
  double far = Rms(w.Step(3));
  // Moves the source while it plays, from 400 to half a unit away. With spatialBlend 0 the level
  // must not follow.
  s.gameObject().SetPosition({0, 0, 0.5f});
  w.Step();
  EXPECT_NEAR(Rms(w.Step(3)) / far, 1.0, 0.01);
}

TEST_F(SoundSourceTest, ListenerFollowsTheMainView) {
  SoundSource& s = w.Source({3, 0, 0}, tone);  // to the right of a listener facing +Z
  s.spatialBlend = 1.0f;
  s.loop = true;
  s.Play();
  w.Step();
  auto out = w.Step(3);
  EXPECT_GT(ChannelRms(out, 1), ChannelRms(out, 0) * 1.5);
  MainView v;
  v.valid = true;
  v.rotation = Quat::Euler(0, 180, 0);  // turned round: the source is now on the left
  Screen::SetMainView(v);
  // The rendered audio is dropped, so the comparison below hears the turned listener only.
  w.Step();
  out = w.Step(3);
  EXPECT_GT(ChannelRms(out, 0), ChannelRms(out, 1) * 1.5);
}

TEST_F(SoundSourceTest, VolumeCategoriesMuteAndMasterScaleTheGain) {
  SoundSource& music = w.Source({0, 0, 1}, tone);
  music.category = SoundCategory::Music;
  music.loop = true;
  music.Play();
  w.Step();
  double full = Rms(w.Step(3));
  w.device().SetVolume(SoundCategory::Music, 0.5f);
  w.Step();
  EXPECT_NEAR(Rms(w.Step(3)) / full, 0.5, 0.01);
  w.device().SetVolume(SoundCategory::Effects, 0.0f);  // another category: no change
  w.Step();
  EXPECT_NEAR(Rms(w.Step(3)) / full, 0.5, 0.01);
  w.device().SetMasterVolume(0.5f);
  w.Step();
  // Category and master volume multiply: 0.5 x 0.5 of the full level.
  EXPECT_NEAR(Rms(w.Step(3)) / full, 0.25, 0.01);
  music.mute = true;
  w.Step();
  EXPECT_LT(Rms(w.Step(3)), 1e-6);
}

TEST_F(SoundSourceTest, ClipAtPointOutlivesTheObjectThatAskedForIt) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  // The sound started here does not belong to s, unlike a one-shot, which ends with its source in
  // the next test.
  SoundSource::PlayClipAtPoint(tone, s.gameObject().position());
  Component::Destroy(&s.gameObject());
  w.Step(2);
  EXPECT_GT(Rms(w.Step(20)), 0.05) << "still heard after the chain is gone";
  // Brings the total to 82 frames, past the 60 of the clip, so its voice must have been released.
  w.Step(60);
  EXPECT_EQ(w.audio().activeVoices(), 0);
}

TEST_F(SoundSourceTest, DestroyedSourceTakesItsOneShotsAlong) {
  SoundSource& s = w.Source({0, 0, 1});
  s.PlayOneShot(tone);
  w.Step();
  Component::Destroy(&s.gameObject());
  w.Step(2);
  // Only five frames into a 60-frame clip, so the silence comes from the destroyed source and not
  // from the clip's end.
  EXPECT_LT(Rms(w.Step(2)), 1e-6);
}

TEST_F(SoundSourceTest, DisablingASourceStopsIt) {
  SoundSource& s = w.Source({0, 0, 1}, tone);
  s.Play();
  w.Step();
  s.gameObject().SetActive(false);
  // Checked without a step in between: deactivating the object stops the source at once.
  EXPECT_FALSE(s.isPlaying());
  w.Step();
  EXPECT_LT(Rms(w.Step(2)), 1e-6);
}

TEST_F(SoundSourceTest, PlayOnAwakeStartsWhenEnabled) {
  SceneObject* o = w.scene().CreateObject("music");
  // The object is inactive while the source is set up, so clip and playOnAwake are in place when
  // it is first enabled.
  o->SetActive(false);
  auto* s = o->AddComponent<SoundSource>();
  s->clip = tone;
  s->playOnAwake = true;
  w.Step();
  EXPECT_FALSE(s->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Rms(w.Step(3)), 0.05);
}

TEST(SoundSourceSilent, WithoutADeviceClipsCountAsPlayingForTheirLength) {
  RegisterAudioComponents(Types());
  AudioOptions off;
  off.enabled = false;
  LoopbackWorld w(off);
  w.Empty();
  SoundSource& s = w.Source({0, 0, 1}, ToneClip("test/half", 440.0, 0.5));
  s.Play();
  s.PlayOneShot(s.clip);
  SoundSource::PlayClipAtPoint(s.clip, {});
  // Steps the world directly, because w.Step() would also ask the device to render. Game time
  // alone ends the 0.5 s clip: playing at 0.4 s, over at 0.6 s, and the one-shot and the point
  // sound with it.
  w.world().RunFor(0.4f);
  EXPECT_TRUE(s.isPlaying());
  w.world().RunFor(0.2f);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(w.audio().activeVoices(), 0);
}

// Runs in a fresh process, so OpenAL Soft reads the driver list anew.
[[noreturn]] void OpenWithNoDriver() {
  // Has to come before the first device is opened, or the driver list would already have been
  // read.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  log::SetStderr(false);
  int before = log::WarningCount();
  AudioDevice a{AudioOptions{}};
  // A second device that fails the same way shows that the warning is given once per process, not
  // per device.
  AudioDevice b{AudioOptions{}};
  bool ok = !a.available() && !b.available() && a.AcquireVoice() == 0 && log::WarningCount() == before + 1;
  // The exit code carries the result to the parent, which would not see a failed expectation
  // recorded in the child.
  std::exit(ok ? 0 : 1);
}

TEST(AudioDeviceDeathTest, NoSoundDeviceRunsSilentAfterOneWarning) {
  // This style starts the test binary again for the child instead of only forking, so no audio
  // state of this process is carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenWithNoDriver(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fd::test
