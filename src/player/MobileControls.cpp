/*
 * Switches a group of on-screen controls off and on again, skipping unassigned ones.
 */
#include "player/MobileControls.h"

#include "platform/core/Singleton.h"

void MobileControls::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::TakeIfFree); }

void MobileControls::DisableControles() {
  if (analogicObject) analogicObject->SetActive(false);
  if (crouchBtn) crouchBtn->SetActive(false);
  if (dropItemObj && dropItemObj->activeSelf()) {
    dropItemObj->SetActive(false);
    // Set only when the button was showing: a second disable finds it inactive and keeps the flag,
    // so the next enable still restores it.
    inUse = true;
  }
}

void MobileControls::EnableControles() {
  if (analogicObject) analogicObject->SetActive(true);
  if (crouchBtn) crouchBtn->SetActive(true);
  if (inUse) {
    if (dropItemObj) dropItemObj->SetActive(true);
    inUse = false;
  }
}

void MobileControls::ResetAnalogic() {
  if (rectTransformAnalogic) rectTransformAnalogic->SetLocalPosition(fd::Vec3::Zero());
}
