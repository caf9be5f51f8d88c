// The placeholder menu: a click on Play loads the house.
#include <gtest/gtest.h>

#include "names/Names.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "tests/support/GameWorld.h"

using namespace fd;

TEST(Menu, ClickingPlayLoadsTheHouse) {
  auto game = test::MakeGameWorld();
  test::TestWorld& world = *game;
  Screen::Set(1280, 720);
  std::string error;
  ASSERT_TRUE(world.engine().LoadSceneNow(names::scene::kMenu, &error)) << error;
  world.Step(2);
  VirtualDevices& v = InputDevices::Get()->virtualDevices();
  v.SetMousePosition({640, 440});  // the Play button, 80 units below the centre
  world.Step();
  v.PressMouseButton(MouseButton::Left);
  world.Step();
  v.ReleaseMouseButton(MouseButton::Left);
  for (int i = 0; i < 10 && world.engine().activeSceneIndex() != names::scene::kHouse; ++i) world.Step();
  EXPECT_EQ(world.engine().activeSceneIndex(), names::scene::kHouse);
}

TEST(Menu, EnterOrThePadStartsTheGameToo) {
  for (int way = 0; way < 2; ++way) {
    auto game = test::MakeGameWorld();
    test::TestWorld& world = *game;
    std::string error;
    ASSERT_TRUE(world.engine().LoadSceneNow(names::scene::kMenu, &error)) << error;
    world.Step(2);
    VirtualDevices& v = InputDevices::Get()->virtualDevices();
    if (way == 0) v.PressKey(Key::Enter);
    else v.PressButton(GamepadButton::South);
    for (int i = 0; i < 10 && world.engine().activeSceneIndex() != names::scene::kHouse; ++i) world.Step();
    EXPECT_EQ(world.engine().activeSceneIndex(), names::scene::kHouse) << (way ? "pad" : "Enter");
    v.ReleaseAll();
  }
}
