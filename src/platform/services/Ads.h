#pragma once
// Wiring of the ad service for the app.
namespace fd {

class Engine;

/// Adds the local ad provider as an engine module: cards the player closes, or with headless
/// true cards that close on the next frame. With enabled false (--ads off), or when the
/// build's ad settings are malformed (a warning says which, never the value), nothing is
/// added, and the game's show requests find nothing ready. Call after the input devices are
/// added, so the provider reads each frame's input after they sample it.
void InstallAds(Engine& engine, bool enabled, bool headless);

}  // namespace fd
