#pragma once
// The three outside links, build settings from the CMake cache (FIVEDAYS_LINK_RATE_GAME,
// FIVEDAYS_LINK_YOUTUBE, FIVEDAYS_LINK_MY_GAMES).
#include <string>

namespace fd {

struct LinkSettings {
  std::string rateGame;  ///< the game's store page
  std::string youtube;   ///< the maker's channel page
  std::string myGames;   ///< the store page listing the maker's games
};

/// The values this build was configured with.
const LinkSettings& BuildLinkSettings();

}  // namespace fd
