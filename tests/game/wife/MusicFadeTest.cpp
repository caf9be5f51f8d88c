// The chase music fades in and out instead of cutting, from the same start and stop moments.
#include <gtest/gtest.h>

#include "tests/game/wife/WifeWorld.h"

namespace {

using wife_test::WifeWorld;

// Checks how MusicController fades the chase music, by reading the source's volume and playing
// state while the world is stepped. SetUp shortens the fade to 0.4 s and notes the set volume
// before any fade has changed it. The controller's isOn turns false as soon as a stop is asked
// for, while the source plays on until the fade ends, so the tests look at both.
class MusicFade : public WifeWorld {
 protected:
  MusicController* controller = nullptr;
  float full = 0;
  void SetUp() override {
    WifeWorld::SetUp();
    Make();
    controller = music->gameObject().GetComponent<MusicController>();
    controller->fadeSeconds = 0.4f;
    full = music->volume;
  }
  void Run(float seconds) {
    float until = Now() + seconds;
    while (Now() < until) world.Step();
  }
};

TEST_F(MusicFade, StartsSilentRisesToFullAndFadesOutBeforeStopping) {
  controller->PlayFollowSound();
  EXPECT_TRUE(music->isPlaying()) << "the music starts at once";
  EXPECT_EQ(music->volume, 0.0f);
  // Halfway through the 0.4 s fade; the wide bounds allow for whole frames. The next 0.3 s bring
  // it to 0.5 s, past the end.
  Run(0.2f);
  EXPECT_GT(music->volume, 0.2f * full);
  EXPECT_LT(music->volume, 0.8f * full);
  Run(0.3f);
  EXPECT_FLOAT_EQ(music->volume, full);

  controller->StopFollowSound();
  EXPECT_FALSE(controller->isOn()) << "the stop takes effect at once";
  Run(0.2f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_LT(music->volume, 0.8f * full);
  Run(0.3f);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume, full) << "the next chase starts from the set volume";
}

TEST_F(MusicFade, AChaseResumedWhileFadingOutTurnsBackUpWithoutRestarting) {
  controller->PlayFollowSound();
  Run(0.5f);
  controller->StopFollowSound();
  Run(0.2f);
  float low = music->volume;
  controller->PlayFollowSound();
  EXPECT_TRUE(music->isPlaying());
  // One step must already lift the volume above low; a restart would begin again from 0.
  world.Step();
  EXPECT_GT(music->volume, low) << "it rises from where it was, no silent restart";
  Run(0.5f);
  EXPECT_FLOAT_EQ(music->volume, full);
}

TEST_F(MusicFade, ACatchFadesTheChaseOutAndNoFadeCuts) {
  controller->PlayFollowSound();
  Run(0.5f);
  // Nothing calls StopFollowSound here: the catch alone has to turn the music off.
  ai->wasGot = true;
  world.Step();
  EXPECT_FALSE(controller->isOn());
  Run(0.5f);
  EXPECT_FALSE(music->isPlaying());
  ai->wasGot = false;

  // With no fade time both calls act at once, so no step is needed before the checks.
  controller->fadeSeconds = 0;
  controller->PlayFollowSound();
  EXPECT_FLOAT_EQ(music->volume, full);
  controller->StopFollowSound();
  EXPECT_FALSE(music->isPlaying());
}

}  // namespace
