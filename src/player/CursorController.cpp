/*
 * Passes visibility and lock as opposites, so both never hold together.
 */
#include "player/CursorController.h"

#include "platform/input/Pointer.h"

void CursorController::SetCursor(bool _activated) { fd::SetPointer(_activated, !_activated); }
