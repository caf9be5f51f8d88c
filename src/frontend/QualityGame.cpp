/*
 * Ties three toggles to graphics presets 0, 1 and 2. Start puts them in one group, connects each
 * to its method and then selects Medium.
 */
#include "frontend/QualityGame.h"

#include "platform/render/QualitySettings.h"
#include "platform/ui/Toggle.h"

void QualityGame::Describe(fd::TypeBuilder<QualityGame>& t) {
  t.Field("toggleGroup", &QualityGame::toggleGroup);
  t.Field("toggleLow", &QualityGame::toggleLow);
  t.Field("toggleMedium", &QualityGame::toggleMedium);
  t.Field("toggleHigh", &QualityGame::toggleHigh);
  t.Op("Low", &QualityGame::Low);
  t.Op("Medium", &QualityGame::Medium);
  t.Op("High", &QualityGame::High);
}

void QualityGame::Start() {
  fd::ToggleGroup* group = toggleGroup.Get();
  // Grouping comes before the listeners are added, so a change made by joining the group does not
  // reach them.
  for (fd::Toggle* t : {toggleLow.Get(), toggleMedium.Get(), toggleHigh.Get()})
    if (t) t->SetGroup(group);
  // The listeners hold this component's address, so it must live as long as the toggles can fire.
  if (fd::Toggle* t = toggleLow.Get()) t->onValueChanged.AddListener([this](const fd::Arg&) { Low(true); });
  if (fd::Toggle* t = toggleMedium.Get()) t->onValueChanged.AddListener([this](const fd::Arg&) { Medium(true); });
  if (fd::Toggle* t = toggleHigh.Get()) t->onValueChanged.AddListener([this](const fd::Arg&) { High(true); });
  if (fd::Toggle* t = toggleMedium.Get()) t->SetIsOn(true);
  // Set directly as well, so the preset is 1 even when toggleMedium is empty.
  fd::QualitySettings::SetQualityLevel(1);
}

void QualityGame::Low(bool) { fd::QualitySettings::SetQualityLevel(0); }
void QualityGame::Medium(bool) { fd::QualitySettings::SetQualityLevel(1); }
void QualityGame::High(bool) { fd::QualitySettings::SetQualityLevel(2); }
