/*
 * Collects input events between frames and turns them, once per frame, into one merged state each
 * for keyboard, mouse, gamepad and touch. HandleEvent mostly just records into Physical;
 * BeginFrame drains those records and the virtual devices, and works out new presses against the
 * previous frame's state. Controllers are opened and closed as their events arrive, while sticks
 * and triggers are read from SDL during the sample. Events must therefore be handed over before
 * BeginFrame to count in that frame. Replay and recording hooks run on the merged result, and the
 * enabled actions update last.
 */
#include "platform/input/InputDevices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Screen.h"
#include "platform/input/InputAction.h"
#include "platform/input/Pointer.h"

namespace fd {

namespace {

InputDevices* gLive = nullptr;

// Ranges are mapped by offset, so Key must keep A to Z, Digit1 to Digit9 and F1 to F12 consecutive
// and in SDL's order: scancode C is A + 2 and becomes Key::A + 2. Keys without a counterpart give
// nullopt and are dropped by HandleEvent.
std::optional<Key> KeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9, 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    // Android's back button arrives as AC Back; it means what Escape means on a desktop.
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    default: return std::nullopt;
  }
}

// Takes a plain int because both the event's button number and the polling loop in BeginFrame go
// through it. Buttons not listed, such as the guide button, give nullopt.
std::optional<GamepadButton> ButtonFromSdl(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStickPress;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return std::nullopt;
  }
}

float AxisValue(SDL_GameController* gc, SDL_GameControllerAxis axis) {
  // SDL axes run from -32768 to 32767, so full negative divides to slightly below -1 and needs the
  // clamp.
  return Clamp(static_cast<float>(SDL_GameControllerGetAxis(gc, axis)) / 32767.0f, -1.0f, 1.0f);
}

// SDL's stick y grows downwards; ours grows upwards.
Vec2 Stick(SDL_GameController* gc, SDL_GameControllerAxis x, SDL_GameControllerAxis y, float deadZone) {
  return ApplyRadialDeadZone({AxisValue(gc, x), -AxisValue(gc, y)}, deadZone);
}

// Compares squared lengths, which order the same as lengths: (0.5, 0.5) with 0.5 beats (0.6, 0)
// with 0.36. A tie keeps a, the source merged earlier.
Vec2 Stronger(Vec2 a, Vec2 b) { return b.SqrLength() > a.SqrLength() ? b : a; }

bool IsDesktop() {
#if defined(__ANDROID__)
  return false;
#else
  return true;
#endif
}

}  // namespace

// What SDL reported since the last sample, plus the open controllers. It exists only when physical
// devices were asked for, so a null physical_ means virtual input alone.
struct InputDevices::Physical {
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    LatchedButtons<kGamepadButtonCount> buttonEvents;
  };

  // Set once SDL's subsystems have started; the destructor shuts them down only then.
  bool subsystems = false;
  // Once set, these stay set: a keyboard or mouse that has sent an event counts as present from
  // then on.
  bool keyboardSeen = false, mouseSeen = false;
  LatchedButtons<kKeyCount> keys;
  Vec2 mousePosition, mouseDelta;
  LatchedButtons<kMouseButtonCount> mouseButtons;
  std::vector<Pad> pads;
  std::vector<TouchEvent> touchEvents;
  bool cancelTouches = false;

  // Takes SDL's device index, which can shift as devices come and go. The instance id stays with
  // one connection, so repeats are recognised by that.
  void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : pads)
      if (p.instance == id) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
      log::Warning(std::string("Could not open game controller: ") + SDL_GetError());
      return;
    }
    pads.push_back({gc, id, {}});
    log::Info(std::string("Game controller connected: ") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?"));
  }

  void Close(SDL_JoystickID id) {
    auto it = std::find_if(pads.begin(), pads.end(), [id](const Pad& p) { return p.instance == id; });
    if (it == pads.end()) return;
    SDL_GameControllerClose(it->controller);
    pads.erase(it);
  }

  // The pointer is into pads, so it is good only until Open or Close changes the vector.
  Pad* FindPad(SDL_JoystickID id) {
    for (Pad& p : pads)
      if (p.instance == id) return &p;
    return nullptr;
  }

  bool videoUp() const { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
};

