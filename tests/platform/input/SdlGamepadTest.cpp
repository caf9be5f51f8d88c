// Drives a game controller through SDL's own virtual joystick, so the real game-controller
// path (hot-plug events, mappings, axis and button reads, the dead zone) is what runs.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Paths.h"
#include "platform/input/ActionSet.h"
#include "platform/input/InputDevices.h"

using namespace fd;

namespace {

constexpr const char* kDoc = R"({"maps": [{"name": "Player",
  "actions": [{"name": "Move", "type": "Value", "expectedControlType": "Vector2", "initialStateCheck": true},
              {"name": "Interact", "type": "Button", "expectedControlType": "Button"}],
  "bindings": [{"path": "<Gamepad>/leftStick", "action": "Move"},
               {"path": "<Gamepad>/buttonSouth", "action": "Interact"}]}]})";

// What the app's event pump does each frame, then the frame's sample.
void PumpAndSample(InputDevices& devices) {
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e)) devices.HandleEvent(e);
  devices.BeginFrame();
}

class SdlGamepad : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("fd-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_ / "config");
    paths::SetHome(home_.string());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    paths::SetHome("");
    std::filesystem::remove_all(home_);
  }
  int Attach() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  std::filesystem::path home_;
};

}  // namespace

TEST_F(SdlGamepad, HotPluggedControllerDrivesStickAndButtonThroughTheActions) {
  InputDevices devices(true);
  auto set = ActionSet::FromJson(kDoc);
  set->Enable();
  InputAction& move = *set->FindAction("Move");
  InputAction& interact = *set->FindAction("Interact");
  PumpAndSample(devices);
  EXPECT_EQ(devices.physicalGamepadCount(), 0);
  EXPECT_FALSE(devices.gamepad().present);

  // Plugged in while running: the device-added event opens it.
  int index = Attach();
  PumpAndSample(devices);
  ASSERT_EQ(devices.physicalGamepadCount(), 1);
  EXPECT_TRUE(devices.gamepad().present);
  SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joy, nullptr);

  // Resting noise stays inside the dead zone.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 5000);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -3000);
  PumpAndSample(devices);
  EXPECT_EQ(move.ReadValue<Vec2>(), Vec2(0, 0));

  // Full right and half up (SDL's y grows downwards, ours upwards).
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
  PumpAndSample(devices);
  EXPECT_NEAR(move.ReadValue<Vec2>().x, 1.0f, 1e-4f);
  EXPECT_NEAR(move.ReadValue<Vec2>().y, 0.0f, 1e-4f);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -static_cast<Sint16>(0.575f * 32767));
  PumpAndSample(devices);
  EXPECT_NEAR(move.ReadValue<Vec2>().y, 0.5f, 1e-3f);

  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  PumpAndSample(devices);
  EXPECT_TRUE(devices.gamepad().IsDown(GamepadButton::South));
  EXPECT_TRUE(interact.WasPressedThisFrame());
  PumpAndSample(devices);
  EXPECT_FALSE(interact.WasPressedThisFrame());

  // A press and release between two frames still counts, from the button events.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  PumpAndSample(devices);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_PumpEvents();
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  PumpAndSample(devices);
  EXPECT_TRUE(interact.WasPressedThisFrame());

  // Unplugged: the device-removed event closes it and the stick reads nothing.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  PumpAndSample(devices);
  EXPECT_EQ(devices.physicalGamepadCount(), 0);
  EXPECT_FALSE(devices.gamepad().present);
  EXPECT_EQ(move.ReadValue<Vec2>(), Vec2(0, 0));
}

TEST_F(SdlGamepad, UserControllerDatabaseInTheConfigFolderIsLoaded) {
  // A pad SDL has no mapping for, present at start; the user's file maps it with its first
  // two buttons swapped, so joystick button 0 is the east face button.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 2;
  desc.nbuttons = 8;
  desc.vendor_id = 0x1234;
  desc.product_id = 0x5678;
  desc.name = "Odd Pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  {
    InputDevices unmapped(true);
    PumpAndSample(unmapped);
    EXPECT_EQ(unmapped.physicalGamepadCount(), 0);
  }
  {
    std::ofstream db(home_ / "config" / "gamecontrollerdb.txt");
    db << "# user mappings\n" << guid
       << ",Odd Pad,a:b1,b:b0,x:b2,y:b3,back:b4,start:b6,leftx:a0,lefty:a1,platform:Linux,\n";
  }
  InputDevices devices(true);
  PumpAndSample(devices);
  ASSERT_EQ(devices.physicalGamepadCount(), 1);
  SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  SDL_JoystickSetVirtualButton(joy, 0, 1);
  PumpAndSample(devices);
  EXPECT_TRUE(devices.gamepad().IsDown(GamepadButton::East));
  EXPECT_FALSE(devices.gamepad().IsDown(GamepadButton::South));
  SDL_JoystickDetachVirtual(index);
}
