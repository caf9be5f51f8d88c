#pragma once
// One number for the state a replay must reproduce: the player, the Wife, every item and
// door (everything the player can use), the day and the game clock.
#include <cstdint>

namespace fd {
class Scene;
}

namespace fd::app {

/// FNV-1a over the bits of that state; the same state gives the same number on every run.
std::uint64_t StateHash(const Scene* scene);

}  // namespace fd::app
