#pragma once
// Registers the player's input components with the type registry.
#include "platform/core/Reflection.h"

void RegisterPlayerInputComponents(fd::TypeRegistry& registry);
