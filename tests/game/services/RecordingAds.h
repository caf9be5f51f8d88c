/*
 * Replaces the ad service in tests with one that only takes notes. The service and the
 * advertisement it creates write to the same list, so a test can check the order of calls across
 * both. Whether an advertisement is ready is set by the test through a flag, and Take returns the
 * list and leaves it empty for the next check.
 */
#pragma once
// An ad service that writes down every call the game makes, in order, and fires its events
// only when the test says so.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AdMediation.h"
#include "platform/services/AdSettings.h"

namespace fd::test {

class RecordingAds : public AdMediation {
 public:
  class Ad : public InterstitialAd {
   public:
    explicit Ad(RecordingAds& owner) : owner_(owner) {}
    void Load() override { owner_.calls.push_back("Load"); }
    bool IsReady() const override {
      // A const method can still add to the log, because constness does not reach through the
      // reference.
      owner_.calls.push_back("IsReady");
      return owner_.ready;
    }
    void Show(const std::string& placement) override { owner_.calls.push_back("Show " + placement); }

   private:
    RecordingAds& owner_;
  };

  std::vector<std::string> calls;
  bool ready = false;
  // The latest advertisement created, borrowed: the caller of CreateInterstitial owns it, so this
  // pointer dangles once that owner lets it go.
  Ad* ad = nullptr;

  void SelfCheck() override { calls.push_back("SelfCheck"); }
  void Initialise(const std::string& appKey, const std::optional<std::string>& userId) override {
    // Compared, never printed.
    bool buildKey = appKey == BuildAdSettings().appKey;
    calls.push_back(std::string("Initialise ") + (buildKey ? "build key" : "other key") + (userId ? " with user" : " no user"));
  }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unit) override {
    calls.push_back(std::string("CreateInterstitial ") + (unit == BuildAdSettings().interstitialAdUnitId ? "build unit" : "other unit"));
    auto a = std::make_unique<Ad>(*this);
    ad = a.get();
    return a;
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace fd::test
