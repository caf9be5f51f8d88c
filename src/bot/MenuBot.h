#pragma once
// MenuBot: starts a game from the menu as a person at the keyboard would: any key on the
// title, the wait until Play unlocks, Tab to the difficulty slider and the arrows to the
// wanted level, Tab back to Play and Enter. Keys go down one frame and up the next, as the
// focus engine reads held keys.
#include <optional>
#include <string>

#include "platform/input/VirtualDevices.h"

namespace fd {
class Scene;
}

namespace bot {

class MenuBot {
 public:
  /// level: where the difficulty slider should stand (none: as the menu sets it).
  explicit MenuBot(std::optional<int> level) : level_(level) {}
  /// One frame of keys from what the menu shows.
  void Step(fd::Scene& scene, fd::VirtualDevices& v);
  /// Play has been pressed.
  bool started() const { return started_; }
  const std::string& doing() const { return doing_; }

 private:
  void Hold(fd::VirtualDevices& v, fd::Key key);

  std::optional<int> level_;
  std::optional<fd::Key> held_;
  int rest_ = 0;  // frames to leave the keys alone after a release
  bool pressedPlay_ = false;
  bool started_ = false;
  std::string doing_;
};

}  // namespace bot
