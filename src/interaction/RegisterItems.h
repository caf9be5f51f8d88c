#pragma once
// Registers the carried items and hiding places with the type registry.
#include "platform/core/Reflection.h"

/// PickupItem, DropObject, HideScript.
void RegisterItemComponents(fd::TypeRegistry& registry);