InputDevices::InputDevices(bool physicalDevices) {
  gLive = this;
  if (!physicalDevices) return;
  physical_ = std::make_unique<Physical>();
  // If this fails, physical_ stays in place, so keyboard, mouse and touch events are still taken.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    log::Warning(std::string("Game controllers are unavailable: ") + SDL_GetError());
    return;
  }
  physical_->subsystems = true;
  // With an error code, a missing or unreadable path counts as no file instead of throwing.
  std::error_code ec;
  std::string db = paths::ConfigDir() + "/gamecontrollerdb.txt";
  if (std::filesystem::is_regular_file(db, ec)) {
    // Must come before the Open loop: SDL treats a joystick as a game controller only if it has a
    // mapping for it.
    int added = SDL_GameControllerAddMappingsFromFile(db.c_str());
    if (added < 0)
      log::Warning("Could not read " + db + ": " + SDL_GetError());
    else
      log::Info("Loaded " + std::to_string(added) + " controller mappings from " + db);
  }
  // Pads plugged in before start also arrive as device-added events; Open ignores repeats.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) physical_->Open(i);
}

InputDevices::~InputDevices() {
  if (physical_ && physical_->subsystems) {
    // Controllers are closed while their subsystem is still running.
    for (auto& p : physical_->pads) SDL_GameControllerClose(p.controller);
    physical_->pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }
  // A newer instance may have taken over gLive, and must stay reachable through Get().
  if (gLive == this) gLive = nullptr;
}

InputDevices* InputDevices::Get() { return gLive; }

int InputDevices::physicalGamepadCount() const {
  return physical_ ? static_cast<int>(physical_->pads.size()) : 0;
}

