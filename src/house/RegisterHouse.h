#pragma once
// Registers the house fixtures (doors, wardrobe doors, drawers) with the type registry.
#include "platform/core/Reflection.h"

void RegisterHouseComponents(fd::TypeRegistry& registry);
