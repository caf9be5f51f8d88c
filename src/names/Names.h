#pragma once
// Every fixed name the game's components and its scene data share: build indices, tags,
// layers, object names, animation parameters and states, delayed-call names and the keys of
// the settings store. Behaviour lives with the components that use them.
#include <string_view>

namespace fd::names {

namespace scene {
inline constexpr int kMenu = 0;   ///< title screen and main menu
inline constexpr int kHouse = 1;  ///< one run of the game
inline constexpr std::string_view kMenuFile = "scenes/Menu.json";
inline constexpr std::string_view kHouseFile = "scenes/House.json";
}  // namespace scene

namespace tag {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kWife = "Wife";
inline constexpr std::string_view kFloor = "Floor";
inline constexpr std::string_view kGaveta = "Gaveta";  ///< drawer colliders
inline constexpr std::string_view kTrap = "Trap";
inline constexpr std::string_view kMainCamera = "MainCamera";
}  // namespace tag

namespace layer {
inline constexpr std::string_view kInterrompePorta = "InterrompePorta";  ///< the front door's starting layer
inline constexpr std::string_view kInteractive = "Interactive";
inline constexpr std::string_view kCloseDoorBorder = "CloseDoorBorder";
// Layers the house adds for its own filters.
inline constexpr std::string_view kPlayerLayer = "Player";
inline constexpr std::string_view kWifeLayer = "Wife";
inline constexpr std::string_view kItems = "Items";
inline constexpr int kPlayerIndex = 11;
inline constexpr int kWifeIndex = 12;
inline constexpr int kItemsIndex = 13;
}  // namespace layer

namespace object {
inline constexpr std::string_view kNoises = "Noises";
inline constexpr std::string_view kFerramentaItem = "FerramentaItem";  ///< the carried item's hold point
inline constexpr std::string_view kToggleNatal = "Toggle objetos natal";
/// Written by the trap spawner; {0} is the point's child index.
inline constexpr std::string_view kTrapPointFormat = "TrapPoint {0}";
}  // namespace object

namespace anim {
inline constexpr std::string_view kMove = "Move";            ///< player body: int; the Wife: bool
inline constexpr std::string_view kFall = "Fall";            ///< player body: bool
inline constexpr std::string_view kBate = "Bate";            ///< the Wife's blow: trigger
inline constexpr std::string_view kLookAround = "LookAround";///< the Wife: trigger
inline constexpr std::string_view kClose = "Close";          ///< floor trap jaws: bool
inline constexpr std::string_view kFadeEnter = "FadeEnter";
inline constexpr std::string_view kFadeExit = "FadeExit";
inline constexpr std::string_view kFadeInOut = "FadeInOut";
inline constexpr std::string_view kBlackFade = "BlackFade";
inline constexpr std::string_view kFadeStart = "FadeStart";
/// Cross-fades give their length as a fraction of the current state's length.
inline constexpr float kCrossFade = 1.0f;
inline constexpr float kCrossFadeStart = 0.5f;
}  // namespace anim

namespace invoke {
inline constexpr std::string_view kSetCheck = "SetCheck";
inline constexpr std::string_view kRotate = "Rotate";
inline constexpr std::string_view kBackMove = "BackMove";
inline constexpr std::string_view kEnableInteract = "EnableInteract";
inline constexpr std::string_view kPlayWakeup = "PlayWakeup";
inline constexpr std::string_view kDisableClick = "DisableClick";
inline constexpr std::string_view kSome = "Some";
inline constexpr std::string_view kEnableOutline = "EnableOutline";
inline constexpr std::string_view kDropItem = "DropItem";
inline constexpr std::string_view kShowTrapedButton = "ShowTrapedButton";
inline constexpr std::string_view kEnableTrap = "EnableTrap";
}  // namespace invoke

namespace key {
inline constexpr std::string_view kLevel = "Level";        ///< float: 0, 1 or 2
inline constexpr std::string_view kDarkMode = "DarkMode";  ///< int: 1 fog on
inline constexpr std::string_view kHighLight = "HighLight";///< int: 1 item outlines
inline constexpr std::string_view kNatal = "Natal";        ///< int: 1 seasonal theme
}  // namespace key

/// Names the house's own layers in the layer table; call once at start-up.
void RegisterLayers();

}  // namespace fd::names
