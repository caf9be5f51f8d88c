#pragma once
// BotSession: one bot playing the house from the wake-up, frame by frame, with its tally:
// simulated minutes, catches, and how it ended. The app and the tests drive it the same way:
// BeforeFrame, then the engine's frame, then AfterFrame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bot/SoakChecks.h"

namespace fd {
class Engine;
}

namespace bot {

class MenuBot;
class RouteBot;
class Wanderer;

enum class Mode { Door, Garage, Wander };
enum class Result { Running, Escaped, CaughtOut, Timeout };

/// "door", "garage" or "wander".
std::optional<Mode> ParseMode(const std::string& name);
const char* ModeName(Mode mode);
const char* ResultName(Result result);

/// Stores the difficulty level as the menu's slider stores it; the house applies it as it loads.
void StoreLevel(int level);

class BotSession {
 public:
  /// level: the difficulty to pick on the menu's slider when the bot starts in the menu.
  BotSession(Mode mode, double minutes, std::uint64_t seed, std::optional<int> level = std::nullopt);
  ~BotSession();
  BotSession(BotSession&&) noexcept;

  /// Sets this frame's virtual input from what the active scene shows.
  void BeforeFrame(fd::Engine& engine);
  /// Counts the frame's time and catches and sees whether the run has ended.
  void AfterFrame(fd::Engine& engine);
  bool finished() const { return result_ != Result::Running; }
  Result result() const { return result_; }
  double minutes() const { return seconds_ / 60.0; }
  int catches() const { return catches_; }
  int faults() const { return faults_; }
  /// What the route bot is doing now (empty for the wanderer).
  std::string doing() const;
  /// The one summary line: "bot: route=... result=... level=... minutes=... catches=... seed=...".
  std::string Summary() const;
  /// 0 when escaped (wander: ran its time without a fault), 1 otherwise.
  int ExitCode() const;

 private:
  Mode mode_;
  double limit_;
  std::uint64_t seed_;
  std::unique_ptr<RouteBot> route_;
  std::unique_ptr<Wanderer> wanderer_;
  std::unique_ptr<MenuBot> menu_;
  Result result_ = Result::Running;
  double seconds_ = 0;
  int catches_ = 0;
  int faults_ = 0;
  SoakChecks checks_;
  bool wasCaught_ = false;
  bool inHouse_ = false;
  std::optional<int> menuLevel_;
  // The level stored when the house loaded, which is the one it applied; the menu a run ends
  // in writes its own.
  int appliedLevel_ = 0;
};

}  // namespace bot
