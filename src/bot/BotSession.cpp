/*
 * Carries one bot run through the engine's frames. BeforeFrame looks at the active scene and lets
 * the menu bot, the route bot or the wanderer set the virtual input; AfterFrame adds the frame's
 * time, checks the house for faults, counts catches and decides the result. Once the result is no
 * longer Running, both return at once, so the tally stays as it was for Summary and ExitCode.
 */
#include "bot/BotSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bot/MenuBot.h"
#include "bot/RouteBot.h"
#include "bot/Wanderer.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "wife/WifeIA.h"

namespace bot {

std::optional<Mode> ParseMode(const std::string& name) {
  if (name == "door") return Mode::Door;
  if (name == "garage") return Mode::Garage;
  if (name == "wander") return Mode::Wander;
  return std::nullopt;
}

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Door: return "door";
    case Mode::Garage: return "garage";
    case Mode::Wander: return "wander";
  }
  return "?";
}

const char* ResultName(Result result) {
  switch (result) {
    case Result::Escaped: return "escaped";
    case Result::CaughtOut: return "caught-out";
    case Result::Timeout: return "timeout";
    case Result::Running: break;
  }
  return "running";
}

void StoreLevel(int level) { fd::Settings().SetFloat(fd::names::key::kLevel, static_cast<float>(level)); }

namespace {
// The level is stored as a float, so it is rounded rather than cut: 1.9999 reads as 2. With
// nothing stored it is 0.
int StoredLevel() { return static_cast<int>(std::lround(fd::Settings().GetFloat(fd::names::key::kLevel, 0.0f))); }
}  // namespace

// Just one of wanderer_ and route_ is made, and later code tests those pointers instead of the
// mode. The limit is kept in seconds: 2.5 minutes becomes 150.
BotSession::BotSession(Mode mode, double minutes, std::uint64_t seed, std::optional<int> level)
    : mode_(mode), limit_(minutes * 60.0), seed_(seed), menuLevel_(level) {
  if (mode == Mode::Wander) wanderer_ = std::make_unique<Wanderer>(seed * 7919 + 1);
  else route_ = std::make_unique<RouteBot>(mode == Mode::Door ? Route::Door : Route::Garage, seed);
}

// Defaulted here, where the bots' full types are included; the header only declares them, and
// unique_ptr needs the full type to delete one.
BotSession::~BotSession() = default;
BotSession::BotSession(BotSession&&) noexcept = default;

void BotSession::BeforeFrame(fd::Engine& engine) {
  if (finished()) return;
  fd::InputDevices* devices = fd::InputDevices::Get();
  fd::Scene* scene = engine.activeScene();
  if (!devices || !scene) return;
  fd::VirtualDevices& v = devices->virtualDevices();
  if (scene->buildIndex() != fd::names::scene::kHouse) {
    // Started in the menu: the game starts through its controls.
    if (!inHouse_ && scene->buildIndex() == fd::names::scene::kMenu) {
      if (!menu_) menu_ = std::make_unique<MenuBot>(menuLevel_);
      menu_->Step(*scene, v);
      return;
    }
    // Outside the house no bot steers, so keys held from the last house frame must not stay down.
    v.ReleaseAll();
    // A wanderer whose run went back to the menu starts another at the same level, as a soak
    // wants (the menu has put the level back to its own).
    if (inHouse_ && wanderer_ && !engine.IsLoading()) {
      // Must come before the load, since the house takes its level from the settings as it loads.
      StoreLevel(appliedLevel_);
      engine.LoadScene(fd::names::scene::kHouse);
    }
    return;
  }
  // Read on the first house frame only. A wanderer's later runs reuse this value, whatever the
  // menu has stored since.
  if (!inHouse_) appliedLevel_ = StoredLevel();
  inHouse_ = true;
  if (wanderer_) {
    wanderer_->Step(v);
    return;
  }
  // The coming frame lasts about as long as the last one; the look's mouse gain needs it.
  float dt = fd::GameClock().deltaTime();
  // A frame time of zero falls back to the fixed frame time.
  route_->Step(*scene, v, dt > 0 ? dt : engine.options().fixedFrameTime);
}

void BotSession::AfterFrame(fd::Engine& engine) {
  if (finished()) return;
  seconds_ += fd::GameClock().deltaTime();
  fd::Scene* scene = engine.activeScene();
  if (scene && scene->buildIndex() == fd::names::scene::kHouse) {
    bool finite = true;
    scene->ForEachObject([&](fd::SceneObject& o) {
      if (!o.position().IsFinite() || !o.rotation().IsFinite()) finite = false;
    });
    if (!finite) {
      // One fault per frame, however many objects are bad.
      ++faults_;
      fd::log::Error("bot: a non-finite transform after " + std::to_string(seconds_) + " s");
    }
    faults_ += checks_.Check(*scene, fd::GameClock().deltaTime(), seconds_);
    WifeIA* wife = WifeIA::instance.Get();
    if (std::getenv("FD_BOT_TRACE") &&
        (std::fmod(seconds_, 1.0) < fd::GameClock().deltaTime() || (std::getenv("FD_BOT_TRACE_ALL") && wife && wife->isFollowingPlayer))) {
      fd::SceneObject* p = scene->FindWithTag("Player");
      fd::Vec3 pp = p ? p->position() : fd::Vec3{}, wp = wife ? wife->gameObject().position() : fd::Vec3{};
      std::fprintf(stderr, "t=%4.0f %-28s player (%5.1f %5.1f) wife (%5.1f %5.1f) follow %d got %d\n", seconds_,
                   doing().c_str(), pp.x, pp.z, wp.x, wp.z, wife ? wife->isFollowingPlayer : -1, wife ? wife->wasGot : -1);
    }
    // Only a player in the house is caught: in the last day's cutscene she walks on by the
    // empty spot where the player stood.
    bool caught = wife && wife->wasGot && scene->FindWithTag("Player");
    // Counts the change from free to caught, so a catch that lasts 90 frames is still one.
    if (caught && !wasCaught_) ++catches_;
    wasCaught_ = caught;
    if (!wanderer_ && scene->Find("EscapedMessage")) {
      result_ = Result::Escaped;
      // Leaves before the time check, so an escape on the very frame the limit is reached stays an
      // escape.
      return;
    }
  } else if (inHouse_ && !wanderer_) {
    // The fifth catch ends the run with a return to the menu.
    result_ = Result::CaughtOut;
    return;
  }
  // The only way a wanderer's run ends.
  if (seconds_ >= limit_) result_ = Result::Timeout;
}

std::string BotSession::doing() const {
  if (!inHouse_ && menu_) return menu_->doing();
  return route_ ? route_->doing() : std::string();
}

std::string BotSession::Summary() const {
  // Before the house has been entered no level has been applied, so the stored one is shown.
  int level = inHouse_ ? appliedLevel_ : StoredLevel();
  char line[200];
  std::snprintf(line, sizeof line, "bot: route=%s result=%s level=%d minutes=%.2f catches=%d seed=%llu", ModeName(mode_),
                ResultName(result_ == Result::Running ? Result::Timeout : result_), level, minutes(), catches_,
                static_cast<unsigned long long>(seed_));
  return line;
}

// A route run passes only by escaping. A wanderer has to reach its time limit with no faults, so a
// run cut short returns 1.
int BotSession::ExitCode() const {
  if (wanderer_) return faults_ == 0 && result_ != Result::Running ? 0 : 1;
  return result_ == Result::Escaped ? 0 : 1;
}

}  // namespace bot
