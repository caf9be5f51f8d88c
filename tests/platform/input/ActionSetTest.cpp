/*
 * Feeds virtual keys, sticks, buttons and mouse motion into an ActionSet parsed from JSON and
 * checks the values, phases and callbacks that come out. Input set on the virtual devices reaches
 * the actions when Frame samples it, so a test changes devices, calls Frame, then reads. Enabling
 * and disabling act at once, without a frame. The last test needs no devices: it feeds malformed
 * documents to the parser and checks the error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/ActionSet.h"
#include "platform/input/InputDevices.h"

using namespace fd;

namespace {

// A map shaped like the player's, plus a pass-through action and a dpad composite.
constexpr const char* kDoc = R"({
  "version": 1, "name": "Test",
  "maps": [{
    "name": "Main", "id": "11111111-0000-0000-0000-000000000001",
    "actions": [
      {"name": "Move", "type": "Value", "id": "a0", "expectedControlType": "Vector2", "initialStateCheck": true},
      {"name": "Use", "type": "Button", "id": "a1", "expectedControlType": "Button"},
      {"name": "Look", "type": "PassThrough", "id": "a2", "expectedControlType": "Vector2"}
    ],
    "bindings": [
      {"name": "WASD", "id": "b0", "path": "2DVector", "action": "Move", "isComposite": true},
      {"name": "up", "id": "b1", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true},
      {"name": "down", "id": "b2", "path": "<Keyboard>/s", "action": "Move", "isPartOfComposite": true},
      {"name": "left", "id": "b3", "path": "<Keyboard>/a", "action": "Move", "isPartOfComposite": true},
      {"name": "right", "id": "b4", "path": "<Keyboard>/d", "action": "Move", "isPartOfComposite": true},
      {"name": "", "id": "b5", "path": "<Gamepad>/leftStick", "action": "Move", "groups": "Pad"},
      {"name": "", "id": "b6", "path": "<Keyboard>/e", "action": "Use", "groups": "Keys"},
      {"name": "", "id": "b7", "path": "<Gamepad>/buttonSouth", "action": "Use", "groups": "Pad;Touch"},
      {"name": "", "id": "b8", "path": "<Mouse>/delta", "action": "Look"}
    ]
  }],
  "controlSchemes": [{"name": "Pad", "bindingGroup": "Pad"}]
})";

// Member order matters: v refers into devices, and the three action references point into set, so
// they are initialised after their owners. Destruction runs in reverse, so set goes before
// devices. The references dangle once a test resets set.
class ActionSetTest : public testing::Test {
 protected:
  InputDevices devices{false};
  VirtualDevices& v = devices.virtualDevices();
  std::unique_ptr<ActionSet> set = ActionSet::FromJson(kDoc);
  InputAction& move = *set->FindAction("Move");
  InputAction& use = *set->FindAction("Use");
  InputAction& look = *set->FindAction("Look");

  void Frame() { devices.BeginFrame(); }
  Vec2 Move() const { return move.ReadValue<Vec2>(); }
};

void ExpectVec(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

}  // namespace

// Opposite keys cancel before the length is limited: W+S+D sums to (1,0) and stays there, while
// W+D sums to (1,1), whose length 1.414 is scaled back to 1, giving 0.7071 per axis.
TEST_F(ActionSetTest, CompositeCancelsOppositeKeysAndKeepsDiagonalsAtLengthOne) {
  set->Enable();
  struct Case {
    std::vector<Key> keys;
    Vec2 want;
  };
  const float d = 0.70710678f;
  for (const Case& c : std::vector<Case>{{{Key::W}, {0, 1}},
                                         {{Key::S}, {0, -1}},
                                         {{Key::A}, {-1, 0}},
                                         {{Key::D}, {1, 0}},
                                         {{Key::W, Key::S}, {0, 0}},
                                         {{Key::W, Key::D}, {d, d}},
                                         {{Key::S, Key::A}, {-d, -d}},
                                         {{Key::W, Key::S, Key::D}, {1, 0}},
                                         {{Key::W, Key::S, Key::A, Key::D}, {0, 0}}}) {
    // Without this the keys of the previous case would stay down; W left over from the first case
    // would cancel S in the second.
    v.ReleaseAll();
    for (Key k : c.keys) v.PressKey(k);
    Frame();
    ExpectVec(Move(), c.want);
  }
}

TEST_F(ActionSetTest, StrongestControlDrivesTheActionOverKeysAndStick) {
  set->Enable();
  v.PressKey(Key::W);
  // The values are not added up: the stick's length 0.5 loses to the key's 1, so the result is
  // (0,1) and not (0.5,1). The virtual stick also arrives as 0.5, without the dead zone rescaling
  // that would make it 0.4.
  v.SetLeftStick({0.5f, 0});
  Frame();
  ExpectVec(Move(), {0, 1});  // the key is the stronger one
  v.ReleaseKey(Key::W);
  Frame();
  ExpectVec(Move(), {0.5f, 0});
  v.SetLeftStick({0, 0});
  Frame();
  ExpectVec(Move(), {0, 0});
  EXPECT_EQ(move.phase(), ActionPhase::Waiting);
}

TEST_F(ActionSetTest, ButtonIsPressedInTheFirstFrameOfEachPressOnly) {
  set->Enable();
  v.PressKey(Key::E);
  // Collecting all four frames shows the press in the first one and its absence in the three after
  // it, while the key stays down throughout.
  std::vector<bool> seen;
  for (int i = 0; i < 4; ++i) {
    Frame();
    seen.push_back(use.WasPressedThisFrame());
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(use.IsPressed());

  // A second control joining an ongoing press is not a new press.
  v.PressButton(GamepadButton::South);
  Frame();
  EXPECT_FALSE(use.WasPressedThisFrame());
  // Both controls go up before the frame, so nothing keeps the action pressed and the release is
  // reported.
  v.ReleaseKey(Key::E);
  v.ReleaseButton(GamepadButton::South);
  Frame();
  EXPECT_TRUE(use.WasReleasedThisFrame());

  // A tap shorter than a frame still counts, once.
  v.PressKey(Key::E);
  v.ReleaseKey(Key::E);
  Frame();
  EXPECT_TRUE(use.WasPressedThisFrame());
  Frame();
  EXPECT_FALSE(use.WasPressedThisFrame());
  EXPECT_FALSE(use.IsPressed());
}

TEST_F(ActionSetTest, InitialStateCheckDecidesWhetherAHeldControlCountsOnEnable) {
  v.PressKey(Key::W);
  v.PressKey(Key::E);
  // This frame makes W and E already held by the time the set is enabled; the rest of the test
  // depends on it.
  Frame();
  set->Enable();
  // "Move" has the check: it reads the held key at once, inside Enable.
  ExpectVec(Move(), {0, 1});
  EXPECT_EQ(move.phase(), ActionPhase::Performed);
  // "Use" has not: E held since before is ignored until released and pressed again.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_FALSE(use.WasPressedThisFrame());
    EXPECT_FALSE(use.IsPressed());
  }
  // Another control of the same action pressed meanwhile does count.
  v.PressButton(GamepadButton::South);
  Frame();
  EXPECT_TRUE(use.WasPressedThisFrame());
  v.ReleaseButton(GamepadButton::South);
  v.ReleaseKey(Key::E);
  // Gives the action a frame with E up, so that the next press is a fresh one.
  Frame();
  v.PressKey(Key::E);
  Frame();
  EXPECT_TRUE(use.WasPressedThisFrame());
}

TEST_F(ActionSetTest, DisabledActionReadsNeutralAndReportsNoPress) {
  set->Enable();
  v.PressKey(Key::D);
  v.PressKey(Key::E);
  Frame();
  ASSERT_TRUE(use.WasPressedThisFrame());
  set->Disable();
  // No frame has run since Disable, so the neutral value and the cleared press come from the call
  // itself.
  ExpectVec(Move(), {0, 0});
  EXPECT_FALSE(use.WasPressedThisFrame());
  EXPECT_FALSE(use.IsPressed());
  // A full release and press, each with its own frame, would count as a new press on an enabled
  // action.
  v.ReleaseKey(Key::E);
  Frame();
  v.PressKey(Key::E);
  Frame();
  EXPECT_FALSE(use.WasPressedThisFrame());
  EXPECT_EQ(use.phase(), ActionPhase::Disabled);
  EXPECT_FALSE(set->maps()[0]->enabled());
}

TEST_F(ActionSetTest, CallbacksFollowThePhasesOfValueAndButtonActions) {
  std::vector<std::string> log;
  // Logs values times ten, cut to whole numbers, so 0.5 becomes 5. A button read as Vec2 carries
  // its value in x, hence (10,0) for Use. The lambdas refer to log, but the subscriptions live in
  // the fixture's set and outlast it, so no action may fire after the test body ends.
  auto record = [&log](const char* what) {
    return [&log, what](const ActionContext& c) {
      Vec2 val = c.ReadValue<Vec2>();
      log.push_back(c.action().name() + "." + what + "(" + std::to_string(int(val.x * 10)) + "," +
                    std::to_string(int(val.y * 10)) + ")");
    };
  };
  // Only the address serves, as the identity under which Remove later finds the subscription; the
  // value is not used.
  int key = 0;
  for (InputAction* a : *set) {
    a->started.Add(&key, record("started"));
    a->performed.Add(&key, record("performed"));
    a->canceled.Add(&key, record("canceled"));
  }
  set->Enable();
  v.SetLeftStick({0.5f, 0});
  Frame();
  v.SetLeftStick({1, 0});
  Frame();
  Frame();  // unchanged: no new callback
  v.SetLeftStick({0, 0});
  v.PressKey(Key::E);
  Frame();
  v.ReleaseKey(Key::E);
  // Mouse motion lasts one frame, so Look goes to 3 and then back to 0 in the following frame. As
  // a pass-through action it reports both changes as performed, with no started or canceled.
  v.MoveMouse({3, 0});
  Frame();
  Frame();
  // Within a frame the entries follow the order of the actions in the document: Move is canceled
  // before Use starts, and Use is canceled before Look performs.
  EXPECT_EQ(log, (std::vector<std::string>{"Move.started(5,0)", "Move.performed(5,0)", "Move.performed(10,0)",
                                           "Move.canceled(0,0)", "Use.started(10,0)", "Use.performed(10,0)",
                                           "Use.canceled(0,0)", "Look.performed(30,0)", "Look.performed(0,0)"}));

  // Disabling an action in progress cancels it; removing a key drops its subscriptions.
  log.clear();
  v.PressKey(Key::A);
  Frame();
  // Canceling through Disable still hands the callback the last value, (-10,0), whereas letting
  // the stick return to centre above reported (0,0).
  set->Disable();
  EXPECT_EQ(log, (std::vector<std::string>{"Move.started(-10,0)", "Move.performed(-10,0)", "Move.canceled(-10,0)"}));
  EXPECT_TRUE(move.started.Remove(&key));
  EXPECT_FALSE(move.started.Remove(&key));
  EXPECT_EQ(move.started.size(), 0u);
}

TEST_F(ActionSetTest, CallbackMayDisableOrDestroyTheSetWhileActionsUpdate) {
  set->Enable();
  int calls = 0;
  use.performed.Add(this, [&](const ActionContext&) {
    ++calls;
    set.reset();  // destroys every action, the running one included
  });
  // Both keys go down in the same frame, so more than one action has work to do when the callback
  // destroys the set. From then on the test may not touch use, move or look.
  v.PressKey(Key::E);
  v.PressKey(Key::W);
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(InputAction::EnabledCount(), 0u);
  Frame();  // no dangling action is updated
}

// Lookup ignores case and accepts a name, a map/name path, or an id with or without braces. A miss
// gives null unless the second argument asks for an exception.
TEST_F(ActionSetTest, FindsActionsByNameIdAndMapPath) {
  EXPECT_EQ(set->FindAction("move"), &move);
  EXPECT_EQ(set->FindAction("Main/Use"), &use);
  EXPECT_EQ(set->FindAction("a2"), &look);
  EXPECT_EQ(set->FindAction("{a1}"), &use);
  EXPECT_EQ(set->FindAction("Other/Use"), nullptr);
  EXPECT_EQ(set->FindAction(""), nullptr);
  EXPECT_EQ(set->FindAction("Jump"), nullptr);
  EXPECT_THROW(set->FindAction("Jump", true), ActionSetError);
  EXPECT_EQ(set->FindActionMap("{11111111-0000-0000-0000-000000000001}"), set->maps()[0].get());
  EXPECT_TRUE(set->Contains(&use));
  auto other = ActionSet::FromJson(kDoc);
  // The other set comes from the same document, so its action has the same name and id; membership
  // goes by the object itself.
  EXPECT_FALSE(set->Contains(other->FindAction("Use")));
  EXPECT_EQ(set->actions().size(), 3u);
  EXPECT_EQ(set->bindings().size(), 9u);
  ASSERT_EQ(set->controlSchemes().size(), 1u);
  EXPECT_EQ(set->controlSchemes()[0].bindingGroup, "Pad");
  // The composite's own entry counts too: one header, four parts and the stick make six.
  EXPECT_EQ(move.bindings().size(), 6u);

  InputAction* found = nullptr;
  ActionBinding mask;
  mask.path = "<gamepad>/buttonsouth";
  // The index counts within the bindings of the found action, not the whole map: buttonSouth is
  // the second binding of Use, hence 1, and D comes after the header, up, down and left of Move,
  // hence 4.
  EXPECT_EQ(set->FindBinding(mask, found), 1);
  EXPECT_EQ(found, &use);
  mask.path = "<Keyboard>/d";
  EXPECT_EQ(set->FindBinding(mask, found), 4);
  EXPECT_EQ(found, &move);
  mask.path = "<Keyboard>/q";
  EXPECT_EQ(set->FindBinding(mask, found), -1);
  // The earlier search left &move in here, so a failed search has to overwrite it with null.
  EXPECT_EQ(found, nullptr);
}

TEST_F(ActionSetTest, BindingMaskAndDeviceListNarrowTheLiveBindings) {
  set->Enable();
  v.PressKey(Key::E);
  v.PressKey(Key::W);
  v.SetLeftStick({0.5f, 0});
  ActionBinding pad;
  pad.groups = "Pad";
  set->SetBindingMask(pad);
  Frame();
  EXPECT_FALSE(use.IsPressed());       // E is in group "Keys"
  ExpectVec(Move(), {0.5f, 0});        // only the stick is in "Pad"
  set->SetBindingMask(std::nullopt);
  set->SetDevices(std::vector<DeviceKind>{DeviceKind::Keyboard});
  Frame();
  // E has been held since before the first frame, but its binding was masked out until now, so it
  // counts as a press in the frame the binding becomes live.
  EXPECT_TRUE(use.WasPressedThisFrame());
  ExpectVec(Move(), {0, 1});
  ActionBinding onlyW;
  onlyW.path = "<Keyboard>/w";
  set->SetDevices(std::nullopt);
  set->SetBindingMask(onlyW);
  // With D unmasked the composite would read (0.7071,0.7071). The mask therefore works on single
  // parts, not on the composite as a whole.
  v.PressKey(Key::D);
  v.SetLeftStick({});
  Frame();
  ExpectVec(Move(), {0, 1});  // D is masked out of the composite
}

TEST(ActionSetDocument, RejectsBrokenDocumentsWithWhereAndWhat) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message starts with the path to the faulty element, with list positions counted from
  // zero. The duplicate case pairs "A" with "a" because action names are compared without case.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"maps": 3})", "/maps: expected a list"},
      {R"({"maps": [{"actions": [], "bindings": []}]})", "/maps/0: missing \"name\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Hold"}], "bindings": []}]})",
       "/maps/0/actions/0/type: expected \"Value\", \"Button\" or \"PassThrough\", found \"Hold\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Button"}, {"name": "a", "type": "Button"}], "bindings": []}]})",
       "/maps/0/actions/1/name: a second action named \"a\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Button"}],
           "bindings": [{"path": "<Keyboard>/e", "action": "B"}]}]})",
       "/maps/0/bindings/0/action: no action named \"B\" in map \"M\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Button"}],
           "bindings": [{"path": "<Keyboard>/hyper", "action": "A"}]}]})",
       "/maps/0/bindings/0/path: unknown control \"<Keyboard>/hyper\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Value"}],
           "bindings": [{"name": "up", "path": "<Keyboard>/w", "action": "A", "isPartOfComposite": true}]}]})",
       "/maps/0/bindings/0: a composite part with no composite before it"},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Value"}],
           "bindings": [{"path": "2DVector", "action": "A", "isComposite": true},
                        {"name": "forward", "path": "<Keyboard>/w", "action": "A", "isPartOfComposite": true}]}]})",
       "/maps/0/bindings/1/name: expected up, down, left or right, found \"forward\""},
      {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Value", "initialStateCheck": 1}], "bindings": []}]})",
       "/maps/0/actions/0/initialStateCheck: expected true or false"},
  };
  for (const Case& c : cases) {
    try {
      ActionSet::FromJson(c.json);
      // Does not end the loop, so one accepted document does not hide the results of the cases
      // after it.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const ActionSetError& e) {
      // A substring match, so the full message may say more than the expected text.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
