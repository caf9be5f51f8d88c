/*
 * Drives buttons, sliders, toggles and event triggers with a virtual mouse and fingers, and checks
 * which listeners ran and in what order. Most listeners append to one global log, which the
 * fixture clears before each test. A test builds its canvas, steps a frame so the elements are
 * laid out, sends pointer input and compares the log. Pointer helpers run a frame themselves, so
 * the effect of a press or release is visible as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestKit.h"

using namespace fd;
using fd::test::UiWorld;

namespace {

// Global so that Recorder components and lambdas without captures can both write to it, which
// keeps their relative order.
std::vector<std::string> gLog;

// A scene-data listener target.
class Recorder : public Component {
 public:
  void Record(std::string what) { gLog.push_back(what); }
  void RecordFloat(float v) { gLog.push_back("f" + std::to_string(v)); }
  // These are the names that listeners in scene data use to find the methods, so they must match
  // the strings in MakeButton and in the scene text below.
  static void Describe(TypeBuilder<Recorder>& t) {
    t.Op("Record", &Recorder::Record);
    t.Op("RecordFloat", &Recorder::RecordFloat);
  }
};

class Widgets : public testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // Registered before a test builds its scene, because listeners refer to the component by this
    // name.
    Types().Register<Recorder>("Recorder");
  }
  UiWorld ui;
};

// A 200 x 60 button at (100, 100) with two scene-data listeners, then one from code.
Button* MakeButton(Scene& s, SceneObject* canvas, SceneObject** out = nullptr) {
  SceneObject* o = UiWorld::Element(s, canvas, 100, 100, 200, 60, "Button");
  UiWorld::Fill(o, {0.2f, 0.2f, 0.2f, 1});
  auto* b = o->AddComponent<Button>();
  SceneObject* target = s.CreateObject("Target");
  target->AddComponent<Recorder>();
  b->onClick.listeners.push_back({Handle<SceneObject>(target), "Recorder", "Record", Arg(std::string("first")), false});
  b->onClick.listeners.push_back({Handle<SceneObject>(target), "Recorder", "Record", Arg(std::string("second")), false});
  // Added after the two scene-data listeners and expected to run after them, which makes three log
  // entries a click.
  b->onClick.AddListener([] { gLog.push_back("code"); });
  if (out) *out = o;
  return b;
}

}  // namespace

TEST_F(Widgets, ClickFiresButtonListenersInOrderByMouseAndByTouch) {
  ui.world.Build([](Scene& s) { MakeButton(s, UiWorld::PixelCanvas(s)); });
  // Lays the button out before the pointer arrives.
  ui.Step();
  ui.Click({150, 120});
  EXPECT_EQ(gLog, (std::vector<std::string>{"first", "second", "code"}));
  gLog.clear();
  // The button spans x 100 to 300 and y 100 to 160, so this touch lands close to its bottom-right
  // corner.
  ui.Tap(7, {290, 155});
  EXPECT_EQ(gLog, (std::vector<std::string>{"first", "second", "code"}));
}

// Tries both halves of a broken click: pressed on the button and released elsewhere, then pressed
// elsewhere and released on it.
TEST_F(Widgets, ClickNeedsDownAndUpOnTheSameButton) {
  ui.world.Build([](Scene& s) { MakeButton(s, UiWorld::PixelCanvas(s)); });
  ui.Step();
  ui.MouseDown({150, 120});
  ui.MouseMove({600, 500});
  ui.MouseUp({600, 500});
  ui.MouseDown({600, 500});
  ui.MouseMove({150, 120});
  ui.MouseUp({150, 120});
  EXPECT_TRUE(gLog.empty());
}

TEST_F(Widgets, ButtonThatIsNotInteractableIgnoresClicks) {
  Button* button = nullptr;
  CanvasGroup* group = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    group = canvas->AddComponent<CanvasGroup>();
    button = MakeButton(s, canvas);
  });
  ui.Step();
  button->interactable = false;
  ui.Click({150, 120});
  ui.Tap(1, {150, 120});
  EXPECT_TRUE(gLog.empty());
  // A canvas group above that is not interactable locks it the same way.
  button->interactable = true;
  group->interactable = false;
  ui.Step();
  ui.Click({150, 120});
  EXPECT_TRUE(gLog.empty());
  group->interactable = true;
  ui.Step();
  ui.Click({150, 120});
  // Exactly one click's worth of entries also shows that the blocked clicks were dropped, not kept
  // for later.
  EXPECT_EQ(gLog.size(), 3u);
}

TEST_F(Widgets, ButtonLockedBetweenPressAndReleaseDoesNotClick) {
  Button* button = nullptr;
  ui.world.Build([&](Scene& s) { button = MakeButton(s, UiWorld::PixelCanvas(s)); });
  ui.Step();
  ui.MouseDown({150, 120});
  // Changed after the press was accepted, so the release has to check the flag again instead of
  // relying on what the press found.
  button->interactable = false;
  ui.MouseUp({150, 120});
  EXPECT_TRUE(gLog.empty());
}

TEST_F(Widgets, PanelAboveAButtonBlocksItUnlessItLetsPointersThrough) {
  CanvasGroup* panelGroup = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    MakeButton(s, canvas);
    // It sits exactly on the click point and above the button, so the final click would miss if an
    // empty rectangle could be hit.
    UiWorld::Fill(UiWorld::Element(s, canvas, 150, 120, 0, 0, "Empty"), {1, 1, 1, 1});  // no size: blocks nothing
    // Created after the button under the same canvas, which puts it on top.
    SceneObject* panel = UiWorld::Element(s, canvas, 0, 0, 1280, 720, "Panel");
    UiWorld::Fill(panel, {0, 0, 0, 0.5f});
    panelGroup = panel->AddComponent<CanvasGroup>();
  });
  ui.Step();
  // The panel is half transparent but still catches the pointer; a see-through colour does not
  // open the way.
  ui.Click({150, 120});
  EXPECT_TRUE(gLog.empty());
  panelGroup->blocksRaycasts = false;
  ui.Step();
  ui.Click({150, 120});
  EXPECT_EQ(gLog.size(), 3u);
}

TEST_F(Widgets, HiddenOrDisabledCanvasTakesNoClicks) {
  SceneObject* canvasObject = nullptr;
  ui.world.Build([&](Scene& s) {
    canvasObject = UiWorld::PixelCanvas(s);
    MakeButton(s, canvasObject);
  });
  ui.Step();
  canvasObject->GetComponent<Canvas>()->SetEnabled(false);
  ui.Click({150, 120});
  EXPECT_TRUE(gLog.empty());
  // The click has already run frames with the canvas off, so this list comes from that state.
  EXPECT_TRUE(ui.ui().drawList()->batches.empty());
  canvasObject->GetComponent<Canvas>()->SetEnabled(true);
  ui.Step();
  ui.Click({150, 120});
  EXPECT_EQ(gLog.size(), 3u);
}

// Uses its own world instead of the fixture because the density must be 320 dpi.
TEST(WidgetTargets, SmallControlsTakeTouchesWithinFortyEightDp) {
  // 320 dpi: 48 dp is 96 pixels. A 20 x 20 button takes a touch 30 pixels beside its centre.
  UiWorld dense(1280, 720, 320.0f);
  // Counters run on through the three taps, so the last check expects the total to be unchanged.
  int clicks = 0, near = 0;
  dense.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    SceneObject* small = UiWorld::Element(s, canvas, 400, 400, 20, 20, "Small");
    UiWorld::Fill(small, {1, 1, 1, 1});
    small->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // A neighbour whose target overlaps: the nearer control wins.
    SceneObject* other = UiWorld::Element(s, canvas, 480, 400, 20, 20, "Other");
    UiWorld::Fill(other, {1, 1, 1, 1});
    other->AddComponent<Button>()->onClick.AddListener([&] { ++near; });
  });
  // One dp is a pixel at 160 dpi, so 48 dp is 48 * 320 / 160 = 96 pixels, or 48 to each side of
  // the centre.
  EXPECT_FLOAT_EQ(UiSystem::MinTargetPixels(), 96.0f);
  dense.Step();
  // Small spans 400 to 420, and its widened target reaches 410 + 48 = 458, so 440 hits it. Other's
  // target starts at 490 - 48 = 442 and is not touched.
  dense.Tap(1, {410 + 30, 410});
  EXPECT_EQ(clicks, 1);
  // x = 455 lies inside both targets, so distance has to decide.
  dense.Tap(1, {410 + 45, 410});  // 35 px from Small's edge, 25 px from Other's
  EXPECT_EQ(near, 1);
  // 60 pixels below the centre is beyond the 48 the target reaches.
  dense.Tap(1, {410, 410 + 60});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, SliderDragMovesValueInWholeSteps) {
  Slider* slider = nullptr;
  std::vector<float> seen;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    // Track from x 100 to 500 (400 px, 0..10 in whole steps: 40 px a step), with a handle.
    SceneObject* o = UiWorld::Element(s, canvas, 100, 300, 400, 20, "Slider");
    UiWorld::Fill(o, {0.3f, 0.3f, 0.3f, 1});
    slider = o->AddComponent<Slider>();
    SceneObject* area = s.CreateObject("HandleArea", o);
    auto* art = area->AddComponent<RectTransform>();
    // The area stretches over the whole track, so handle positions run from x 100 to 500.
    art->anchorMin = {0, 0};
    art->anchorMax = {1, 1};
    art->sizeDelta = {0, 0};
    SceneObject* handle = s.CreateObject("Handle", area);
    auto* hrt = handle->AddComponent<RectTransform>();
    hrt->sizeDelta = {20, 0};
    UiWorld::Fill(handle, {1, 1, 1, 1});
    slider->handleRect.Reset(hrt);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // Attached after the range and step are set, so seen holds just the changes made by dragging.
    slider->onValueChanged.AddListener([&](const Arg& a) { seen.push_back(std::get<float>(a)); });
  });
  ui.Step();
  // x = 263 is 163 pixels along the track: 163 / 40 = 4.075, which rounds to 4.
  ui.MouseDown({100 + 4 * 40 + 3, 310});  // lands on the track at 4.07
  EXPECT_EQ(slider->value(), 4.0f);
  // Seven pixels a frame is far less than the 40 of one step, so no frame can skip a value. The
  // last x is 494, which already rounds to 10, while y has drifted to about 333, below the track's
  // end at 320.
  for (float x = 263; x <= 500; x += 7) ui.MouseMove({x, 310 + (x - 263) * 0.1f});  // drifting off the track is fine
  ui.MouseMove({900, 310});  // past the end: clamps
  ui.MouseUp({900, 310});
  EXPECT_EQ(slider->value(), 10.0f);
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], std::round(seen[i]));
    if (i > 0) {
      // A rise of exactly one also rules out repeated reports of the same value; the drag past the
      // end must add nothing after 10.
      EXPECT_EQ(seen[i], seen[i - 1] + 1) << "each change is one whole step at this speed";
    }
  }
  EXPECT_EQ(seen.front(), 4.0f);
  EXPECT_EQ(seen.back(), 10.0f);
  // The handle sits on the value.
  ui.Step();
  auto c = slider->handleRect->screenCorners();
  // Corners 0 and 2 are opposite, so their midpoint is the handle's centre. At the maximum it lies
  // on the track's right end, 100 + 400 = 500.
  EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, 500.0f, 0.01f);
}

TEST_F(Widgets, SliderRangeKeepsValueInsideAndReportsTheChange) {
  // The pause screen raises the opacity slider's minimum to 0.2 after setting its value.
  Slider* slider = nullptr;
  ui.world.Build([&](Scene& s) { slider = UiWorld::Element(s, UiWorld::PixelCanvas(s), 0, 0, 100, 10)->AddComponent<Slider>(); });
  slider->onValueChanged.AddListener([](const Arg& a) { gLog.push_back(std::to_string(std::get<float>(a))); });
  slider->SetValue(0.1f);
  // Raising the minimum above the value of 0.1 moves the value to 0.2 and reports it.
  slider->SetMinValue(0.2f);
  // Clamps to 0.2, which it already is, so no report follows; 7 then clamps to the maximum of 1
  // and is reported.
  slider->SetValue(0.0f);
  slider->SetValue(7.0f);
  EXPECT_EQ(gLog, (std::vector<std::string>{"0.100000", "0.200000", "1.000000"}));
  EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(Widgets, ToggleGroupSwitchesOldToggleOffBeforeNewOneReportsOn) {
  Toggle* low = nullptr;
  Toggle* medium = nullptr;
  Toggle* high = nullptr;
  ToggleGroup* group = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* canvas = UiWorld::PixelCanvas(s);
    group = canvas->AddComponent<ToggleGroup>();
    Toggle** slots[3] = {&low, &medium, &high};
    const char* names[3] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
      // The toggles start at x 100, 250 and 400 and are 100 wide, so 150 is on Low and 450 on
      // High.
      SceneObject* o = UiWorld::Element(s, canvas, 100.0f + 150.0f * i, 100, 100, 40, names[i]);
      UiWorld::Fill(o, {0.5f, 0.5f, 0.5f, 1});
      *slots[i] = o->AddComponent<Toggle>();
      // Copied into the lambda by value, since the loop variable is gone by the time a listener
      // runs.
      std::string name = names[i];
      (*slots[i])->onValueChanged.AddListener([name](const Arg& a) {
        gLog.push_back(name + (std::get<bool>(a) ? ":on" : ":off"));
      });
    }
  });
  // As the graphics screen does it on its first frame: join the group, then pick Medium.
  for (Toggle* t : {low, medium, high}) t->SetGroup(group);
  // No other toggle was on, so this gives a single report and no ":off".
  medium->SetIsOn(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"Medium:on"}));
  ui.Step();
  gLog.clear();
  ui.Click({450, 120});  // High
  // The order matters to listeners that apply a setting: the old choice is withdrawn before the
  // new one arrives.
  EXPECT_EQ(gLog, (std::vector<std::string>{"Medium:off", "High:on"}));
  gLog.clear();
  ui.Tap(3, {150, 120});  // Low, by touch
  EXPECT_EQ(gLog, (std::vector<std::string>{"High:off", "Low:on"}));
  // The one toggle that is on stays on when clicked again.
  gLog.clear();
  // In a group a click cannot leave nothing selected, so there is no change and no report.
  ui.Click({150, 120});
  EXPECT_TRUE(low->isOn());
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{low});
}

TEST_F(Widgets, ToggleWithoutGroupFlipsOnEveryClick) {
  Toggle* t = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* o = UiWorld::Element(s, UiWorld::PixelCanvas(s), 10, 10, 60, 60);
    UiWorld::Fill(o, {1, 1, 1, 1});
    t = o->AddComponent<Toggle>();
  });
  t->onValueChanged.AddListener([](const Arg& a) { gLog.push_back(std::get<bool>(a) ? "on" : "off"); });
  ui.Step();
  ui.Click({40, 40});
  ui.Click({40, 40});
  // The same click that a group would ignore on a lit toggle turns it off here.
  EXPECT_EQ(gLog, (std::vector<std::string>{"on", "off"}));
}

TEST_F(Widgets, PressAndReleaseEventsReachTheElementUnderThePointer) {
  EventTrigger* trigger = nullptr;
  ui.world.Build([&](Scene& s) {
    SceneObject* o = UiWorld::Element(s, UiWorld::PixelCanvas(s), 600, 300, 100, 100, "Pad");
    trigger = o->AddComponent<EventTrigger>();  // no graphic: an invisible touch zone
    // A label inside lets pointers through to the pad.
    SceneObject* label = UiWorld::Element(s, o, 0, 0, 100, 100, "Label");
    UiWorld::Fill(label, {1, 1, 1, 1})->raycastTarget = false;
  });
  trigger->onPointerDown.AddListener([] { gLog.push_back("down"); });
  trigger->onPointerUp.AddListener([] { gLog.push_back("up"); });
  ui.Step();
  // The middle of the pad, which spans 600 to 700 and 300 to 400.
  ui.FingerDown(4, {650, 350});
  EXPECT_EQ(gLog, (std::vector<std::string>{"down"}));
  ui.FingerMove(4, {900, 600});  // the release reaches the element even off it
  ui.FingerUp(4);
  ui.MouseDown({610, 390});
  ui.MouseUp({610, 390});
  // The touch and the mouse press each leave one down and one up; no extra event comes from the
  // move.
  EXPECT_EQ(gLog, (std::vector<std::string>{"down", "up", "down", "up"}));
}

TEST_F(Widgets, SceneFileBuildsWidgetsWithNamedSettings) {
  std::string error;
  // Enums, colours, listeners and the button control are given as text here, so the load has to
  // resolve all of them by name.
  ASSERT_TRUE(ui.world.LoadText(R"({"objects": [
      {"id": "canvas", "components": [{"type": "Canvas", "scaleMode": "ConstantPixelSize"}, {"type": "RectTransform"}],
       "children": [
         {"id": "bar", "components": [
            {"type": "RectTransform", "sizeDelta": [300, 20]},
            {"type": "Image", "picture": "rounded", "fillMethod": "Horizontal", "fillAmount": 0.25, "color": "#ff0000"}]},
         {"id": "play", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, -100]},
            {"type": "Image"},
            {"type": "Button", "onClick": [{"target": "log", "component": "Recorder", "op": "Record", "arg": "play"}]}]},
         {"id": "level", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [400, 30]},
            {"type": "Slider", "maxValue": 2, "wholeNumbers": true, "value": 7,
             "onValueChanged": [{"target": "log", "component": "Recorder", "op": "RecordFloat", "dynamic": true}]}]},
         {"id": "stick", "components": [{"type": "RectTransform"}, {"type": "OnScreenStick", "movementRange": 80},
            {"type": "OnScreenButton", "control": "<Gamepad>/buttonEast"}]}]},
      {"id": "log", "components": [{"type": "Recorder"}]}]})", &error))
      << error;
  ui.Step();
  Slider* level = ui.world.scene().FindObjectOfType<Slider>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->value(), 2.0f) << "a value outside the range is clamped at load, silently";
  // Clamping 7 to the maximum of 2 happens while loading and must not call onValueChanged, or
  // "f2.000000" would be in the log.
  EXPECT_TRUE(gLog.empty());
  // The button is anchored to the canvas centre with y pointing up, so -100 puts it 100 pixels
  // below the middle of the 1280 x 720 screen.
  ui.Click({640, 360 + 100});
  EXPECT_EQ(gLog, (std::vector<std::string>{"play"}));
  level->SetValue(1);
  // This listener is marked dynamic and has no fixed argument, so RecordFloat receives the
  // slider's new value.
  EXPECT_EQ(gLog.back(), "f1.000000");

  EXPECT_FALSE(ui.world.LoadText(R"({"objects": [{"id": "x", "components": [
      {"type": "Image", "fillMethod": "Diagonal"}]}]})", &error));
  // The message must name the bad field and list an accepted spelling, so the scene's author can
  // correct it.
  EXPECT_NE(error.find("fillMethod"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Horizontal\""), std::string::npos) << error;
  EXPECT_FALSE(ui.world.LoadText(R"({"objects": [{"id": "x", "components": [
      {"type": "Image", "picture": "../secret.png"}]}]})", &error));
  // A picture name with a parent-directory step fails the load, and the message names the field.
  EXPECT_NE(error.find("picture"), std::string::npos) << error;
}
