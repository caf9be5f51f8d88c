#pragma once
// MediationScript: starts the ad service, owns the one interstitial ad object, keeps an
// advertisement loaded and shows one when the run controller or a TriggerADS asks.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/services/AdMediation.h"

class MediationScript : public fd::Component {
 public:
  /// The ad service's interstitial object, made on the first frame and owned for life.
  std::unique_ptr<fd::InterstitialAd> interstitial;
  /// Placement name passed when an advertisement is shown; may be empty.
  std::string id_interstitial;
  /// The most recently created MediationScript.
  static fd::Handle<MediationScript> Instance;

  static void Describe(fd::TypeBuilder<MediationScript>& t);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Shows an advertisement now, asking for a load first when none is ready.
  void ShowInterstitial();
  /// Asks the service to load an advertisement.
  void LoadAD();
  /// The service initialised: ask for a load.
  void Inicialization(const fd::AdConfiguration& configuration);
  /// An advertisement loaded: nothing to do.
  void OnLoad(const fd::AdInfo& adInfo);
  /// An advertisement was displayed: ask for the next one.
  void OnShowInterstitial(const fd::AdInfo& adInfo);

 private:
  fd::AdSubscription initialised_, loaded_, displayed_;
};
