/*
 * Checks how Parse turns a list of arguments into options, without starting the game. A good list
 * gives a result whose fields are read directly; a bad one gives an empty result and puts the
 * reason in error. The tests cover a full set of options, what a bot run fills in by itself, and
 * the refusals.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using fd::app::Parse;

TEST(CommandLine, ReadsEveryOption) {
  std::string error;
  auto o = Parse({"--headless", "--frames", "600", "--scene", "1", "--seed", "42", "--home", "/tmp/x", "--size",
                  "800x600", "--no-vsync", "--fps-cap", "30", "--ads", "off", "--view", "--overlay"},
                 &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 600);
  EXPECT_EQ(o->scene, 1);
  EXPECT_EQ(*o->seed, 42u);
  EXPECT_EQ(o->home, "/tmp/x");
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_FALSE(o->vsync);
  EXPECT_EQ(o->fpsCap, 30);
  EXPECT_FALSE(o->ads);
  EXPECT_TRUE(o->view);
  EXPECT_TRUE(o->overlay);
}

TEST(CommandLine, ABotStartsInTheHouseUnlessToldOtherwiseAndKeepsItsLevel) {
  std::string error;
  auto house = Parse({"--bot", "garage", "--bot-level", "2", "--bot-minutes", "5"}, &error);
  ASSERT_TRUE(house) << error;
  // No --scene was given, so --bot alone chose scene 1; below, an explicit --scene 0 wins over
  // that.
  EXPECT_EQ(house->scene, 1);
  EXPECT_EQ(house->bot, "garage");
  EXPECT_EQ(*house->botLevel, 2);
  EXPECT_EQ(house->botMinutes, 5.0);
  auto menu = Parse({"--scene", "0", "--bot", "door", "--bot-level", "0"}, &error);
  ASSERT_TRUE(menu) << error;
  EXPECT_EQ(menu->scene, 0);
  EXPECT_EQ(*menu->botLevel, 0);
  // The level stays empty when not given, which keeps "no level" apart from level 0.
  EXPECT_FALSE(Parse({"--bot", "door"}, &error)->botLevel);
}

TEST(CommandLine, RefusesBadInputWithAMessage) {
  // Each list has one thing wrong. "12abc" shows that a number must use up its whole argument, and
  // "10x10" that a well-formed size can still be refused.
  struct Case {
    std::vector<std::string> args;
    const char* expect;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a whole number"},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--frames", "12abc"}, "--frames needs a whole number"},
      {{"--size", "big"}, "--size needs WxH"},
      {{"--size", "10x10"}, "--size needs WxH"},
      {{"--ads", "maybe"}, "--ads takes on or off"},
      {{"--home", ""}, "--home needs a folder"},
      {{"--bot", "door", "--bot-level", "3"}, "--bot-level takes 0, 1 or 2"},
      {{"--bot", "door", "--bot-level", "x"}, "--bot-level takes 0, 1 or 2"},
      {{"--bot-level", "1"}, "--bot-level needs --bot"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error));
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}
