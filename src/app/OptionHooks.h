#pragma once
// The player's options at start and while the game runs: read before the first frame, the
// command line's --option values laid over them for this run, then each option watched by the
// engine part it drives (sound, picture, view, window, pad).
#include "app/CommandLine.h"

namespace fd {
class Engine;
class SettingsStore;
class Window;
}  // namespace fd

namespace fd::app {

/// Defines every option key (before the command line is read: --help lists them).
void DefineOptions();
/// Checks each --option KEY=VALUE; false with the message for the first bad one.
bool CheckOptionArgs(const std::vector<std::string>& args, std::string* error);
/// Loads options.txt (or store), lays the command line over it and watches the options for
/// the run.
void StartOptions(Engine& engine, const Options& options, Window* window, SettingsStore* store = nullptr);
/// After the window's own keys (F11, Alt+Enter) switched fullscreen, the option follows.
void SyncWindowOptions(const Window& window);
/// Stops every watch StartOptions made (the engine is going away).
void StopOptions();

}  // namespace fd::app
