// The menu as a player meets it: the title, the locked play button, the stored switches, the
// graphics toggles and the seasonal theme, and a whole start driven by keys, by a pad and by
// the mouse into the house.
#include <gtest/gtest.h>

#include "frontend/EspecialDeNatal.h"
#include "frontend/MenuController.h"
#include "names/Names.h"
#include "platform/core/Reflection.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "tests/game/frontend/MenuKit.h"

using namespace fd;
using namespace fd::test;

namespace {

// Walks through the menu in a test world by clicks, keys and pad buttons, and checks the result in
// three places: the controls themselves, the stored settings, and the global quality and fog
// state. Controls are found by their scene names, so renaming one in the scene breaks the lookup
// here. Each visit reloads the menu, which rewrites some settings and resets the quality level,
// and the tests rely on that to tell stored choices from forgotten ones. Pressing play is useful
// only once the two-second lock after the title tap has run out, so tests that start the house
// wait for it first.
template <class T>
T* Get(TestWorld& w, std::string_view name) {
  SceneObject* o = w.scene().Find(name);
  return o ? o->GetComponent<T>() : nullptr;
}

// Null when nothing has the focus, which MoveFocusTo treats as not there yet.
SceneObject* Focused(TestWorld& w) {
  Selectable* s = w.scene().System<UiSystem>()->focus().focused();
  return s ? &s->gameObject() : nullptr;
}

// Presses one key or pad button until the focus reaches the named control.
template <class Press>
bool MoveFocusTo(TestWorld& w, std::string_view name, Press press, int tries = 12) {
  // Looks before it presses, so a control that already has the focus costs no press. The limit
  // turns an unreachable control into a false result instead of an endless loop, and the check
  // after the loop covers the last press.
  for (int i = 0; i < tries; ++i) {
    if (Focused(w) && Focused(w)->name == name) return true;
    press();
  }
  return Focused(w) && Focused(w)->name == name;
}

class MenuFlow : public testing::Test {
 protected:
  void SetUp() override {
    game = MakeGameWorld();
    // Starts at a level the menu does not choose, so that finding 1 after a load proves the menu
    // set it.
    QualitySettings::SetQualityLevel(0);
  }
  void TearDown() override { Devices().ReleaseAll(); }
  TestWorld& w() { return *game; }
  std::unique_ptr<TestWorld> game;
};

}  // namespace

TEST_F(MenuFlow, PlayIsLockedUntilTwoSecondsAfterTheTapAndASecondTapDoesNothing) {
  ASSERT_TRUE(LoadMenu(w()));
  ASSERT_TRUE(ClickOn(w(), "TapArea"));
  auto* menu = w().scene().FindObjectOfType<MenuController>();
  ASSERT_TRUE(menu);
  auto* play = Get<Button>(w(), "PlayButton");
  ASSERT_TRUE(play) << "the main menu shows at once";
  EXPECT_FALSE(play->interactable);
  ClickOn(w(), "PlayButton");
  EXPECT_TRUE(menu->CanUseStartButton) << "a locked play button does nothing";
  w().RunFor(1.8f);
  EXPECT_FALSE(play->interactable);
  // Tapped 1.8 s into the lock. Had it restarted the wait, play would stay locked until about 3.8
  // s, but it is expected to be open at 2.1 s.
  menu->StartShowMenuGame();  // a second tap
  w().RunFor(0.3f);
  EXPECT_TRUE(play->interactable) << "the second tap did not restart the lock";
  w().RunFor(0.2f);
  EXPECT_EQ(w().scene().Find("TitleScreen"), nullptr) << "the title is gone 2 s after the tap";
  ClickOn(w(), "PlayButton");
  EXPECT_FALSE(menu->CanUseStartButton);
  EXPECT_FALSE(play->interactable);
  ASSERT_TRUE(WaitForHouse(w()));
}

TEST_F(MenuFlow, EveryVisitStoresHighlightOnAndDarkModeOffAndClearsNothingOnAnEmptyStore) {
  Settings().DeleteAll();
  ASSERT_TRUE(LoadMenu(w()));
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(Settings().GetInt(names::key::kHighLight, -1), 1);
  EXPECT_EQ(Settings().GetInt(names::key::kDarkMode, -1), 0);
  // The level is checked only in a build where the LevelManager type is registered.
  if (Types().Find("LevelManager")) {
    EXPECT_EQ(Settings().GetFloat(names::key::kLevel, -1), 1.0f);
  }
  // A later visit with a stored level: the difficulty slider clears the store before the menu
  // writes its switches, so both survive.
  Settings().SetFloat(names::key::kLevel, 2.0f);
  Settings().SetInt(names::key::kHighLight, 0);
  // The menu does not write this key on load, so its absence afterwards shows that the store was
  // cleared, and not merely that single values were overwritten.
  Settings().SetInt(names::key::kNatal, 1);
  ASSERT_TRUE(LoadMenu(w()));
  EXPECT_EQ(Settings().GetInt(names::key::kHighLight, -1), 1);
  EXPECT_EQ(Settings().GetInt(names::key::kDarkMode, -1), 0);
  if (Types().Find("LevelManager")) {
    EXPECT_EQ(Settings().GetFloat(names::key::kLevel, -1), 1.0f);
    EXPECT_FALSE(Settings().HasKey(names::key::kNatal));
  }
}

