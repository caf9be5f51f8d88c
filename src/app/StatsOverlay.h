#pragma once
// The F3 overlay: the game's own figures (FrameStats) in the window's top left corner.
#include <string>
#include <vector>

#include "platform/core/DrawList2D.h"

namespace fd::app {

/// Lays out lines of text as a 2D list over a dark box, at the top left.
void BuildStatsOverlay(const std::vector<std::string>& lines, DrawList2D& out);

}  // namespace fd::app
