#pragma once
// The ad service's two build settings: the application key and the interstitial ad unit.
// They come from the CMake cache (FIVEDAYS_AD_APP_KEY, FIVEDAYS_AD_UNIT_ID) and are never
// printed or logged, not even when they are wrong.
#include <string>
#include <string_view>

namespace fd {

struct AdSettings {
  std::string appKey;                ///< 9 lowercase hexadecimal digits
  std::string interstitialAdUnitId;  ///< 16 lowercase letters and digits
};

/// The values this build was configured with.
const AdSettings& BuildAdSettings();
bool IsAppKeyFormat(std::string_view key);
bool IsAdUnitIdFormat(std::string_view id);
/// Empty when both values fit their formats; otherwise what is wrong, naming the setting
/// and its format but never its value.
std::string CheckAdSettings(const AdSettings& settings);

}  // namespace fd
