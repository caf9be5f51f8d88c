#pragma once
// The ad-mediation service the game shows interstitial advertisements through. The game calls
// only what is here; which provider serves it (our local cards, nothing at all) is the
// platform's business. Events come on the frame thread, at the start of a later frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"

namespace fd {

/// What the service reports when it has initialised (the game reads none of it).
struct AdConfiguration {
  std::string provider;
};

/// What the service reports about one advertisement.
struct AdInfo {
  std::string adUnitId;
  std::string placement;  ///< empty until shown
  std::string creative;   ///< which advertisement
};

/// Unsubscribes when destroyed or reset; move-only.
class AdSubscription {
 public:
  AdSubscription() = default;
  explicit AdSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  AdSubscription(AdSubscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  AdSubscription& operator=(AdSubscription&& o) noexcept {
    if (this != &o) {
      Reset();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  AdSubscription(const AdSubscription&) = delete;
  AdSubscription& operator=(const AdSubscription&) = delete;
  ~AdSubscription() { Reset(); }
  void Reset() {
    if (auto c = std::exchange(cancel_, {})) c();
  }

 private:
  std::function<void()> cancel_;
};

/// A list of listeners with one argument. A listener dropped while the event fires (or the
/// event itself destroyed) is not called after that; one added while it fires waits for the
/// next time.
template <class Arg>
class AdEvent {
 public:
  using Listener = std::function<void(const Arg&)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;
  // Listeners still waiting in a Fire that outlives the event are not called.
  ~AdEvent() { state_->listeners.clear(); }

  [[nodiscard]] AdSubscription Subscribe(Listener listener) {
    std::uint64_t id = state_->next++;
    state_->listeners.emplace_back(id, std::move(listener));
    std::weak_ptr<State> weak = state_;
    return AdSubscription([weak, id] {
      if (auto s = weak.lock()) std::erase_if(s->listeners, [id](const auto& l) { return l.first == id; });
    });
  }

  void Fire(const Arg& arg) const {
    // Held here: a listener may destroy the event's owner.
    std::shared_ptr<State> state = state_;
    auto snapshot = state->listeners;
    for (auto& [id, fn] : snapshot) {
      bool still = false;
      for (const auto& l : state->listeners) still = still || l.first == id;
      if (still) fn(arg);
    }
  }

  std::size_t listenerCount() const { return state_->listeners.size(); }

 private:
  struct State {
    std::vector<std::pair<std::uint64_t, Listener>> listeners;
    std::uint64_t next = 1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// One interstitial ad object, for one ad unit. Failures to load or show are not reported.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  /// Asks for an advertisement to be loaded; onLoaded fires when one is.
  virtual void Load() = 0;
  /// True while a loaded advertisement waits to be shown.
  virtual bool IsReady() const = 0;
  /// Shows the loaded advertisement under a placement name; refused when none is ready.
  virtual void Show(const std::string& placement) = 0;

  AdEvent<AdInfo> onLoaded;
  AdEvent<AdInfo> onDisplayed;
};

/// The service itself: an engine module, so it lives across scenes.
class AdMediation : public EngineModule {
 public:
  /// Checks the integration and reports problems in the log; no result.
  virtual void SelfCheck() = 0;
  /// Starts the service for an application key; onInitialised fires when it is up.
  virtual void Initialise(const std::string& appKey, const std::optional<std::string>& userId) = 0;
  /// A new interstitial ad object for an ad unit; the caller owns it.
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;

  AdEvent<AdConfiguration> onInitialised;
};

/// The running engine's ad service; when none is installed (ads off, a bad build setting, a
/// test without one) a service that never has an advertisement ready.
AdMediation& Ads();

}  // namespace fd
