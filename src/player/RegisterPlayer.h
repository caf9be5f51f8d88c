#pragma once
// Registers the player's controller, body animation, presentation and touch components.
#include "platform/core/Reflection.h"

void RegisterPlayerComponents(fd::TypeRegistry& registry);
