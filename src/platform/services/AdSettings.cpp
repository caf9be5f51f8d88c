#include "platform/services/AdSettings.h"

// The only file that sees the values. CMake hands them over as lists of byte values, so
// no quoting in a value can break the build and the compile line shows no plain text.
#ifndef FIVEDAYS_AD_APP_KEY_BYTES
#define FIVEDAYS_AD_APP_KEY_BYTES
#endif
#ifndef FIVEDAYS_AD_UNIT_ID_BYTES
#define FIVEDAYS_AD_UNIT_ID_BYTES
#endif

namespace fd {
namespace {

constexpr char kAppKey[] = {FIVEDAYS_AD_APP_KEY_BYTES 0};
constexpr char kAdUnitId[] = {FIVEDAYS_AD_UNIT_ID_BYTES 0};

bool AllOf(std::string_view s, std::size_t length, bool (*ok)(char)) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsLowerAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

}  // namespace

const AdSettings& BuildAdSettings() {
  static const AdSettings settings{kAppKey, kAdUnitId};
  return settings;
}

bool IsAppKeyFormat(std::string_view key) { return AllOf(key, 9, IsLowerHex); }
bool IsAdUnitIdFormat(std::string_view id) { return AllOf(id, 16, IsLowerAlnum); }

std::string CheckAdSettings(const AdSettings& s) {
  std::string problem;
  if (!IsAppKeyFormat(s.appKey)) problem = "the application key (FIVEDAYS_AD_APP_KEY) is not 9 lowercase hexadecimal digits";
  if (!IsAdUnitIdFormat(s.interstitialAdUnitId)) {
    if (!problem.empty()) problem += "; ";
    problem += "the ad unit (FIVEDAYS_AD_UNIT_ID) is not 16 lowercase letters and digits";
  }
  return problem;
}

}  // namespace fd
