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
/// Before the window opens: has the first scene's file, once read, start its textures, sounds
/// and models on the pool, and the UI fonts load there too, so the load finds them made.
void AddStartPrefetches(Engine& engine);

}  // namespace fd::app
