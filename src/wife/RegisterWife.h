#pragma once
// Registers the Wife's components with the type registry.
#include "platform/core/Reflection.h"

/// WifeIA, WayPoints, MusicController, ViewWife, NoiseScript, CheckDoorWife, LooktToPlayer.
void RegisterWifeComponents(fd::TypeRegistry& registry);
