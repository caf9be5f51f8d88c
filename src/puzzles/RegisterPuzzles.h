#pragma once
// Registers the puzzle components.
#include "platform/core/Reflection.h"

void RegisterPuzzleComponents(fd::TypeRegistry& registry);
