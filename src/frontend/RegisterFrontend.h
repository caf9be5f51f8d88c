#pragma once
#include "platform/core/Reflection.h"

/// The front end's components: the menu, graphics quality, the seasonal theme, on-screen aids.
void RegisterFrontendComponents(fd::TypeRegistry& registry);
