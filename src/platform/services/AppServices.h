#pragma once
// Application services: opening an outside address, and network reachability. Both can be
// replaced (tests and headless runs), so nothing here needs a browser or a network.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fd {

// ---- Outside addresses ---------------------------------------------------------------

/// Only web addresses are handed on: "https://" or "http://" followed by a host, with no
/// spaces or control characters.
bool IsWebAddress(std::string_view url);
/// Hands a web address to the system (SDL's URL opener: the browser or store app takes
/// over; no shell is involved). Anything else is refused and logged. False when refused or
/// when the system could not open it.
bool OpenUrl(std::string_view url);
/// Replaces the system opener (null: back to the system's); tests record what was asked.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

// ---- Network reachability ------------------------------------------------------------

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
 public:
  /// What the network looks like now.
  static NetworkReachability Current();
  /// Headless runs and tests: a fixed answer, reachable by local network unless switched off.
  static void UseFake(bool reachable = true);
  /// Desktop: reachable while the kernel has a default route on an interface that is up
  /// (read from its routing table at most once a second; no packet is sent).
  static void UseSystem();
  static bool usingFake();

  /// The rule UseSystem applies, on the text of the kernel's IPv4 and IPv6 route tables;
  /// interfaceUp says whether a named interface is up.
  static bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                              const std::function<bool(const std::string&)>& interfaceUp);
};

}  // namespace fd
