#pragma once
// The local advertisements: full-screen cards about the game, listed in assets/ads/cards.json
// (a title, a line of text, an accent colour and a picture recipe) and painted at load.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/Math.h"

namespace fd {

struct AdCard {
  std::string name;   ///< reported as the advertisement's creative
  std::string art;    ///< one of AdCardArtNames()
  std::string title;
  std::string line;
  Rgba accent{0.72f, 0.1f, 0.08f, 1};
  std::shared_ptr<const Image2D> picture;  ///< null until painted (headless runs never paint)
};

/// The catalogue's place under the assets folder.
inline constexpr std::string_view kAdCardsAsset = "ads/cards.json";

/// Reads a catalogue file; empty with the reason in error when it is missing, malformed or
/// names a picture recipe that does not exist.
std::vector<AdCard> LoadAdCards(const std::string& file, std::string* error = nullptr);
/// The picture recipes.
const std::vector<std::string>& AdCardArtNames();
/// Paints a recipe at a size; null for an unknown name.
std::shared_ptr<Image2D> PaintAdCardArt(std::string_view art, Rgba accent, int width, int height);

}  // namespace fd
