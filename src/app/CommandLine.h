#pragma once
// The command line of fivedays.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fd::app {

struct Options {
  bool help = false, version = false;
  bool headless = false;
  bool view = false;                 ///< free-fly scene viewer
  bool vsync = true;
  bool fullscreen = false;
  bool ads = true;
  int frames = -1;                   ///< stop after this many frames (-1: run until quit)
  int scene = 0;
  std::optional<std::uint64_t> seed;
  std::string home;
  std::string checkScene;
  std::string screenshot;
  std::string record;                ///< write the run as a replay here at exit
  std::string replay;                ///< play this replay back
  std::string stats;                 ///< --stats: CSV file, or "-" for standard output
  bool overlay = false;              ///< --overlay: the F3 frame figures shown from the start
  int width = 1280, height = 720;
  int fpsCap = 0;
  /// --option KEY=VALUE, in order: options for this run only.
  std::vector<std::string> optionArgs;
  std::string bot;                   ///< "door", "garage" or "wander": a bot plays (empty: a person)
  double botMinutes = 30;            ///< the bot's bound on simulated time
  /// --bot-level N: the difficulty the bot plays, stored as the menu's slider stores it.
  std::optional<int> botLevel;
};

/// Parses argv; on a bad option returns nullopt and puts the message in error. --option values
/// are checked against the option keys (app::DefineOptions must have run).
std::optional<Options> Parse(const std::vector<std::string>& args, std::string* error);
/// The usage text printed by --help and after a bad option, with the option keys.
std::string Usage();

}  // namespace fd::app
