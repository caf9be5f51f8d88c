/*
 * Spends its one chance on the player's first entry: canCheck drops before the advertisement is
 * requested, and the whole object is destroyed four seconds later, even when no MediationScript is
 * live.
 */
#include "services/TriggerADS.h"

#include "names/Names.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "services/MediationScript.h"

void TriggerADS::OnTriggerEnter(fd::Collider& other) {
  if (other.gameObject().tag != fd::names::tag::kPlayer || !canCheck) return;
  canCheck = false;
  if (MediationScript* ads = MediationScript::Instance.Get()) {
    ads->LoadAD();
    ads->ShowInterstitial();
  }
  Destroy(&gameObject(), 4.0f);
}