TEST_F(MenuFlow, MediumOnEveryStartAndMediumToHighLeavesPresetTwo) {
  ASSERT_TRUE(LoadMenu(w()));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  ClickOn(w(), "TapArea");
  w().RunFor(0.2f);
  EXPECT_TRUE(Get<Toggle>(w(), "ToggleMedium")->isOn());
  // One click changes two toggles, High on and Medium off. The level must end at High's 2, so the
  // one switching off must not put its own level back.
  ClickOn(w(), "ToggleHigh");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_FALSE(Get<Toggle>(w(), "ToggleMedium")->isOn());
  ClickOn(w(), "ToggleLow");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  ASSERT_TRUE(LoadMenu(w()));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1) << "not stored: back to Medium";
}

TEST_F(MenuFlow, TheSeasonalToggleDressesTheMenuWifeAtOnceAndStoresIt) {
  ASSERT_TRUE(LoadMenu(w()));
  ClickOn(w(), "TapArea");
  w().RunFor(0.2f);
  auto* natal = w().scene().FindObjectOfType<EspecialDeNatal>();
  ASSERT_TRUE(natal && natal->toggleNatal) << "the toggle is found by its name";
  SceneObject* hat = natal->chapeuNatal.Get();
  ASSERT_TRUE(hat);
  EXPECT_FALSE(hat->activeSelf());
  ClickOn(w(), "Toggle objetos natal");
  EXPECT_TRUE(hat->activeSelf());
  EXPECT_EQ(Settings().GetInt(names::key::kNatal, -1), 1);
  // Checks the material actually drawn, on each of the listed renderers, so a part left in the
  // normal texture fails the test.
  for (const auto& r : natal->skinnedMeshRenderers) EXPECT_EQ(r->drawnMaterial().mainTexture, natal->texturaNatal);
  ClickOn(w(), "Toggle objetos natal");
  EXPECT_FALSE(hat->activeSelf());
  // Switching off stores a 0 and does not remove the key, since a missing one would read as -1.
  EXPECT_EQ(Settings().GetInt(names::key::kNatal, -1), 0);
  for (const auto& r : natal->skinnedMeshRenderers) EXPECT_EQ(r->drawnMaterial().mainTexture, natal->textureNormal);
}

TEST_F(MenuFlow, TheHouseWearsTheThemeOnlyForAStoredOne) {
  struct Case {
    int stored;  // -1: no key
    // Exactly 1 turns the theme on. The 2 shows that the setting is not read as "anything but
    // zero".
    bool on;
  } cases[] = {{1, true}, {0, false}, {-1, false}, {2, false}};
  // One world is reloaded for all four cases, so each must set or delete the key before its load;
  // otherwise the value of the case before it would still count.
  for (const Case& c : cases) {
    if (c.stored < 0) Settings().DeleteKey(names::key::kNatal);
    else Settings().SetInt(names::key::kNatal, c.stored);
    std::string error;
    ASSERT_TRUE(w().engine().LoadSceneNow(names::scene::kHouse, &error)) << error;
    w().Step();
    auto* natal = w().scene().FindObjectOfType<EspecialDeNatal>();
    ASSERT_TRUE(natal);
    EXPECT_EQ(natal->objetosNatal.front()->activeSelf(), c.on) << c.stored;
    EXPECT_EQ(natal->chapeuNatal->activeSelf(), c.on) << c.stored;
    EXPECT_EQ(natal->skinnedMeshRenderers.front()->drawnMaterial().mainTexture,
              c.on ? natal->texturaNatal : natal->textureNormal);
  }
}

TEST_F(MenuFlow, DarkModeThenPlayGivesFogAndTheNextVisitForgetsIt) {
  ASSERT_TRUE(LoadMenu(w()));
  ClickOn(w(), "TapArea");
  // Just past the two-second lock, or the click on play below would do nothing.
  w().RunFor(2.1f);
  ClickOn(w(), "ToggleDarkMode");
  EXPECT_EQ(Settings().GetInt(names::key::kDarkMode, -1), 1);
  ClickOn(w(), "PlayButton");
  ASSERT_TRUE(WaitForHouse(w()));
  w().Step(2);
  EXPECT_TRUE(RenderSettings::fog);
  // Returning to the menu stores dark mode as 0 again, so the choice lasts for one start.
  ASSERT_TRUE(LoadMenu(w()));
  EXPECT_EQ(Settings().GetInt(names::key::kDarkMode, -1), 0);
}

