// The focus engine: keys and a pad reach every control of the topmost focus group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestKit.h"

using namespace fd;
using fd::test::UiWorld;

namespace {

// A panel of two rows: [A] [B] / [slider] [toggle], and a locked button C under A.
struct Panel {
  Button *a = nullptr, *b = nullptr, *c = nullptr;
  Slider* slider = nullptr;
  Toggle* toggle = nullptr;
  FocusGroup* group = nullptr;
  std::vector<std::string> clicks;
  int cancels = 0;

  // x0 moves the whole panel sideways, so two of them can share a screen. The listeners keep a
  // pointer to this Panel, so it must not move or go away while input is being run.
  void Build(Scene& s, int priority = 0, float x0 = 100) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    group = canvas->AddComponent<FocusGroup>();
    group->priority = priority;
    group->onCancel.AddListener([this] { ++cancels; });
    auto button = [&](const char* name, float x, float y) {
      SceneObject* o = UiWorld::Element(s, canvas, x, y, 160, 50, name);
      UiWorld::Fill(o, {1, 1, 1, 1});
      auto* btn = o->AddComponent<Button>();
      btn->normalColor = {0.6f, 0.6f, 0.6f, 1};
      std::string n = name;
      btn->onClick.AddListener([this, n] { clicks.push_back(n); });
      return btn;
    };
    a = button("A", x0, 100);
    b = button("B", x0 + 300, 100);
    SceneObject* so = UiWorld::Element(s, canvas, x0, 200, 160, 30, "Slider");
    UiWorld::Fill(so, {1, 1, 1, 1});
    slider = so->AddComponent<Slider>();
    // With whole numbers this leaves three values: 0, 1 and 2.
    slider->SetMaxValue(2);
    slider->SetWholeNumbers(true);
    SceneObject* to = UiWorld::Element(s, canvas, x0 + 300, 200, 50, 50, "Toggle");
    UiWorld::Fill(to, {1, 1, 1, 1});
    toggle = to->AddComponent<Toggle>();
    c = button("C", x0, 300);
    c->interactable = false;
    // B is not the first in reading order, so a start on B shows that firstSelected decides.
    group->firstSelected.Reset(b);
  }
};

class Focus : public testing::Test {
 protected:
  UiWorld ui;
  VirtualDevices& v() { return ui.devices(); }
  FocusNavigator& nav() { return ui.ui().focus(); }
  // One full press: down for a frame, then up for a frame, so two calls count as two presses. The
  // parameter is written fd::Key because the method's own name hides the type.
  void Key(fd::Key k) {
    v().PressKey(k);
    ui.Step();
    v().ReleaseKey(k);
    ui.Step();
  }
  void Pad(GamepadButton b) {
    v().PressButton(b);
    ui.Step();
    v().ReleaseButton(b);
    ui.Step();
  }
};

}  // namespace

TEST_F(Focus, KeysShowTheMarkFirstThenMoveSubmitAndStep) {
  Panel p;
  ui.world.Build([&](Scene& s) { p.Build(s); });
  ui.Step(2);
  EXPECT_EQ(nav().focused(), p.b) << "the group starts at its first control";
  EXPECT_FALSE(nav().markVisible());
  Key(Key::LeftArrow);
  EXPECT_TRUE(nav().markVisible());
  EXPECT_EQ(nav().focused(), p.b) << "the first press only shows the mark";
  Key(Key::LeftArrow);
  EXPECT_EQ(nav().focused(), p.a);
  EXPECT_TRUE(p.a->isFocused());
  EXPECT_FALSE(p.b->isFocused());
  Key(Key::Enter);
  EXPECT_EQ(p.clicks, std::vector<std::string>{"A"});
  Key(Key::DownArrow);
  EXPECT_EQ(nav().focused(), p.slider);
  // Three presses from 0 would reach 3, but the value stops at the maximum of 2.
  Key(Key::RightArrow);
  Key(Key::RightArrow);
  Key(Key::RightArrow);
  EXPECT_EQ(p.slider->value(), 2.0f) << "left and right step a slider within its range";
  EXPECT_EQ(nav().focused(), p.slider);
  Key(Key::DownArrow);
  EXPECT_EQ(nav().focused(), p.slider) << "the locked button below is skipped";
  // The way to the toggle leads round by A and B, because Right on the slider changes its value
  // instead of moving on.
  Key(Key::UpArrow);
  Key(Key::RightArrow);
  Key(Key::DownArrow);
  EXPECT_EQ(nav().focused(), p.toggle);
  Key(Key::Enter);
  EXPECT_TRUE(p.toggle->isOn());
  // Tab walks in reading order and wraps, skipping the locked button.
  Key(Key::Tab);
  EXPECT_EQ(nav().focused(), p.a);
  Key(Key::Tab);
  EXPECT_EQ(nav().focused(), p.b);
  // Shift is pressed outside the helper so that it stays down through both of Tab's frames, which
  // turns the walk back from B to A.
  v().PressKey(Key::LeftShift);
  Key(Key::Tab);
  v().ReleaseKey(Key::LeftShift);
  EXPECT_EQ(nav().focused(), p.a);
  Key(Key::Escape);
  EXPECT_EQ(p.cancels, 1);
}

