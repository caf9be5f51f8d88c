/*
 * Keeps the wanted cursor visibility and lock and applies them through SDL, retrying once per
 * frame while they cannot take effect.
 */
#include "platform/input/Pointer.h"

#include <SDL2/SDL.h>

namespace fd {

namespace {
bool gVisible = true;
bool gLocked = false;
bool gPending = false;

void Apply() {
  // Without video or keyboard focus, the request waits for ApplyPendingPointer.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_GetKeyboardFocus()) {
    gPending = true;
    return;
  }
  SDL_SetRelativeMouseMode(gLocked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(gVisible ? SDL_ENABLE : SDL_DISABLE);
  gPending = false;
}
}  // namespace

void SetPointer(bool visible, bool locked) {
  gVisible = visible;
  gLocked = locked;
  Apply();
}

bool PointerVisible() { return gVisible; }
bool PointerLocked() { return gLocked; }

void detail::ApplyPendingPointer() {
  if (gPending) Apply();
}

}  // namespace fd
