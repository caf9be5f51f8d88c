#pragma once
#include "app/CommandLine.h"

namespace fd::app {

/// Sets up the engine for options and runs until the game quits; returns the exit code.
int Run(const Options& options);

}  // namespace fd::app