TEST_F(Focus, PadDpadStickSouthAndEastAndAHeldStickRepeats) {
  Panel p;
  ui.world.Build([&](Scene& s) { p.Build(s); });
  ui.Step(2);
  Pad(GamepadButton::DpadDown);  // shows the mark
  Pad(GamepadButton::DpadDown);
  EXPECT_EQ(nav().focused(), p.toggle);
  Pad(GamepadButton::South);
  EXPECT_TRUE(p.toggle->isOn());
  v().SetLeftStick({-1, 0});
  ui.Step();
  EXPECT_EQ(nav().focused(), p.slider);
  // The stick is centred for a frame, so the push to the right is a fresh one. The slider takes it
  // as a single step from 0 to 1.
  v().SetLeftStick({0, 0});
  ui.Step();
  v().SetLeftStick({1, 0});
  ui.Step();
  EXPECT_EQ(p.slider->value(), 1.0f);
  ui.world.RunFor(0.2f);
  EXPECT_EQ(p.slider->value(), 1.0f) << "no repeat before the delay";
  // The stick has now been held for about 0.7 s. The value 2 is also the maximum, so this shows
  // that the stick repeats, not how often.
  ui.world.RunFor(0.5f);
  EXPECT_EQ(p.slider->value(), 2.0f) << "a held stick repeats";
  v().SetLeftStick({0, 0});
  // No frame runs between centre and up, so the navigator meets the turn from right to up directly
  // and moves from the slider to A.
  v().SetLeftStick({0, 1});
  ui.Step(2);
  v().SetLeftStick({0, 0});
  ui.Step();
  EXPECT_EQ(nav().focused(), p.a);
  Pad(GamepadButton::South);
  EXPECT_EQ(p.clicks, std::vector<std::string>{"A"});
  Pad(GamepadButton::East);
  EXPECT_EQ(p.cancels, 1);
}

TEST_F(Focus, MouseHoverHighlightsAndHidesTheMarkAndTheTopGroupWins) {
  Panel under, over;
  SceneObject* overRoot = nullptr;
  ui.world.Build([&](Scene& s) {
    under.Build(s, 0);
    over.Build(s, 5, 700);
    overRoot = &over.group->gameObject();
  });
  ui.Step(2);
  EXPECT_EQ(nav().activeGroup(), over.group);
  // Enter clicks at once even as the very first key, unlike an arrow, which at first only shows
  // the mark.
  Key(Key::Enter);
  EXPECT_EQ(over.clicks, std::vector<std::string>{"B"});
  EXPECT_TRUE(under.clicks.empty());
  Key(Key::Escape);
  EXPECT_EQ(over.cancels, 1);
  EXPECT_EQ(under.cancels, 0);
  // The top panel goes away: the one below takes the keys, from its own first control.
  overRoot->SetActive(false);
  ui.Step(2);
  EXPECT_EQ(nav().activeGroup(), under.group);
  EXPECT_EQ(nav().focused(), under.b);
  Key(Key::DownArrow);
  EXPECT_TRUE(nav().markVisible());
  // This is the middle of A, which spans 100 to 260 across and 100 to 150 down.
  ui.MouseMove({180, 125});
  EXPECT_FALSE(nav().markVisible()) << "the mouse hides the mark";
  EXPECT_TRUE(under.a->isHovered());
  EXPECT_EQ(under.a->gameObject().GetComponent<Image>()->tint(), under.a->highlightedColor);
  EXPECT_EQ(under.b->gameObject().GetComponent<Image>()->tint(), under.b->normalColor);
  // Empty space: the right-hand column of the remaining panel ends at 560.
  ui.MouseMove({600, 600});
  EXPECT_FALSE(under.a->isHovered());
}
