// The menu starts the game: the title, then Play once it unlocks, by the mouse, Enter or a pad.
#include <gtest/gtest.h>

#include "names/Names.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "tests/game/frontend/MenuKit.h"
#include "tests/support/GameWorld.h"

using namespace fd;

TEST(Menu, ClickingPlayLoadsTheHouse) {
  auto game = test::MakeGameWorld();
  test::TestWorld& world = *game;
  ASSERT_TRUE(test::LoadMenu(world));
  ASSERT_TRUE(test::ClickOn(world, "TapArea"));
  world.RunFor(2.1f);
  ASSERT_TRUE(test::ClickOn(world, "PlayButton"));
  EXPECT_TRUE(test::WaitForHouse(world));
}

TEST(Menu, EnterOrThePadStartsTheGameToo) {
  for (int way = 0; way < 2; ++way) {
    auto game = test::MakeGameWorld();
    test::TestWorld& world = *game;
    ASSERT_TRUE(test::LoadMenu(world));
    // The title goes on any key; Play holds the focus and takes Enter or the south button.
    for (int press = 0; press < 2; ++press) {
      if (way == 0) test::TapKey(world, Key::Enter);
      else test::TapPad(world, GamepadButton::South);
      world.RunFor(2.1f);
    }
    EXPECT_TRUE(test::WaitForHouse(world)) << (way ? "pad" : "Enter");
    test::Devices().ReleaseAll();
  }
}