// The whole start as a new player makes it, three ways: level 2, dark mode, High, the
// seasonal theme, play; the house then has fog, preset 2 and the decorations.
TEST_F(MenuFlow, AWholeStartByKeysByPadAndByMouse) {
  // All three ways share one world and its settings, so each begins with a menu load that resets
  // what the last one chose.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way == 0 ? "keys" : way == 1 ? "pad" : "mouse");
    QualitySettings::SetQualityLevel(0);
    ASSERT_TRUE(LoadMenu(w()));
    // The key is captured by value because the returned press runs after this call has ended and
    // its parameter is gone.
    auto key = [&](Key k) { return [&, k] { TapKey(w(), k); }; };
    auto pad = [&](GamepadButton b) { return [&, b] { TapPad(w(), b); }; };
    if (way == 0) TapKey(w(), Key::Space);
    else if (way == 1) TapPad(w(), GamepadButton::West);
    else ClickOn(w(), "TapArea");
    // The play button exists only after the title has been passed, so this confirms that the key,
    // pad button or click was accepted.
    ASSERT_TRUE(Get<Button>(w(), "PlayButton"));
    w().RunFor(2.1f);
    if (way == 0) {
      ASSERT_TRUE(MoveFocusTo(w(), "LevelSlider", key(Key::Tab)));
      // One press is enough: the level goes from the menu's 1 to the 2 expected below.
      TapKey(w(), Key::RightArrow);
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleDarkMode", key(Key::Tab)));
      TapKey(w(), Key::Enter);
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleHigh", key(Key::Tab)));
      TapKey(w(), Key::Enter);
      ASSERT_TRUE(MoveFocusTo(w(), "Toggle objetos natal", key(Key::Tab)));
      TapKey(w(), Key::Enter);
      // Tab has carried the focus down to the seasonal toggle, so the way back to play is upwards.
      ASSERT_TRUE(MoveFocusTo(w(), "PlayButton", key(Key::UpArrow)));
      TapKey(w(), Key::Enter);
    } else if (way == 1) {
      ASSERT_TRUE(MoveFocusTo(w(), "LevelSlider", pad(GamepadButton::DpadDown)));
      TapPad(w(), GamepadButton::DpadRight);
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleLow", pad(GamepadButton::DpadDown)));
      // The quality toggles are reached sideways from ToggleLow. After choosing High the focus
      // goes back to Low, and the downward path continues from there.
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleHigh", pad(GamepadButton::DpadRight)));
      TapPad(w(), GamepadButton::South);
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleLow", pad(GamepadButton::DpadLeft)));
      ASSERT_TRUE(MoveFocusTo(w(), "ToggleDarkMode", pad(GamepadButton::DpadDown)));
      TapPad(w(), GamepadButton::South);
      ASSERT_TRUE(MoveFocusTo(w(), "Toggle objetos natal", pad(GamepadButton::DpadDown)));
      TapPad(w(), GamepadButton::South);
      ASSERT_TRUE(MoveFocusTo(w(), "PlayButton", pad(GamepadButton::DpadUp)));
      TapPad(w(), GamepadButton::South);
    } else {
      // A drag of the level handle to the right end of the track.
      const auto& c = w().scene().Find("LevelSlider")->GetComponent<RectTransform>()->screenCorners();
      // Corners 0 and 1 are the ends of the left edge and 2 and 3 those of the right, so each
      // average is the middle of an edge.
      Devices().SetMousePosition((c[0] + c[1]) * 0.5f);
      // A frame after each change lets the UI see the hover, press, drag and release one by one;
      // done within a single frame, they would not be seen as a drag.
      w().Step();
      Devices().PressMouseButton(MouseButton::Left);
      w().Step();
      // Ends 20 units beyond the right edge, so the handle stops at the slider's maximum without
      // having to hit it exactly.
      Devices().SetMousePosition((c[2] + c[3]) * 0.5f + Vec2{20, 0});
      w().Step();
      Devices().ReleaseMouseButton(MouseButton::Left);
      w().Step();
      ClickOn(w(), "ToggleDarkMode");
      ClickOn(w(), "ToggleHigh");
      ClickOn(w(), "Toggle objetos natal");
      ClickOn(w(), "PlayButton");
    }
    // Read before the house loads, because the slider belongs to the menu scene.
    EXPECT_EQ(Get<Slider>(w(), "LevelSlider")->value(), 2.0f);
    ASSERT_TRUE(WaitForHouse(w()));
    w().Step(2);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(w().scene().Find("Natal")) << "the decorations are on";
    if (Types().Find("LevelManager")) {
      EXPECT_EQ(Settings().GetFloat(names::key::kLevel, -1), 2.0f);
    }
    Devices().ReleaseAll();
  }
}
