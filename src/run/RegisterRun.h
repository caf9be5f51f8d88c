#pragma once
// Registers the run controller, the scene switcher, the front door and the cutscenes.
#include "platform/core/Reflection.h"

/// GameController, SceneController, DoorFrontEndGame, DirectorController, WakeUp and
/// PlaySoundAnimation. Also connects the Wife's catch to GameController and registers the
/// Wife's components with her gameController setting, so call it before (or instead of)
/// RegisterWifeComponents.
void RegisterRunComponents(fd::TypeRegistry& registry);
