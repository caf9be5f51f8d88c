/*
 * Opens outside addresses and answers whether there is a network, both through function-local
 * state that callers can replace. OpenUrl checks an address with IsWebAddress before a replacement
 * opener or SDL sees it. Reachability::Current gives the fixed answer until UseSystem is called;
 * after that HasDefaultRoute judges the text of the kernel's tables, asking SysInterfaceUp about
 * each candidate interface.
 */
#include "platform/services/AppServices.h"

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace fd {
namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

// A file that cannot be opened gives empty text, which HasDefaultRoute reads as a table without
// routes.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::string text, line;
  // The route tables are a few lines; a cap keeps a strange file from costing much.
  for (int i = 0; i < 4096 && std::getline(in, line); ++i) text += line + "\n";
  return text;
}

// The name becomes part of a path, so one that could step out of the directory is refused first.
// An unreadable flags file counts as down; "0x1003" & 1 is 1, so up.
bool SysInterfaceUp(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
  std::ifstream in("/sys/class/net/" + name + "/flags");
  unsigned long flags = 0;
  if (!(in >> std::hex >> flags)) return false;
  constexpr unsigned long kIffUp = 0x1;
  return (flags & kIffUp) != 0;
}

struct ReachState {
  bool fake = true, fakeReachable = true;
  bool cached = false;
  std::chrono::steady_clock::time_point checkedAt;
};
ReachState& State() {
  static ReachState s;
  return s;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (url.substr(0, 8) == "https://") rest = url.substr(8);
  else if (url.substr(0, 7) == "http://") rest = url.substr(7);
  else return false;
  // A third slash straight after the scheme leaves rest starting with "/", which means there is no
  // host.
  if (rest.empty() || rest.front() == '/' || url.size() > 2048) return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative and refused as
  // control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
  return true;
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    log::Warning("not a web address, not opened");
    return false;
  }
  std::string u(url);
  if (Opener()) return Opener()(u);
  if (SDL_OpenURL(u.c_str()) != 0) {
    log::Warning(std::string("could not open a link: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool Reachability::HasDefaultRoute(std::string_view v4, std::string_view v6,
                                   const std::function<bool(const std::string&)>& up) {
  // IPv4 (/proc/net/route): Iface Destination Gateway Flags ...; header line first.
  std::istringstream a{std::string(v4)};
  std::string line;
  // Drops the IPv4 header line; the IPv6 table has none, so its loop starts at the first line.
  std::getline(a, line);
  while (std::getline(a, line)) {
    std::istringstream f(line);
    std::string iface, dest, gateway, flags;
    if (!(f >> iface >> dest >> gateway >> flags)) continue;
    unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
    constexpr unsigned long kRtfUp = 0x1;
    // Flags are hexadecimal text: "0003" & 1 is 1, so the route is up. Loopback never counts, and
    // up() is asked last, only for a line that passes the rest.
    if (dest == "00000000" && (fl & kRtfUp) && iface != "lo" && up(iface)) return true;
  }
  // IPv6 (/proc/net/ipv6_route): dest, prefix length, source, source prefix, next hop,
  // metric, refcount, use, flags, interface.
  std::istringstream b{std::string(v6)};
  while (std::getline(b, line)) {
    std::istringstream f(line);
    std::string dest, plen, src, splen, hop, metric, ref, use, flags, iface;
    if (!(f >> dest >> plen >> src >> splen >> hop >> metric >> ref >> use >> flags >> iface)) continue;
    unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
    constexpr unsigned long kRtfUp = 0x1, kRtfReject = 0x200;
    // A default route is 32 zeros with prefix "00". Flags "00000201" are up but carry the reject
    // bit, so that route is passed over.
    if (dest == std::string(32, '0') && plen == "00" && (fl & kRtfUp) && !(fl & kRtfReject) && iface != "lo" &&
        up(iface))
      return true;
  }
  return false;
}

NetworkReachability Reachability::Current() {
  ReachState& s = State();
  if (s.fake) return s.fakeReachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  auto now = std::chrono::steady_clock::now();
  static bool reachable = true;
  // The static answer is reused for up to a second, measured on the steady clock so that a change
  // of system time cannot stretch it.
  if (!s.cached || now - s.checkedAt > std::chrono::seconds(1)) {
    reachable = HasDefaultRoute(ReadSmallFile("/proc/net/route"), ReadSmallFile("/proc/net/ipv6_route"), SysInterfaceUp);
    s.cached = true;
    s.checkedAt = now;
  }
  return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Reachability::UseFake(bool reachable) {
  State().fake = true;
  State().fakeReachable = reachable;
}

void Reachability::UseSystem() {
  State().fake = false;
  // Forces the next Current to read the tables, even within a second of an earlier read.
  State().cached = false;
}

bool Reachability::usingFake() { return State().fake; }

}  // namespace fd
