#pragma once
// The mouse pointer: shown or hidden, free or locked to the middle of the window. Locking uses
// SDL's relative mouse mode, so motion keeps arriving at the window's edge. Headless (no video)
// only the wish is kept, and it is applied once a window exists.
namespace fd {

void SetPointer(bool visible, bool locked);
bool PointerVisible();
bool PointerLocked();

namespace detail {
/// Applies a wish made before the window existed; InputDevices calls it every frame.
void ApplyPendingPointer();
}  // namespace detail

}  // namespace fd
