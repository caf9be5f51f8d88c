#pragma once
// Registers the interaction ray and the interaction contract with the type registry.
#include "platform/core/Reflection.h"

void RegisterInteractionComponents(fd::TypeRegistry& registry);
