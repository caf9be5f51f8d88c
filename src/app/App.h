#pragma once
#include "app/CommandLine.h"

namespace fd::app {

/// Sets up the engine for options and runs until the game quits; returns the exit code.
int Run(const Options& options);

/// Registers every component type of the engine and the game (one place for all of them).
void RegisterAllComponents();

}  // namespace fd::app
