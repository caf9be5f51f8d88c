/*
 * Start puts the slider at 1, stores that level and then listens for moves; from there
 * OnLevelChanged stores each new level and refreshes the label.
 */
#include "hazards/LevelManager.h"

#include "names/Names.h"
#include "platform/core/SettingsStore.h"

void LevelManager::Start() {
  fd::Slider* slider = sliderLevel.Get();
  if (!slider) return;
  // Before the handler is subscribed, so this stores nothing by itself.
  slider->SetValue(1.0f);
  SetTextLevelInfo(slider->value());
  fd::SettingsStore& store = fd::Settings();
  // The whole store goes, not just the level, so the new level has to be written after this.
  if (store.HasKey(fd::names::key::kLevel)) store.DeleteAll();
  store.SetFloat(fd::names::key::kLevel, slider->value());
  fd::Handle<LevelManager> self(this);
  slider->onValueChanged.AddListener([self](const fd::Arg& v) {
    if (LevelManager* m = self.Get(); m && std::holds_alternative<float>(v)) m->OnLevelChanged(std::get<float>(v));
  });
}

void LevelManager::OnLevelChanged(float level) {
  fd::Settings().SetFloat(fd::names::key::kLevel, level);
  SetTextLevelInfo(level);
}

void LevelManager::SetTextLevelInfo(float level) {
  fd::Text* label = textLevelInfo.Get();
  if (!label) return;
  // Exact comparison suits whole-number levels: 2.0 shows the hard text, while 0.5 matches nothing
  // and leaves the label as it was.
  if (level == 0.0f)
    label->SetText(easy);
  else if (level == 1.0f)
    label->SetText(normal);
  else if (level == 2.0f)
    label->SetText(hard);
}