void InputDevices::HandleEvent(const SDL_Event& e) {
  if (!physical_) return;
  Physical& p = *physical_;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      p.keyboardSeen = true;
      // Auto-repeat reports a key that is already held, not a new press.
      if (e.key.repeat) break;
      if (auto k = KeyFromScancode(e.key.keysym.scancode)) p.keys.Set(static_cast<std::size_t>(*k), e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION:
      // Touches also arrive as mouse events; the touch screen already counts them.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      p.mouseSeen = true;
      // Motion adds up over the frame while the position keeps the newest: moves of (3, 0) and (2,
      // 1) give a delta of (5, 1).
      p.mouseDelta += Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      p.mousePosition = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      p.mouseSeen = true;
      // Left, right and middle are bits 0, 1 and 2. Other buttons mark the mouse as seen but are
      // not recorded.
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
            : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b >= 0) p.mouseButtons.Set(static_cast<std::size_t>(b), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // And the mouse can arrive as touches; the mouse already counts those.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      TouchEvent t;
      t.kind = e.type == SDL_FINGERDOWN ? TouchEvent::Kind::Down
             : e.type == SDL_FINGERUP   ? TouchEvent::Kind::Up
                                        : TouchEvent::Kind::Move;
      t.fingerId = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window, so x 0.5 at a width of 1920 becomes
      // 960.
      t.position = {e.tfinger.x * static_cast<float>(Screen::width()), e.tfinger.y * static_cast<float>(Screen::height())};
      p.touchEvents.push_back(t);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for removal and button events it is an
      // instance id.
      p.Open(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      p.Close(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (auto* pad = p.FindPad(e.cbutton.which))
        if (auto b = ButtonFromSdl(e.cbutton.button)) pad->buttonEvents.Set(static_cast<std::size_t>(*b), true);
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (auto* pad = p.FindPad(e.cbutton.which))
        if (auto b = ButtonFromSdl(e.cbutton.button)) pad->buttonEvents.Set(static_cast<std::size_t>(*b), false);
      break;
    case SDL_WINDOWEVENT:
      // Keys released while another window has focus never report; let go of everything.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Screen::SetFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        Screen::SetFocus(false);
        p.keys.held.reset();
        p.mouseButtons.held.reset();
        // The tracker is left alone until BeginFrame, which cancels the physical touches and
        // leaves virtual ones down.
        p.cancelTouches = true;
      }
      break;
    default:
      break;
  }
}

void InputDevices::BeginFrame() {
  // Counting first makes the first sample number 1, which leaves 0 free for InputAction's "never".
  ++frame_;
  Physical* p = physical_.get();
  VirtualDevices& v = virtual_;
  // On a desktop, keyboard and mouse count as present as soon as video runs; on Android they must
  // first send an event.
  const bool desktopVideo = p && IsDesktop() && p->videoUp();

  // Keyboard.
  {
    // Kept because down is about to be overwritten. A key is pressed when it is down now and was
    // not before: 011 followed by 110 gives pressed 100.
    std::bitset<kKeyCount> before = keyboard_.down;
    keyboard_.present = v.keyboardPresent_ || (p && (p->keyboardSeen || desktopVideo));
    keyboard_.down = v.keys_.Take();
    if (p) keyboard_.down |= p->keys.Take();
    // Cleared after both Take calls, so recorded keys are drained even when the keyboard is
    // absent.
    if (!keyboard_.present) keyboard_.down.reset();
    keyboard_.pressed = keyboard_.down & ~before;
  }

  // Mouse: the position follows whichever source moved last.
  {
    std::bitset<kMouseButtonCount> before = mouse_.down;
    mouse_.present = v.mousePresent_ || (p && (p->mouseSeen || desktopVideo));
    if (p && p->mouseDelta != Vec2{}) mouseVirtualLast_ = false;
    // Tested second, so the virtual mouse wins when both moved; when neither did, the last source
    // stays.
    if (v.mouseDelta_ != Vec2{}) mouseVirtualLast_ = true;
    mouse_.position = (mouseVirtualLast_ || !p) ? v.mousePosition_ : p->mousePosition;
    mouse_.delta = v.mouseDelta_;
    v.mouseDelta_ = {};
    mouse_.down = v.mouseButtons_.Take();
    if (p) {
      mouse_.delta += p->mouseDelta;
      p->mouseDelta = {};
      mouse_.down |= p->mouseButtons.Take();
    }
    if (!mouse_.present) {
      mouse_.delta = {};
      mouse_.down.reset();
    }
    mouse_.pressed = mouse_.down & ~before;
  }

  // Gamepads: the strongest stick wins, buttons of every pad count.
  {
    std::bitset<kGamepadButtonCount> before = gamepad_.down;
    // Built from neutral, so nothing of an unplugged pad carries over from the last frame.
    GamepadState g;
    g.present = v.gamepadPresent_ || (p && !p->pads.empty());
    if (v.gamepadPresent_) {
      g.leftStick = v.leftStick_;
      g.rightStick = v.rightStick_;
      g.leftTrigger = v.leftTrigger_;
      g.rightTrigger = v.rightTrigger_;
      g.down = v.gamepadButtons_.Take();
    }
    if (p) {
      for (Physical::Pad& pad : p->pads) {
        SDL_GameController* gc = pad.controller;
        // A stick is taken whole from one source, so x and y of different pads never mix.
        g.leftStick = Stronger(g.leftStick, Stick(gc, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, deadZone_));
        g.rightStick = Stronger(g.rightStick, Stick(gc, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, deadZone_));
        g.leftTrigger = std::max(g.leftTrigger, std::max(0.0f, AxisValue(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
        g.rightTrigger = std::max(g.rightTrigger, std::max(0.0f, AxisValue(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
        g.down |= pad.buttonEvents.Take();
        // Adds buttons that are down right now to those recorded from events.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
          if (auto mapped = ButtonFromSdl(b))
            if (SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b)))
              g.down.set(static_cast<std::size_t>(*mapped));
      }
    }
    // Compared after merging, so pressing a button on one pad while another already holds it is no
    // new press.
    g.pressed = g.down & ~before;
    gamepad_ = g;
  }

  // Touch screen: one slot list for both sources.
  {
    // The tracker's frame starts before any touch is applied, and the slots are copied once both
    // sources are in.
    touches_.BeginFrame();
    if (p) {
      if (p->cancelTouches) touches_.CancelAll(TouchTracker::Source::Physical);
      p->cancelTouches = false;
      for (const TouchEvent& e : p->touchEvents) touches_.Apply(TouchTracker::Source::Physical, e);
      p->touchEvents.clear();
    }
    for (const TouchEvent& e : v.touchEvents_) touches_.Apply(TouchTracker::Source::Virtual, e);
    v.touchEvents_.clear();
    touch_.present = v.touchPresent_ || (p && p->videoUp() && SDL_GetNumTouchDevices() > 0);
    touch_.slots = touches_.slots();
  }

  if (playback || onSampled) {
    FrameStates states{keyboard_, mouse_, gamepad_, touch_};
    if (playback) {
      playback(states);
      // Stored back, so the next frame finds new presses against the replayed state.
      keyboard_ = states.keyboard;
      mouse_ = states.mouse;
      gamepad_ = states.gamepad;
      touch_ = states.touch;
    }
    // Runs after playback, so a recorder sees what game code will see.
    if (onSampled) onSampled(states);
  }

  detail::ApplyPendingPointer();
  // Last, because actions must see this frame's final states.
  InputAction::UpdateEnabled();
}

}  // namespace fd
