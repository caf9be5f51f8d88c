/*
 * Works out the game's folders afresh on each call, from overrides kept in function-local strings
 * and then from the environment. A setter therefore affects later calls but not paths already
 * handed out, and passing it an empty string removes the override.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace fd::paths {
namespace {

std::string& Home() {
  static std::string home;
  return home;
}
std::string& Config() {
  static std::string config;
  return config;
}
std::string& Assets() {
  static std::string assets;
  return assets;
}

// A variable that is set but empty counts as unset.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  if (!Home().empty()) return Home();
  return Env("FIVEDAYS_HOME");
}

// With home "/g" and sub "state" the result is "/g/state", without the game's name. Otherwise the
// variable, or HOME plus fallback, gets "/fivedays" appended.
std::string Xdg(const char* var, const char* fallback, const char* sub) {
  std::string home = HomeFolder();
  if (!home.empty()) return home + "/" + sub;
  std::string base = Env(var);
  if (base.empty()) base = Env("HOME") + fallback;
  return base + "/fivedays";
}

}  // namespace

void SetHome(const std::string& dir) { Home() = dir; }
std::string ConfigDir() { return Config().empty() ? Xdg("XDG_CONFIG_HOME", "/.config", "config") : Config(); }
void SetConfigDir(const std::string& dir) { Config() = dir; }
std::string StateDir() { return Xdg("XDG_STATE_HOME", "/.local/state", "state"); }
std::string CacheDir() { return Xdg("XDG_CACHE_HOME", "/.cache", "cache"); }

void SetAssetDir(const std::string& dir) { Assets() = dir; }

std::string AssetDir() {
  if (!Assets().empty()) return Assets();
  std::string env = Env("FIVEDAYS_ASSETS");
  if (!env.empty()) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Installed: PREFIX/bin/fivedays reads PREFIX/share/fivedays/assets.
    auto installed = (exe.parent_path() / FIVEDAYS_BIN_TO_DATA / "assets").lexically_normal();
    // The scenes subfolder is the test, so an unrelated folder called assets isn't picked up.
    if (std::filesystem::is_directory(installed / "scenes", ec)) return installed.string();
    // Climbs from the executable's folder and stops before the filesystem root, which lets a build
    // folder inside the source tree find its assets.
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (std::filesystem::is_directory(dir / "assets" / "scenes", ec)) return (dir / "assets").string();
    }
  }
  return std::string(FIVEDAYS_SOURCE_DIR) + "/assets";
}

}  // namespace fd::paths
