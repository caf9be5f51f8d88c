/*
 * Turns the argument list into an Options value in one left-to-right pass that starts from the
 * struct's defaults. A repeated switch keeps its last value, while --option values pile up in
 * order. Each value is checked as it is read, and the first bad one ends the parse with a message
 * and no Options. Rules that join two switches wait until the pass is over, so their order on the
 * line does not matter. Both the usage text and the --option check draw on the keys held by
 * GameOptions.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "app/OptionHooks.h"
#include "platform/core/GameOptions.h"

namespace fd::app {
namespace {

// True only when the whole of s is a decimal number from lo to hi, both included. With "90s"
// from_chars reads 90 but stops at the s, so p is not e and the text is refused; an empty string,
// a leading space or a plus sign fails too. out may be changed even on false, so callers use it
// only after true.
bool ToInt(const std::string& s, long long lo, long long hi, long long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && out >= lo && out <= hi;
}

}  // namespace

// The switches are listed by hand, so one added to Parse has to be added here as well; the option
// keys follow from GameOptions.
std::string Usage() {
  return "usage: fivedays [options]\n"
         "  --headless            no window and no sound; fixed frame time, as fast as it can\n"
         "  --frames N            stop after N frames\n"
         "  --scene N             start in build index N (0 menu, 1 house)\n"
         "  --seed N              seed the random numbers so runs repeat\n"
         "  --home DIR            keep every file of the game under DIR\n"
         "  --size WxH            window size (default 1280x720)\n"
         "  --fullscreen          start in desktop fullscreen (F11 or Alt+Enter toggles)\n"
         "  --no-vsync            do not wait for the display's refresh\n"
         "  --fps-cap N           limit the frame rate to N\n"
         "  --screenshot FILE     write the last frame (see --frames) as a PNG and exit\n"
         "  --record FILE         write the run as a replay file at exit (seed, input, time steps)\n"
         "  --replay FILE         play a replay file back, headless or windowed; prints its state hashes\n"
         "  --stats FILE|-        write frame time, draw calls, binds and memory once a second (CSV)\n"
         "  --overlay             show the F3 frame figures from the start (F3 still toggles them)\n"
         "  --view                free-fly camera over the scene (N toggles the navigation mesh)\n"
         "  --ads on|off          turn the interstitial cards on or off\n"
         "  --bot door|garage|wander  a bot plays from the wake-up and prints one summary line\n"
         "  --bot-minutes N       the bot's bound on simulated minutes (default 30)\n"
         "  --bot-level 0|1|2     the difficulty the bot plays (from --scene 0 it moves the menu's slider)\n"
         "  --check-scene FILE    check a scene and every file it names, then exit (non-zero with a message when bad)\n"
         "  --option KEY=VALUE    set an option for this run only, not saved (repeatable)\n"
         "  --version             print the version and exit\n"
         "  --help                print this text and exit\n"
         "option keys (kept in options.txt; the options screen sets them too):\n" +
         GameOptions::Get().HelpText();
}

// args starts at the first switch, without the program's name. error may be null.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](const std::string& m) -> std::optional<Options> {
    if (error) *error = m;
    return std::nullopt;
  };
  // Scene 0 is both the default and a valid choice, so o.scene alone cannot tell whether --scene
  // was given.
  bool sceneGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, which lets "--stats -" through, and moves i
    // so that the loop does not read it again as a switch. The reference a still names the switch
    // itself.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    // These switches do not end the pass: a bad argument after --help still makes Parse fail.
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--view") o.view = true;
    else if (a == "--no-vsync") o.vsync = false;
    else if (a == "--overlay") o.overlay = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--frames") {
      // The lower bound keeps -1, the mark for no limit, out of reach, and the upper one fits an
      // int.
      if (!value(v) || !ToInt(v, 0, 1000000000, n)) return fail("--frames needs a whole number");
      o.frames = static_cast<int>(n);
    } else if (a == "--scene") {
      if (!value(v) || !ToInt(v, 0, 1000, n)) return fail("--scene needs a build index");
      o.scene = static_cast<int>(n);
      sceneGiven = true;
    } else if (a == "--seed") {
      if (!value(v) || !ToInt(v, 0, (1LL << 62), n)) return fail("--seed needs a whole number");
      o.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--home") {
      // An empty value is refused here and for the file switches below, since an empty field means
      // the switch was not given.
      if (!value(o.home) || o.home.empty()) return fail("--home needs a folder");
    } else if (a == "--check-scene") {
      if (!value(o.checkScene) || o.checkScene.empty()) return fail("--check-scene needs a file");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file");
    } else if (a == "--record") {
      if (!value(o.record) || o.record.empty()) return fail("--record needs a file");
    } else if (a == "--replay") {
      if (!value(o.replay) || o.replay.empty()) return fail("--replay needs a file");
    } else if (a == "--stats") {
      if (!value(o.stats) || o.stats.empty()) return fail("--stats needs a file, or - for the terminal");
    } else if (a == "--fps-cap") {
      if (!value(v) || !ToInt(v, 1, 1000, n)) return fail("--fps-cap needs a number from 1 to 1000");
      o.fpsCap = static_cast<int>(n);
    } else if (a == "--ads") {
      if (!value(v) || (v != "on" && v != "off")) return fail("--ads takes on or off");
      o.ads = v == "on";
    } else if (a == "--option") {
      if (!value(v)) return fail("--option needs KEY=VALUE, for example --option fov=90");
      // CheckOptionArgs writes its message without a null test, so it gets a local string rather
      // than error.
      std::string why;
      if (!CheckOptionArgs({v}, &why)) return fail(why);
      o.optionArgs.push_back(v);
    } else if (a == "--bot") {
      if (!value(v) || (v != "door" && v != "garage" && v != "wander")) return fail("--bot takes door, garage or wander");
      o.bot = v;
    } else if (a == "--bot-minutes") {
      if (!value(v) || !ToInt(v, 1, 100000, n)) return fail("--bot-minutes needs a whole number of minutes");
      o.botMinutes = static_cast<double>(n);
    } else if (a == "--bot-level") {
      if (!value(v) || !ToInt(v, 0, 2, n)) return fail("--bot-level takes 0, 1 or 2");
      o.botLevel = static_cast<int>(n);
    } else if (a == "--size") {
      long long w = 0, h = 0;
      auto x = value(v) ? v.find('x') : std::string::npos;
      // For 1280x720 the x is at 4, giving "1280" and "720". A missing value counts as a missing
      // x, and 800x600x2 fails because "600x2" is not a whole number.
      if (x == std::string::npos || !ToInt(v.substr(0, x), 160, 16384, w) || !ToInt(v.substr(x + 1), 120, 16384, h))
        return fail("--size needs WxH, for example 1280x720");
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  // Tests whether a level was given, not whether it is above zero, so --bot-level 0 without --bot
  // is refused too.
  if (o.botLevel && o.bot.empty()) return fail("--bot-level needs --bot");
  // A bot plays from the wake-up unless told to start elsewhere.
  if (!o.bot.empty() && !sceneGiven) o.scene = 1;
  return o;
}

}  // namespace fd::app
