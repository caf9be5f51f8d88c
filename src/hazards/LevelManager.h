#pragma once
// LevelManager: the menu's difficulty slider and the text under it. Every menu opening puts
// the level back to 1 (clearing the store first when it already held a level).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class LevelManager : public fd::Component {
 public:
  fd::Handle<fd::Slider> sliderLevel;
  fd::Handle<fd::Text> textLevelInfo;
  const std::string easy =
      "She follows you slowly and doesn't listen. The floor of the house does not make noise and has no traps.";
  const std::string normal =
      "She follows you a little faster and listens. There are some traps around the house and the floor makes noise.";
  const std::string hard =
      "She follows you fast and listens. The floor is noisy and there are many traps around the house.";

  void Start() override;

  static void Describe(fd::TypeBuilder<LevelManager>& t) {
    t.Field("sliderLevel", &LevelManager::sliderLevel);
    t.Field("textLevelInfo", &LevelManager::textLevelInfo);
  }

 private:
  void SetTextLevelInfo(float level);
  void OnLevelChanged(float level);
};
