// The house is never digitally silent: each area's room tone loops from its own place, under
// the effects volume, from the moment the player wakes.
#include <gtest/gtest.h>

#include "platform/audio/SoundSource.h"
#include "platform/core/Scene.h"
#include "tests/support/GameWorld.h"

namespace {

TEST(HouseAmbience, EveryAreaLoopsItsRoomTonePositionallyUnderTheEffectsVolume) {
  auto world = fd::test::MakeGameWorld();
  std::string error;
  ASSERT_NE(fd::test::LoadHouseAndWake(*world, &error), nullptr) << error;
  fd::SceneObject* ambience = world->scene().Find("Ambience");
  ASSERT_NE(ambience, nullptr);
  int sources = 0;
  for (fd::SceneObject* emitter : ambience->children()) {
    auto* s = emitter->GetComponent<fd::SoundSource>();
    ASSERT_NE(s, nullptr) << emitter->name;
    EXPECT_TRUE(s->isPlaying()) << emitter->name;
    EXPECT_TRUE(s->loop) << emitter->name;
    EXPECT_EQ(s->spatialBlend, 1.0f) << emitter->name << " is heard from where it is";
    EXPECT_EQ(s->category, fd::SoundCategory::Effects) << emitter->name;
    EXPECT_LT(s->volume, 0.5f) << emitter->name << " is a bed under the events, not one of them";
    ++sources;
  }
  EXPECT_GE(sources, 5);
}

}  // namespace
