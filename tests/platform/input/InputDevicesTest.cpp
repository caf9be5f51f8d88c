/*
 * Checks how raw input becomes per-frame device state: presses, motion deltas, stick values and
 * touch phases. Most tests construct InputDevices with false and drive it through its virtual
 * devices; one passes true and hands it SDL events. In both cases changes gather until BeginFrame,
 * which publishes them as the new frame, so expectations always follow that call. Separate tests
 * cover the dead zone function and the pointer state, which need no device object.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"

using namespace fd;

namespace {

void ExpectVec(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

}  // namespace

TEST(InputDevices, LiveInstanceIsTheLastOneMadeAndClearsWhenDestroyed) {
  // Holds only if no InputDevices from an earlier test is still alive, so tests keep theirs in
  // local scope.
  EXPECT_EQ(InputDevices::Get(), nullptr);
  {
    InputDevices devices(false);
    EXPECT_EQ(InputDevices::Get(), &devices);
  }
  EXPECT_EQ(InputDevices::Get(), nullptr);
}

TEST(InputDevices, VirtualDevicesAreAbsentUntilUsed) {
  InputDevices devices(false);
  devices.BeginFrame();
  EXPECT_FALSE(devices.keyboard().present);
  EXPECT_FALSE(devices.mouse().present);
  EXPECT_FALSE(devices.gamepad().present);
  EXPECT_FALSE(devices.touch().present);
  VirtualDevices& v = devices.virtualDevices();
  v.PressKey(Key::Space);
  v.MoveMouse({1, 1});
  v.PressButton(GamepadButton::North);
  // The other three devices appear through their first input; the touchscreen is switched on here
  // without any touch.
  v.SetTouchscreenPresent(true);
  devices.BeginFrame();
  EXPECT_TRUE(devices.keyboard().present);
  EXPECT_TRUE(devices.mouse().present);
  EXPECT_TRUE(devices.gamepad().present);
  EXPECT_TRUE(devices.touch().present);
  // Space is never released, so the false reading below comes from the keyboard's absence alone.
  v.SetKeyboardPresent(false);
  devices.BeginFrame();
  EXPECT_FALSE(devices.keyboard().IsDown(Key::Space));  // an absent keyboard reads nothing
}

TEST(InputDevices, KeyIsPressedInTheFrameItGoesDownAndATapStillCountsOnce) {
  InputDevices devices(false);
  VirtualDevices& v = devices.virtualDevices();
  v.PressKey(Key::Escape);
  devices.BeginFrame();
  EXPECT_TRUE(devices.keyboard().WasPressedThisFrame(Key::Escape));
  devices.BeginFrame();
  EXPECT_TRUE(devices.keyboard().IsDown(Key::Escape));
  EXPECT_FALSE(devices.keyboard().WasPressedThisFrame(Key::Escape));
  v.ReleaseKey(Key::Escape);
  // Press and release both happen before the next BeginFrame, so the key is already up when
  // sampled, yet the press has to survive for that one frame.
  v.PressKey(Key::Space);
  v.ReleaseKey(Key::Space);
  devices.BeginFrame();
  EXPECT_FALSE(devices.keyboard().IsDown(Key::Escape));
  EXPECT_TRUE(devices.keyboard().WasPressedThisFrame(Key::Space));
  devices.BeginFrame();
  EXPECT_FALSE(devices.keyboard().IsDown(Key::Space));
  EXPECT_FALSE(devices.keyboard().WasPressedThisFrame(Key::Space));
}

TEST(InputDevices, MouseDeltaIsTheMotionSinceThePreviousFrame) {
  InputDevices devices(false);
  VirtualDevices& v = devices.virtualDevices();
  v.SetMousePosition({100, 50});
  devices.BeginFrame();
  // Moves within a frame add up: (3,-2) and (4,1) give (7,-1), which takes the position from
  // (100,50) to (107,49).
  v.MoveMouse({3, -2});
  v.MoveMouse({4, 1});
  devices.BeginFrame();
  ExpectVec(devices.mouse().delta, {7, -1});
  ExpectVec(devices.mouse().position, {107, 49});
  devices.BeginFrame();
  ExpectVec(devices.mouse().delta, {0, 0});
  ExpectVec(devices.mouse().position, {107, 49});
}

TEST(InputDevices, StrongerStickWinsAndButtonsOfEverySourceCount) {
  InputDevices devices(false);
  VirtualDevices& v = devices.virtualDevices();
  // Clamping by length instead would also shrink y; here x drops from 2 to 1 and y keeps -0.5.
  v.SetLeftStick({2, -0.5f});  // clamped per axis
  v.PressButton(GamepadButton::West);
  devices.BeginFrame();
  ExpectVec(devices.gamepad().leftStick, {1, -0.5f});
  EXPECT_TRUE(devices.gamepad().WasPressedThisFrame(GamepadButton::West));
  devices.BeginFrame();
  EXPECT_TRUE(devices.gamepad().IsDown(GamepadButton::West));
  EXPECT_FALSE(devices.gamepad().WasPressedThisFrame(GamepadButton::West));
}

// Length is rescaled from the range 0.2 to 0.95 onto 0 to 1 with the direction kept. For 0.5 that
// is (0.5 - 0.2) / 0.75 = 0.4. Anything longer than 0.95 is capped at 1, so (1,1) with length
// 1.414 becomes (0.7071,0.7071).
TEST(InputDevices, RadialDeadZoneKeepsDirectionAndReachesFullLength) {
  struct Case {
    Vec2 in, out;
  };
  const float d = 0.70710678f;
  for (const Case& c : {Case{{0.1f, 0.1f}, {0, 0}},       // length 0.14 is inside
                        Case{{0.2f, 0}, {0, 0}},
                        Case{{0, -0.575f}, {0, -0.5f}},   // halfway between 0.2 and 0.95
                        Case{{0.95f, 0}, {1, 0}},
                        Case{{0.5f, 0}, {0.4f, 0}},
                        Case{{1, 1}, {d, d}}}) {
    ExpectVec(ApplyRadialDeadZone(c.in), c.out);
  }
}

TEST(InputDevices, TouchSlotsTrackFingersByIdAndKeepTheirLastPosition) {
  InputDevices devices(false);
  VirtualDevices& v = devices.virtualDevices();
  auto slot = [&](int i) -> const TouchSlot& { return devices.touch().slots[static_cast<std::size_t>(i)]; };

  v.TouchDown(7, {900, 300});
  devices.BeginFrame();
  EXPECT_TRUE(devices.touch().present);
  EXPECT_EQ(slot(0).fingerId, 7);
  EXPECT_EQ(slot(0).phase, TouchPhase::Began);
  ExpectVec(slot(0).delta, {0, 0});

  v.TouchDown(9, {100, 600});
  // Two moves in one frame give a single delta, measured from the last frame's position: (920,295)
  // less (900,300) is (20,-5).
  v.TouchMove(7, {910, 290});
  v.TouchMove(7, {920, 295});
  devices.BeginFrame();
  EXPECT_EQ(slot(0).phase, TouchPhase::Moved);
  ExpectVec(slot(0).delta, {20, -5});
  ExpectVec(slot(0).position, {920, 295});
  EXPECT_EQ(slot(1).fingerId, 9);
  EXPECT_EQ(slot(1).phase, TouchPhase::Began);
  EXPECT_EQ(devices.touch().activeCount(), 2);

  // Ended lasts exactly one frame. Finger 9 keeps slot 1 when finger 7 leaves, so slots do not
  // shift down.
  v.TouchUp(7);
  devices.BeginFrame();
  EXPECT_EQ(slot(0).phase, TouchPhase::Ended);
  EXPECT_EQ(slot(1).phase, TouchPhase::Stationary);
  devices.BeginFrame();
  EXPECT_EQ(slot(0).phase, TouchPhase::None);
  EXPECT_FALSE(slot(0).active);
  ExpectVec(slot(0).position, {920, 295});  // a lifted slot keeps its last position
  ExpectVec(slot(0).delta, {0, 0});

  // A new finger takes the first free slot; a tap inside one frame shows Began, then Ended.
  v.TouchDown(11, {640, 10});
  // The finger is already up at the next BeginFrame, so its end is held back one frame to let
  // Began be seen first.
  v.TouchUp(11);
  devices.BeginFrame();
  EXPECT_EQ(slot(0).fingerId, 11);
  EXPECT_EQ(slot(0).phase, TouchPhase::Began);
  devices.BeginFrame();
  EXPECT_EQ(slot(0).phase, TouchPhase::Ended);
  devices.BeginFrame();
  EXPECT_EQ(slot(0).phase, TouchPhase::None);
}

TEST(InputDevices, SdlEventsFeedKeysMouseAndTouchWithoutCountingTouchesTwice) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    // The inner block destroys the devices before SDL's video subsystem is shut down.
    InputDevices devices(true);
    // SDL reports touches as fractions of the window, so this size sets the expected pixels: 0.75
    // of 1000 is 750 and 0.5 of 500 is 250.
    Screen::Set(1000, 500);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    devices.HandleEvent(e);
    // Only the scancode changes; the type is still SDL_KEYDOWN, so this is a second key going down
    // beside the shift.
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    devices.HandleEvent(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = 50;
    e.motion.y = 60;
    e.motion.xrel = 5;
    e.motion.yrel = -4;
    devices.HandleEvent(e);
    e.motion.which = SDL_TOUCH_MOUSEID;  // a touch copied as a mouse move
    // If the copied move were counted, the delta below would read 105 instead of 5.
    e.motion.xrel = 100;
    devices.HandleEvent(e);
    // SDL_Event is a union, so it is cleared before another member is filled; leftover motion data
    // would otherwise show up in the touch fields.
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 42;
    e.tfinger.x = 0.75f;
    e.tfinger.y = 0.5f;
    devices.HandleEvent(e);
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;  // a mouse click copied as a touch
    e.tfinger.fingerId = 43;
    devices.HandleEvent(e);
    devices.BeginFrame();

    EXPECT_TRUE(devices.keyboard().IsDown(Key::LeftShift));
    EXPECT_TRUE(devices.keyboard().WasPressedThisFrame(Key::Escape));
    EXPECT_TRUE(devices.mouse().present);
    ExpectVec(devices.mouse().delta, {5, -4});
    ExpectVec(devices.mouse().position, {50, 60});
    EXPECT_EQ(devices.touch().activeCount(), 1);
    EXPECT_EQ(devices.touch().slots[0].fingerId, 42);
    ExpectVec(devices.touch().slots[0].position, {750, 250});

    // A key repeat is not a press; focus loss lets go of held keys.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.repeat = 1;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    devices.HandleEvent(e);
    devices.BeginFrame();
    EXPECT_FALSE(devices.keyboard().WasPressedThisFrame(Key::Escape));
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    // No key-up or finger-up event has been sent, so the shift and the touch end through the focus
    // loss alone. The touch reports Canceled, not Ended.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    devices.HandleEvent(e);
    devices.BeginFrame();
    EXPECT_FALSE(devices.keyboard().IsDown(Key::LeftShift));
    EXPECT_EQ(devices.touch().slots[0].phase, TouchPhase::Canceled);
    // The screen size is not tied to this block, so 1000 by 500 is replaced before later tests
    // run.
    Screen::Set(1280, 720);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Pointer, RemembersVisibilityAndLockWithoutAWindow) {
  SetPointer(false, true);
  EXPECT_FALSE(PointerVisible());
  EXPECT_TRUE(PointerLocked());
  // Also leaves the pointer visible and unlocked for whatever test runs next.
  SetPointer(true, false);
  EXPECT_TRUE(PointerVisible());
  EXPECT_FALSE(PointerLocked());
}
