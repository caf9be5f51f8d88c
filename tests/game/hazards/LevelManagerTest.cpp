// The menu's level slider: every opening shows the normal text and stores 1.0, clearing the
// store first when it held a level; moving the slider stores the level and its text.
#include <gtest/gtest.h>

#include "hazards/LevelManager.h"
#include "names/Names.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/support/GameWorld.h"

namespace {

// Builds a menu from a whole-number slider, a label and a LevelManager, and checks what opening it
// and moving the slider write to the settings store. Open loads the scene anew, which serves as a
// return to the menu, and fetches manager again because the earlier one belonged to the replaced
// scene. What the store holds before Open decides the outcome, so the tests fill it first. The
// store outlives a world and is therefore emptied before and after each test.
constexpr const char* kMenu = R"({"objects": [
    {"id": "ui", "name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"id": "slider", "name": "Slider", "components": [{"type": "RectTransform"},
            {"type": "Slider", "minValue": 0, "maxValue": 2, "wholeNumbers": true}]},
        {"id": "label", "name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]}]},
    {"name": "Levels", "components": [{"type": "LevelManager", "sliderLevel": "slider", "textLevelInfo": "label"}]}]})";

class LevelMenu : public testing::Test {
 protected:
  void SetUp() override {
    world = fd::test::MakeGameWorld();
    fd::Settings().DeleteAll();
  }
  void TearDown() override { fd::Settings().DeleteAll(); }
  // A failed ASSERT returns from Open only, so the calling test would carry on with a null or
  // outdated manager.
  void Open() {
    std::string error;
    ASSERT_TRUE(world->LoadText(kMenu, &error)) << error;
    world->Step();
    manager = world->scene().FindObjectOfType<LevelManager>();
    ASSERT_NE(manager, nullptr);
  }
  std::unique_ptr<fd::test::TestWorld> world;
  LevelManager* manager = nullptr;
};

TEST_F(LevelMenu, EmptyStoreShowsNormalAndStoresOneWithoutClearing) {
  fd::Settings().SetInt(fd::names::key::kDarkMode, 1);
  Open();
  EXPECT_EQ(manager->textLevelInfo->text, manager->normal);
  // The fallback of -1 cannot be mistaken for a stored level, so a missing key fails here.
  EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1), 1.0f);
  EXPECT_EQ(fd::Settings().GetInt(fd::names::key::kDarkMode), 1) << "nothing cleared";
}

TEST_F(LevelMenu, StoredLevelClearsTheStoreAndWritesOne) {
  fd::Settings().SetFloat(fd::names::key::kLevel, 2.0f);
  fd::Settings().SetInt(fd::names::key::kHighLight, 1);
  Open();
  EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1), 1.0f);
  EXPECT_FALSE(fd::Settings().HasKey(fd::names::key::kHighLight)) << "every key goes";
  EXPECT_EQ(fd::Settings().Entries().size(), 1u);
}

TEST_F(LevelMenu, SliderStoresTheLevelAndShowsItsText) {
  Open();
  fd::Slider* slider = manager->sliderLevel.Get();
  struct Step {
    float value;
    const std::string* text;
  } steps[] = {{2, &manager->hard}, {0, &manager->easy}, {1, &manager->normal}};
  // Neighbouring values differ, so a pass cannot succeed on what the one before it left.
  for (const Step& s : steps) {
    slider->SetValue(s.value);
    EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1), s.value);
    EXPECT_EQ(manager->textLevelInfo->text, *s.text);
  }
  // Leaves a level other than 1.0 in the store, so the reopening has something to replace.
  slider->SetValue(2);
  Open();  // back to the menu
  EXPECT_EQ(manager->textLevelInfo->text, manager->normal);
  EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1), 1.0f);
}

}  // namespace
