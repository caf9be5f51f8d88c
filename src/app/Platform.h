#pragma once
// Registers every component type and adds every engine service, in one place.
#include <future>
#include <memory>

#include "app/CommandLine.h"

namespace fd {
class AudioDevice;
class Engine;
class Window;
}  // namespace fd

namespace fd::app {

/// Registers every component type of the engine and the game.
void RegisterAllComponents();
/// Adds the per-scene systems and engine modules; window is null when headless.
void InstallPlatform(Engine& engine, const Options& options, Window* window);
/// Same, with the sound device OpenAudioEarly opened (null: opened here).
void InstallPlatform(Engine& engine, const Options& options, Window* window, std::unique_ptr<AudioDevice> audio);
/// Opens the sound device on a thread of its own (it takes milliseconds and needs nothing of
/// the window), for InstallPlatform to take; an invalid future where there is no sound.
std::future<std::unique_ptr<AudioDevice>> OpenAudioEarly(const Options& options);
/// Before the window opens: has the first scene's file, once read, start its textures, sounds
/// and models on the pool, and the UI fonts load there too, so the load finds them made.
void AddStartPrefetches(Engine& engine);

}  // namespace fd::app
