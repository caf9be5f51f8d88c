#pragma once
// How a card looks on screen: its picture filling the screen, the title and line over a dark
// fade, an "Ad" badge, and the close control that fills up while the card cannot be closed.
#include "platform/core/DrawList2D.h"
#include "platform/services/AdCard.h"

namespace fd {

/// Rebuilds out for a width x height screen; closeProgress runs from 0 to 1, and at 1 the
/// card can be closed. A card with no picture draws on black.
void DrawAdCard(const AdCard& card, int width, int height, float closeProgress, DrawList2D& out);

}  // namespace fd
