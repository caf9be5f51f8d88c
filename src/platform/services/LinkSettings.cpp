#include "platform/services/LinkSettings.h"

// CMake hands the addresses over as byte lists, so no quoting in a value can break the build.
#ifndef FIVEDAYS_LINK_RATE_BYTES
#define FIVEDAYS_LINK_RATE_BYTES
#endif
#ifndef FIVEDAYS_LINK_YOUTUBE_BYTES
#define FIVEDAYS_LINK_YOUTUBE_BYTES
#endif
#ifndef FIVEDAYS_LINK_GAMES_BYTES
#define FIVEDAYS_LINK_GAMES_BYTES
#endif

namespace fd {
namespace {
constexpr char kRate[] = {FIVEDAYS_LINK_RATE_BYTES 0};
constexpr char kYoutube[] = {FIVEDAYS_LINK_YOUTUBE_BYTES 0};
constexpr char kGames[] = {FIVEDAYS_LINK_GAMES_BYTES 0};
}  // namespace

const LinkSettings& BuildLinkSettings() {
  static const LinkSettings s{kRate, kYoutube, kGames};
  return s;
}

}  // namespace fd
