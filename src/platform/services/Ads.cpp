/*
 * Adds a LocalAdService to the engine when ads are enabled and the build settings pass their
 * format check; otherwise it returns early, leaving Ads() to answer with its service that never
 * has anything.
 */
#include "platform/services/Ads.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/AdSettings.h"
#include "platform/services/LocalAdService.h"

namespace fd {

void InstallAds(Engine& engine, bool enabled, bool headless) {
  if (!enabled) {
    log::Info("ads: off");
    return;
  }
  std::string problem = CheckAdSettings(BuildAdSettings());
  if (!problem.empty()) {
    log::Warning("ads: off, because " + problem);
    return;
  }
  LocalAdService::Options o;
  o.presentation = headless ? LocalAdService::Presentation::CloseNextFrame : LocalAdService::Presentation::Cards;
  // With no screen to show them, painting pictures would be wasted work.
  o.paint = !headless;
  engine.AddModule(std::make_unique<LocalAdService>(engine, std::move(o)));
}

}  // namespace fd
