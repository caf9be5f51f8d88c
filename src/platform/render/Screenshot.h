#pragma once
// Reading the drawn frame back: for --screenshot and for tests that check pixels. Call after
// the frame is drawn and before Window::Swap.
#include <string>

#include "platform/core/DrawList2D.h"

namespace fd {

/// The back buffer as an RGBA picture, rows top to bottom (window size).
Image2D ReadFrame();
/// Writes an RGBA picture as PNG; false with the reason in error.
bool WritePng(const Image2D& image, const std::string& path, std::string* error = nullptr);
/// ReadFrame then WritePng.
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

}  // namespace fd
