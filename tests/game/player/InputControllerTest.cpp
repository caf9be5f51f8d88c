/*
 * Feeds keys, buttons, stick and mouse motion into virtual devices and checks what InputController
 * answers after each stepped frame. Device changes become visible at the next step, so the tests
 * follow one order: build the controller, change the devices, step, then query. Buttons answer for
 * the frame of the press, while movement and running answer for as long as they are held. Later
 * tests use the generated action set directly, counting its callback subscriptions and looking up
 * its actions, and the last two cover the cursor switch and creation of the controller by type
 * name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"
#include "player/CursorController.h"
#include "player/InputController.h"
#include "player/RegisterInput.h"
#include "tests/support/TestWorld.h"

using fd::GamepadButton;
using fd::Key;
using fd::Vec2;

namespace {

class InputControllerTest : public testing::Test {
 protected:
  fd::test::TestWorld world{[](fd::Engine& e) { e.AddModule(std::make_unique<fd::InputDevices>(false)); }};
  // Must stay declared after world: members initialise in declaration order, and
  // InputDevices::Get() needs the module that world's constructor adds.
  fd::VirtualDevices& v = fd::InputDevices::Get()->virtualDevices();
  InputController* c = nullptr;

  // The enabled state is set inside the build callback, before the first step. Until this has run,
  // c is null.
  void Make(bool enabled = true) {
    world.Build([&](fd::Scene& s) {
      c = s.CreateObject("Player")->AddComponent<InputController>();
      c->SetEnabled(enabled);
    });
  }
  void Step(int n = 1) { world.Step(n); }
  // Holds the key for one sampled frame, then lets go and samples again.
  void Tap(Key k) {
    // The key is still down on return. A further Step therefore shows a held key, and a test that
    // needs a fresh press calls ReleaseAll first.
    v.PressKey(k);
    Step();
  }
};

}  // namespace

TEST_F(InputControllerTest, OppositeKeysCancelAndDiagonalsPointBothWays) {
  Make();
  v.PressKey(Key::W);
  v.PressKey(Key::S);
  Step();
  EXPECT_EQ(c->GetAxis().y, 0.0f);
  v.ReleaseKey(Key::S);
  v.PressKey(Key::D);
  Step();
  Vec2 a = c->GetAxis();
  EXPECT_GT(a.x, 0.0f);
  EXPECT_GT(a.y, 0.0f);
  EXPECT_NEAR(a.Length(), 1.0f, 1e-4f);  // a diagonal is no faster than straight ahead
  // Clears W and D so that the next reading comes from the stick alone. The stick's length is
  // about 0.67, below full deflection, and its values are expected through unscaled.
  v.ReleaseAll();
  v.SetLeftStick({-0.3f, 0.6f});         // the on-screen stick drives the pad's left stick
  Step();
  EXPECT_NEAR(c->GetAxis().x, -0.3f, 1e-5f);
  EXPECT_NEAR(c->GetAxis().y, 0.6f, 1e-5f);
}

TEST_F(InputControllerTest, HeldButtonIsPressedInItsFirstFrameOnly) {
  Make();
  struct Case {
    const char* name;
    std::function<void(bool)> hold;
    // A pointer to the query under test, so one loop can cover keyboard and pad bindings of
    // different actions.
    bool (InputController::*query)() const;
  };
  std::vector<Case> cases = {
      {"E", [&](bool on) { v.SetKey(Key::E, on); }, &InputController::Interact},
      {"south", [&](bool on) { v.SetButton(GamepadButton::South, on); }, &InputController::Interact},
      {"C", [&](bool on) { v.SetKey(Key::C, on); }, &InputController::DropItem},
      {"east", [&](bool on) { v.SetButton(GamepadButton::East, on); }, &InputController::DropItem},
      {"left ctrl", [&](bool on) { v.SetKey(Key::LeftCtrl, on); }, &InputController::GetCrouch},
      {"west", [&](bool on) { v.SetButton(GamepadButton::West, on); }, &InputController::GetCrouch},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.hold(true);
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i) {
      Step();
      seen.push_back((c->*k.query)());
    }
    // The control is held for all five frames, and only the first may report it.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false, false}));
    // The release needs its own sampled frame. E and south drive the same action, so without it
    // the second case would start with that action still held and see no new press.
    k.hold(false);
    Step();
  }
}

// Both queries must repeat the last sample, even when the devices have changed since. Callers at
// different points of a frame then agree on the input.
TEST_F(InputControllerTest, AnswersStayTheSameWithinOneFrame) {
  Make();
  Step();
  v.PressKey(Key::E);  // arrives between samples, as from an event handled mid-frame
  v.PressKey(Key::W);
  EXPECT_FALSE(c->Interact());
  EXPECT_EQ(c->GetAxis(), Vec2(0, 0));
  Step();
  EXPECT_TRUE(c->Interact());
  EXPECT_EQ(c->GetAxis(), Vec2(0, 1));
}

TEST_F(InputControllerTest, UseItemTakesSpaceWithoutTouchScreenAndInteractWithOne) {
  Make();
  Tap(Key::E);
  EXPECT_TRUE(c->Interact());
  EXPECT_FALSE(c->UseItem());
  v.ReleaseAll();
  // South triggers Interact, but without a touch screen UseItem listens to Space alone.
  v.PressButton(GamepadButton::South);
  Step();
  EXPECT_FALSE(c->UseItem());
  v.ReleaseAll();
  Tap(Key::Space);
  EXPECT_TRUE(c->UseItem());
  EXPECT_FALSE(c->Interact());
  Step();
  EXPECT_FALSE(c->UseItem());  // still held: one frame per press
  v.ReleaseAll();

  v.SetTouchscreenPresent(true);
  // Lets the controller sample the touch screen's presence before the next press arrives.
  Step();
  Tap(Key::Space);
  EXPECT_FALSE(c->UseItem());
  v.ReleaseAll();
  v.PressButton(GamepadButton::South);  // what the on-screen use button drives
  Step();
  EXPECT_TRUE(c->UseItem());
  EXPECT_TRUE(c->Interact());  // the same press
  Step();
  EXPECT_FALSE(c->UseItem());
}

// Disabling silences the answers that come from actions (GetAxis, Interact), while those read from
// the keyboard and mouse (Exit, GetRun, Space for UseItem, GetMouseAxis) carry on.
TEST_F(InputControllerTest, WhileDisabledOnlyTheDeviceQueriesAnswer) {
  Make();
  Step();
  c->SetEnabled(false);
  v.PressKey(Key::W);
  v.PressKey(Key::E);
  v.PressKey(Key::Escape);
  v.PressKey(Key::LeftShift);
  v.PressKey(Key::Space);
  v.MoveMouse({4, -6});
  Step();
  EXPECT_EQ(c->GetAxis(), Vec2(0, 0));
  EXPECT_FALSE(c->Interact());
  EXPECT_TRUE(c->Exit());
  EXPECT_TRUE(c->GetRun());
  EXPECT_TRUE(c->UseItem());  // no touch screen: Space, read from the keyboard
  ASSERT_TRUE(c->GetMouseAxis().has_value());
  EXPECT_EQ(*c->GetMouseAxis(), Vec2(4, 6));  // moving up turns the look up
  Step();
  // Escape is still down, so Exit also answers for one frame per press.
  EXPECT_FALSE(c->Exit());

  // On a touch device UseItem comes from the action, so it goes quiet with it.
  v.ReleaseAll();
  v.SetTouchscreenPresent(true);
  Step();
  v.PressButton(GamepadButton::South);
  Step();
  EXPECT_FALSE(c->UseItem());
}

TEST_F(InputControllerTest, NeverEnabledControllerAnswersNeutral) {
  // The keys go down before the controller exists, so any leak from a disabled action map would
  // show in the three frames that follow.
  v.PressKey(Key::W);
  v.PressKey(Key::E);
  Make(false);
  Step(3);
  ASSERT_NE(c->inputSytem, nullptr);  // built when the object was created
  EXPECT_FALSE(c->inputSytem->Player().enabled());
  EXPECT_EQ(c->GetAxis(), Vec2(0, 0));
  EXPECT_FALSE(c->Interact());
}

TEST_F(InputControllerTest, ReEnablingMovesAtOnceButWaitsForAFreshButtonPress) {
  Make();
  Step();
  c->SetEnabled(false);
  v.PressKey(Key::W);
  v.PressKey(Key::E);
  Step();
  // Kept only to compare addresses. Enabling replaces the set, so this pointer must not be
  // followed afterwards.
  InputSystem* before = c->inputSytem.get();
  c->SetEnabled(true);
  EXPECT_NE(c->inputSytem.get(), before);  // a fresh set on every enable
  EXPECT_EQ(c->GetAxis(), Vec2(0, 1));     // at once, in the same frame
  EXPECT_FALSE(c->Interact());
  // E has been down since before the enable. Movement follows the held W, but Interact stays false
  // until E is released and pressed again.
  for (int i = 0; i < 3; ++i) {
    Step();
    EXPECT_EQ(c->GetAxis(), Vec2(0, 1));
    EXPECT_FALSE(c->Interact());
  }
  v.ReleaseKey(Key::E);
  Step();
  EXPECT_FALSE(c->Interact());
  v.PressKey(Key::E);
  Step();
  EXPECT_TRUE(c->Interact());
}

TEST_F(InputControllerTest, MissingKeyboardAndMouseAnswerFalseAndNothing) {
  Make();
  v.PressKey(Key::LeftShift);
  v.PressKey(Key::Escape);
  v.PressKey(Key::Space);
  // The three keys are still held when the keyboard goes away, so the answers must come from its
  // absence and not from released keys.
  v.SetKeyboardPresent(false);
  Step();
  EXPECT_FALSE(c->GetRun());
  EXPECT_FALSE(c->Exit());
  EXPECT_FALSE(c->UseItem());
  EXPECT_FALSE(c->GetMouseAxis().has_value());
  v.MoveMouse({0, 0});  // a mouse shows up: motion is zero, but it has a value now
  Step();
  EXPECT_EQ(c->GetMouseAxis(), std::optional<Vec2>(Vec2(0, 0)));
}

namespace {

// Logs each callback as action and phase, for example "Interact.started", so a test can compare
// the exact order.
struct Receiver : InputSystem::IPlayerActions {
  std::vector<std::string> log;
  void Note(const char* what, const fd::ActionContext& ctx) {
    const char* phase = ctx.started() ? "started" : ctx.performed() ? "performed" : "canceled";
    log.push_back(std::string(what) + "." + phase);
  }
  void OnMove(const fd::ActionContext& ctx) override { Note("Move", ctx); }
  void OnMouseAxis(const fd::ActionContext& ctx) override { Note("MouseAxis", ctx); }
  void OnInteract(const fd::ActionContext& ctx) override { Note("Interact", ctx); }
  void OnCrouch(const fd::ActionContext& ctx) override { Note("Crouch", ctx); }
  void OnDropObject(const fd::ActionContext& ctx) override { Note("DropObject", ctx); }
};

// Sums the started, performed and canceled lists over the set's actions. One receiver on five
// actions gives 5 x 3 = 15.
std::size_t Subscriptions(InputSystem& s) {
  std::size_t n = 0;
  for (fd::InputAction* a : s) n += a->started.size() + a->performed.size() + a->canceled.size();
  return n;
}

}  // namespace

TEST_F(InputControllerTest, CallbackReceiversHoldFifteenSubscriptionsEach) {
  InputSystem input;
  InputSystem::PlayerActions player = input.Player();
  Receiver a, b;
  player.AddCallbacks(&a);
  EXPECT_EQ(Subscriptions(input), 15u);
  player.AddCallbacks(&a);  // already registered
  player.AddCallbacks(nullptr);
  EXPECT_EQ(Subscriptions(input), 15u);
  EXPECT_EQ(input.m_PlayerActionsCallbackInterfaces.size(), 1u);
  player.AddCallbacks(&b);
  EXPECT_EQ(Subscriptions(input), 30u);
  player.RemoveCallbacks(&a);
  EXPECT_EQ(Subscriptions(input), 15u);
  player.RemoveCallbacks(&a);  // not registered: nothing changes
  EXPECT_EQ(Subscriptions(input), 15u);
  // Replaces the whole list: b is dropped and a is the only receiver, so the total stays at 15 and
  // does not rise to 30.
  player.SetCallbacks(&a);
  EXPECT_EQ(input.m_PlayerActionsCallbackInterfaces, std::vector<InputSystem::IPlayerActions*>{&a});
  EXPECT_EQ(Subscriptions(input), 15u);

  // This set belongs to no controller, so the test enables it itself. The press then gives started
  // and performed, and the release gives canceled.
  player.Enable();
  v.PressKey(Key::E);
  Step();
  v.ReleaseKey(Key::E);
  Step();
  EXPECT_EQ(a.log, (std::vector<std::string>{"Interact.started", "Interact.performed", "Interact.canceled"}));
  EXPECT_TRUE(b.log.empty());
  // Null clears the receivers here, whereas AddCallbacks above ignores it.
  player.SetCallbacks(nullptr);
  EXPECT_EQ(Subscriptions(input), 0u);
  EXPECT_TRUE(input.m_PlayerActionsCallbackInterfaces.empty());
}

TEST_F(InputControllerTest, WrapperPassesLookupsStraightToTheSet) {
  InputSystem input;
  EXPECT_EQ(input.FindAction("Player/Crouch"), input.m_Player_Crouch);
  // The same lookup also accepts an action's id string in place of its map and name.
  EXPECT_EQ(input.FindAction("a6bf0cbb-ba71-4a83-adb9-956b7aba52b4"), input.m_Player_DropObject);
  EXPECT_THROW(input.FindAction("Jump", true), fd::ActionSetError);
  EXPECT_TRUE(input.Contains(input.m_Player_MouseAxis));
  EXPECT_EQ(input.bindings().size(), 13u);
  EXPECT_TRUE(input.controlSchemes().empty());
  EXPECT_FALSE(input.bindingMask().has_value());
  EXPECT_FALSE(input.devices().has_value());
  // Only the path is filled in, so the search matches on that alone and returns the owning action
  // through found.
  fd::ActionBinding mask;
  mask.path = "<Keyboard>/leftCtrl";
  fd::InputAction* found = nullptr;
  EXPECT_EQ(input.FindBinding(mask, found), 1);
  EXPECT_EQ(found, input.m_Player_Crouch);
  EXPECT_EQ(input.Player().Get(), input.m_Player);
  EXPECT_EQ(input.Player().Move(), input.m_Player_Move);
  // Comes last because it nulls the asset and the action pointers that the checks above rely on.
  input.Dispose();
  EXPECT_EQ(input.asset, nullptr);
  EXPECT_EQ(input.m_Player_Move, nullptr);
}

TEST(CursorController, ActivatedMeansVisibleAndFree) {
  // Pointer state is global, so both directions are set and checked without relying on what an
  // earlier test left.
  CursorController::SetCursor(false);
  EXPECT_FALSE(fd::PointerVisible());
  EXPECT_TRUE(fd::PointerLocked());
  CursorController::SetCursor(true);
  EXPECT_TRUE(fd::PointerVisible());
  EXPECT_FALSE(fd::PointerLocked());
}

TEST(RegisterPlayerInput, InputControllerIsMadeByName) {
  fd::TypeRegistry registry;
  RegisterPlayerInputComponents(registry);
  const fd::TypeInfo* info = registry.Find("InputController");
  ASSERT_NE(info, nullptr);
  auto made = info->create();
  // The cast proves that the registered factory builds the real type, not just that the name is
  // known.
  EXPECT_NE(dynamic_cast<InputController*>(made.get()), nullptr);
}
