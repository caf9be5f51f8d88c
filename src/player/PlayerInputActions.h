#pragma once
// The player's action map document (JSON), compiled into the program: the map "Player" with
// its five actions and thirteen bindings. InputSystem builds its action set from it.
#include <string_view>

extern const std::string_view kPlayerInputActions;
