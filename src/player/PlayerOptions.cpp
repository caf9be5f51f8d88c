/*
 * Keeps the table of rebindable controls and turns it into options, action overrides and direct
 * key reads. DefineGameOptions makes one text option per row of kSlots, next to the plain
 * settings. From there a binding takes one of two paths: ApplyBindingOptions writes rows with an
 * action into the action set, while BoundPath, BoundControl and BoundPressedThisFrame answer for a
 * row by its key. The reads go through the shared fd::GameOptions::Get(), so the options have to
 * be defined there first.
 */
#include "player/PlayerOptions.h"

#include <cctype>
#include <cstdint>

#include "platform/input/ActionSet.h"
#include "platform/input/InputDevices.h"

using fd::DeviceKind;
using fd::OptionDef;
using fd::OptionKind;

namespace {

// The default path has two jobs: it is the option's default value, and for a row with an action it
// is how ApplyBindingOptions finds the binding in the player's map. Changing one here without
// changing the map leaves that slot matching nothing. Parts must be written in lower case, because
// only the binding's name is lowered before the comparison.
const std::vector<BindSlot> kSlots = {
    {"key_forward", "Walk forward", DeviceKind::Keyboard, "Move", "up", "<Keyboard>/w"},
    {"key_back", "Walk back", DeviceKind::Keyboard, "Move", "down", "<Keyboard>/s"},
    {"key_left", "Walk left", DeviceKind::Keyboard, "Move", "left", "<Keyboard>/a"},
    {"key_right", "Walk right", DeviceKind::Keyboard, "Move", "right", "<Keyboard>/d"},
    {"key_use", "Open doors and drawers", DeviceKind::Keyboard, nullptr, "", "<Keyboard>/space"},
    {"key_pick_up", "Pick up", DeviceKind::Keyboard, "Interact", "", "<Keyboard>/e"},
    {"key_drop", "Drop", DeviceKind::Keyboard, "DropObject", "", "<Keyboard>/c"},
    {"key_crouch", "Crouch", DeviceKind::Keyboard, "Crouch", "", "<Keyboard>/leftCtrl"},
    {"key_leave", "Leave a hiding place", DeviceKind::Keyboard, nullptr, "", "<Keyboard>/escape"},
    {"key_release", "Break free of a trap", DeviceKind::Keyboard, nullptr, "", "<Keyboard>/f"},
    {"key_pause", "Pause", DeviceKind::Keyboard, nullptr, "", "<Keyboard>/p"},
    {"pad_use", "Open doors and drawers", DeviceKind::Gamepad, nullptr, "", "<Gamepad>/buttonNorth"},
    {"pad_pick_up", "Pick up", DeviceKind::Gamepad, "Interact", "", "<Gamepad>/buttonSouth"},
    {"pad_drop", "Drop", DeviceKind::Gamepad, "DropObject", "", "<Gamepad>/buttonEast"},
    {"pad_crouch", "Crouch", DeviceKind::Gamepad, "Crouch", "", "<Gamepad>/buttonWest"},
    {"pad_release", "Break free of a trap", DeviceKind::Gamepad, nullptr, "", "<Gamepad>/rightShoulder"},
    {"pad_pause", "Pause", DeviceKind::Gamepad, nullptr, "", "<Gamepad>/start"},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

OptionDef Number(const char* key, const char* help, float def, float lo, float hi, float step) {
  OptionDef d;
  d.key = key;
  d.kind = OptionKind::Number;
  d.help = help;
  d.defaultNumber = def;
  d.min = lo;
  d.max = hi;
  d.step = step;
  return d;
}

// Leaves kind unset, so a flag relies on OptionDef's own initial kind; the boolean is stored as 1
// or 0 in defaultNumber.
OptionDef Flag(const char* key, const char* help, bool def) {
  OptionDef d;
  d.key = key;
  d.help = help;
  d.defaultNumber = def ? 1.0f : 0.0f;
  return d;
}

OptionDef Binding(const BindSlot& s) {
  OptionDef d;
  d.key = s.key;
  d.kind = OptionKind::Text;
  d.help = std::string(s.label) + (s.device == DeviceKind::Keyboard ? " (key)" : " (pad button)");
  d.defaultText = s.defaultPath;
  // Copied out so that the check holds a value of its own and not a reference to the slot.
  DeviceKind device = s.device;
  // Accepts only a path that parses to a button on the slot's own device. For pad_drop,
  // "<Keyboard>/c" parses but is refused for its device, and why receives the text to show.
  d.check = [device](std::string_view path, std::string* why) {
    auto c = fd::ParseControlPath(path);
    if (!c || c->device != device || c->kind != fd::Control::Kind::Button) {
      *why = std::string("'") + std::string(path) + "' is not a " +
             (device == DeviceKind::Keyboard ? "key, such as <Keyboard>/f" : "pad button, such as <Gamepad>/buttonSouth");
      return false;
    }
    return true;
  };
  return d;
}

}  // namespace

const std::vector<BindSlot>& BindSlots() { return kSlots; }

// Matches the key exactly, case included, and gives null for an unknown one. The pointer leads
// into kSlots itself, which BoundControl relies on to work out the row number.
const BindSlot* FindBindSlot(std::string_view key) {
  for (const BindSlot& s : kSlots)
    if (key == s.key) return &s;
  return nullptr;
}

void DefineGameOptions(fd::GameOptions& o) {
  o.Define(Number(opt::kFov, "field of view, degrees", opt::kDefaultFov, 60, 110, 1));
  o.Define(Flag(opt::kInvertY, "invert the look's up and down (mouse and pad)", false));
  o.Define(Number(opt::kPadLookSpeed, "pad look sensitivity", 1, 0.25f, 3, 0.05f));
  o.Define(Number(opt::kPadDeadZone, "pad stick dead zone", 0.2f, 0.05f, 0.6f, 0.01f));
  o.Define(Number(opt::kMasterVolume, "master volume", 1, 0, 1, 0.05f));
  o.Define(Number(opt::kMusicVolume, "music volume (chase music, cutscenes)", 1, 0, 1, 0.05f));
  o.Define(Number(opt::kEffectsVolume, "effects volume", 1, 0, 1, 0.05f));
  o.Define(Number(opt::kBrightness, "picture brightness", 1, 0.5f, 2, 0.05f));
  o.Define(Number(opt::kRenderScale, "3D resolution, share of the window's (on top of the graphics preset's)", 1, 0.5f,
                  1, 0.05f));
  o.Define(Flag(opt::kCaptions, "captions for important sounds", false));
  OptionDef size;
  size.key = opt::kCaptionSize;
  size.kind = OptionKind::Choice;
  size.help = "caption size";
  size.choices = {"small", "medium", "large"};
  size.defaultNumber = 1;
  o.Define(size);
  o.Define(Flag(opt::kVsync, "wait for the display's refresh", true));
  o.Define(Flag(opt::kFullscreen, "desktop fullscreen", false));
  o.Define(Flag(opt::kShowFps, "show frames per second", false));
  o.Define(Flag(opt::kPauseOnFocusLoss, "pause when the window loses focus", true));
  // The default is also the minimum, so the range runs only upwards, from 100 to 150.
  o.Define(Number(opt::kTouchButtonSize, "touch button size, percent", 100, 100, 150, 5));
  for (const BindSlot& s : kSlots) o.Define(Binding(s));
}

// Can be called again after options change, since each slot is matched afresh and only differing
// overrides are written.
void ApplyBindingOptions(fd::ActionSet& set) {
  fd::GameOptions& o = fd::GameOptions::Get();
  for (const BindSlot& s : kSlots) {
    if (!s.action) continue;
    fd::InputAction* a = set.FindAction(std::string("Player/") + s.action);
    if (!a) continue;
    // The slot is the action's binding on its device (and composite part) as the map has it.
    for (std::size_t i = 0; i < a->bindings().size(); ++i) {
      const fd::ActionBinding& b = a->bindings()[i];
      // Matches on the path the map was authored with, not on the override, so a slot still finds
      // its binding after being rebound. For key_forward this passes over the composite "AWSD" and
      // stops at its part "up" on <Keyboard>/w.
      if (b.isComposite || Lower(b.name) != s.part || Lower(b.path) != Lower(s.defaultPath)) continue;
      std::string path = o.IsDefault(s.key) ? std::string() : o.Text(s.key);
      if (Lower(b.overridePath) != Lower(path)) a->ApplyBindingOverride(i, path);
    }
  }
}

// An unknown key gives an empty path; a known slot whose option text is empty falls back to its
// default.
std::string BoundPath(std::string_view key) {
  const BindSlot* s = FindBindSlot(key);
  if (!s) return {};
  std::string path = fd::GameOptions::Get().Text(key);
  return path.empty() ? s->defaultPath : path;
}

std::optional<fd::Control> BoundControl(std::string_view key) {
  const BindSlot* s = FindBindSlot(key);
  if (!s) return std::nullopt;
  // Asked for every action every frame: parsed again only after an option changed.
  struct Parsed {
    // The largest 64-bit value stands for "never parsed", so the first request for a slot does not
    // match the options' version and parses.
    std::uint64_t version = ~std::uint64_t{0};
    std::optional<fd::Control> control;
  };
  static std::vector<Parsed> parsed(kSlots.size());
  // The distance from the table's start is the row number, so key_back, the second row, uses entry
  // 1.
  Parsed& p = parsed[static_cast<std::size_t>(s - kSlots.data())];
  const std::uint64_t version = fd::GameOptions::Get().version();
  if (p.version != version) {
    auto c = fd::ParseControlPath(BoundPath(key));
    // A path that cannot be parsed falls back to the slot's default control.
    p.control = c ? c : fd::ParseControlPath(s->defaultPath);
    p.version = version;
  }
  return p.control;
}

bool BoundPressedThisFrame(std::string_view key, const fd::InputDevices& d) {
  auto c = BoundControl(key);
  if (!c) return false;
  // The index has a meaning only together with the id, so the id is tested before the index is
  // cast to a key or a pad button.
  if (c->id == fd::Control::Id::Key) return d.keyboard().WasPressedThisFrame(static_cast<fd::Key>(c->index));
  if (c->id == fd::Control::Id::GamepadButton)
    return d.gamepad().WasPressedThisFrame(static_cast<fd::GamepadButton>(c->index));
  return false;
}

std::string ControlLabel(std::string_view path) {
  std::string p(path);
  auto slash = p.find('/');
  // Cuts at the first slash only, so "<Gamepad>/dpad/up" becomes "dpad/up" and finds its entry
  // below.
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  static const std::pair<const char*, const char*> kNames[] = {
      {"space", "Space"},          {"enter", "Enter"},          {"escape", "Escape"},
      {"tab", "Tab"},              {"backspace", "Backspace"},  {"leftshift", "Left Shift"},
      {"rightshift", "Right Shift"}, {"leftctrl", "Left Ctrl"}, {"rightctrl", "Right Ctrl"},
      {"leftalt", "Left Alt"},     {"rightalt", "Right Alt"},   {"uparrow", "Up"},
      {"downarrow", "Down"},       {"leftarrow", "Left"},       {"rightarrow", "Right"},
      {"buttonsouth", "A"},        {"buttoneast", "B"},         {"buttonwest", "X"},
      {"buttonnorth", "Y"},        {"start", "Start"},          {"select", "Back"},
      {"leftshoulder", "LB"},      {"rightshoulder", "RB"},     {"leftstickpress", "L3"},
      {"rightstickpress", "R3"},   {"dpad/up", "D-pad up"},     {"dpad/down", "D-pad down"},
      {"dpad/left", "D-pad left"}, {"dpad/right", "D-pad right"}};
  std::string lower = Lower(name);
  for (const auto& [k, v] : kNames)
    if (lower == k) return v;
  // Names missing from the table are shown in capitals: "<Keyboard>/f" gives "F".
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string BoundLabel(std::string_view key) { return FindBindSlot(key) ? ControlLabel(BoundPath(key)) : std::string(); }

// Compares parsed controls, not path text, so spelling differences do not hide a clash. With
// key_drop set to <Keyboard>/e, asking for key_drop returns key_pick_up. An unknown key gives an
// empty list.
std::vector<const BindSlot*> BindingConflicts(std::string_view key) {
  std::vector<const BindSlot*> out;
  const BindSlot* self = FindBindSlot(key);
  auto mine = BoundControl(key);
  if (!self || !mine) return out;
  for (const BindSlot& s : kSlots) {
    if (&s == self || s.device != self->device) continue;
    auto other = BoundControl(s.key);
    if (other && other->id == mine->id && other->index == mine->index) out.push_back(&s);
  }
  return out;
}
