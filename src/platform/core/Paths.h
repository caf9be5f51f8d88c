#pragma once
// Where the game's files live. With a home folder set (--home DIR or FIVEDAYS_HOME) every
// file goes under it; otherwise the XDG folders are used.
#include <string>

namespace fd::paths {

/// Sets the home folder (empty: use the environment). Call before anything asks for a path.
void SetHome(const std::string& dir);
/// Folder for settings and options: DIR/config, else $XDG_CONFIG_HOME/fivedays, else ~/.config/fivedays.
std::string ConfigDir();
/// Puts settings and options in dir instead (a replay keeps the player's own untouched).
void SetConfigDir(const std::string& dir);
/// Folder for logs: DIR/state, else $XDG_STATE_HOME/fivedays, else ~/.local/state/fivedays.
std::string StateDir();
/// Folder for caches (the navigation mesh): DIR/cache, else $XDG_CACHE_HOME/fivedays, else ~/.cache/fivedays.
std::string CacheDir();
/// The assets folder: $FIVEDAYS_ASSETS, else the install prefix's data folder, else one next to
/// the executable or a folder above it, else the source tree's.
std::string AssetDir();
void SetAssetDir(const std::string& dir);

}  // namespace fd::paths
