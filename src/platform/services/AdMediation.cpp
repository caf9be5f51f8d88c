#include "platform/services/AdMediation.h"

namespace fd {
namespace {

class NoInterstitial final : public InterstitialAd {
 public:
  void Load() override {}
  bool IsReady() const override { return false; }
  void Show(const std::string&) override {}
};

// What the game talks to when ads are off: it accepts every call and never has anything.
class NoAds final : public AdMediation {
 public:
  void SelfCheck() override {}
  void Initialise(const std::string&, const std::optional<std::string>&) override {}
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
    return std::make_unique<NoInterstitial>();
  }
};

}  // namespace

AdMediation& Ads() {
  if (Engine* engine = Engine::Current())
    if (AdMediation* service = engine->Module<AdMediation>()) return *service;
  static NoAds none;
  return none;
}

}  // namespace fd
