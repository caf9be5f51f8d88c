#include "services/MediationScript.h"

#include "platform/core/Singleton.h"
#include "platform/services/AdSettings.h"

fd::Handle<MediationScript> MediationScript::Instance;

void MediationScript::Describe(fd::TypeBuilder<MediationScript>& t) {
  t.Field("id_interstitial", &MediationScript::id_interstitial);
  t.Op("ShowInterstitial", &MediationScript::ShowInterstitial);
  t.Op("LoadAD", &MediationScript::LoadAD);
}

void MediationScript::Awake() { fd::ClaimInstance(Instance, *this, fd::SingletonRule::AlwaysTake); }

void MediationScript::Start() {
  fd::AdMediation& ads = fd::Ads();
  const fd::AdSettings& build = fd::BuildAdSettings();
  ads.SelfCheck();
  ads.Initialise(build.appKey, std::nullopt);
  interstitial = ads.CreateInterstitial(build.interstitialAdUnitId);
  initialised_ = ads.onInitialised.Subscribe([this](const fd::AdConfiguration& c) { Inicialization(c); });
  loaded_ = interstitial->onLoaded.Subscribe([this](const fd::AdInfo& i) { OnLoad(i); });
  displayed_ = interstitial->onDisplayed.Subscribe([this](const fd::AdInfo& i) { OnShowInterstitial(i); });
}

void MediationScript::OnDestroy() {
  // The service outlives the scene; its events must not reach a destroyed component.
  initialised_.Reset();
  loaded_.Reset();
  displayed_.Reset();
  interstitial.reset();
}

void MediationScript::ShowInterstitial() {
  // Asked for before the first frame made the ad object (a volume entered in the first
  // physics step): nothing to show yet.
  if (!interstitial) return;
  if (!interstitial->IsReady()) interstitial->Load();
  interstitial->Show(id_interstitial);
}

void MediationScript::LoadAD() {
  if (interstitial) interstitial->Load();
}

void MediationScript::Inicialization(const fd::AdConfiguration&) { LoadAD(); }

void MediationScript::OnLoad(const fd::AdInfo&) {}

void MediationScript::OnShowInterstitial(const fd::AdInfo&) { LoadAD(); }
