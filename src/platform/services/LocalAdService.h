#pragma once
// Our own ad provider: interstitials are full-screen cards about the game, loaded from local
// assets. While a card is up the game is suspended, as a phone app is when an advertisement
// covers it, until the player closes the card (click, tap, Esc or the gamepad's east button),
// which becomes possible after one second of real time. Headless runs close each card on the
// next frame instead. Events are delivered at the start of a later frame, as a real service's
// callbacks arrive.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/AdCard.h"
#include "platform/services/AdMediation.h"

namespace fd {

class LocalAdService : public AdMediation {
 public:
  enum class Presentation {
    Cards,           ///< drawn over the game; the player closes it
    CloseNextFrame,  ///< headless: shown for one frame, then closed
  };
  struct Options {
    Presentation presentation = Presentation::Cards;
    /// Paint the pictures (on a worker thread); headless runs and logic tests do not.
    bool paint = true;
    /// Real seconds, for the one-second rule; the engine's realTime() when empty.
    std::function<double()> realClock;
  };
  static constexpr double kCloseAfterSeconds = 1.0;
  static constexpr int kPictureWidth = 960, kPictureHeight = 540;

  LocalAdService(Engine& engine, Options options);
  ~LocalAdService() override;

  void SelfCheck() override;
  void Initialise(const std::string& appKey, const std::optional<std::string>& userId) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;

  /// Delivers due events, finishes loads, and closes the card when the player asks.
  void BeginFrame() override;
  /// Draws the card over the frame (cards mode, with a renderer).
  void EndFrame() override;

  const Options& options() const { return options_; }
  /// A card covers the game.
  bool showing() const { return shown_.has_value(); }
  /// The card up now may be closed.
  bool closable() const;
  /// The card up now, or null.
  const AdCard* shownCard() const { return shown_ ? &shown_->card : nullptr; }
  /// Cards shown so far.
  int shownCount() const { return shownCount_; }

 private:
  class Interstitial;
  friend class Interstitial;
  struct AdState {
    enum class Step { Idle, Queued, Painting, Ready };
    Interstitial* ad = nullptr;
    std::string unit;
    Step step = Step::Idle;
    AdCard card;  // the one loading or loaded
    std::shared_future<std::shared_ptr<const Image2D>> picture;
  };
  struct Pending {
    enum class Kind { Initialised, Load, Displayed } kind;
    std::uint32_t ad = 0;
    AdInfo info;
  };
  struct Shown {
    AdCard card;
    double at = 0;
    std::uint64_t frame = 0;
    bool pointerVisible = true, pointerLocked = false;  // the game's, put back on close
  };
  // Calls from the ad objects.
  void RequestLoad(std::uint32_t ad);
  bool IsReady(std::uint32_t ad) const;
  void Show(std::uint32_t ad, const std::string& placement);
  void Forget(std::uint32_t ad);

  void StartLoad(std::uint32_t ad);
  void FinishLoad(std::uint32_t ad);
  void Close();
  bool PlayerAsksToClose() const;
  double Now() const;

  Engine& engine_;
  Options options_;
  std::shared_ptr<LocalAdService*> link_;  // ad objects hold it weakly: they may outlive us
  std::unordered_map<std::uint32_t, AdState> ads_;
  std::uint32_t nextAd_ = 1;
  std::vector<Pending> pending_;
  bool initialised_ = false;
  std::size_t nextCard_ = 0;
  std::unordered_map<std::string, std::shared_future<std::shared_ptr<const Image2D>>> pictures_;
  std::optional<Shown> shown_;
  int shownCount_ = 0;
  std::uint64_t frame_ = 0;
  DrawList2D drawList_;
};

}  // namespace fd
