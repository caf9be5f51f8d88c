#pragma once
// Registers every component type and adds every engine service, in one place.
#include "app/CommandLine.h"

namespace fd {
class Engine;
class Window;
}  // namespace fd

namespace fd::app {

/// Registers every component type of the engine and the game.
void RegisterAllComponents();
/// Adds the per-scene systems and engine modules; window is null when headless.
void InstallPlatform(Engine& engine, const Options& options, Window* window);

}  // namespace fd::app
