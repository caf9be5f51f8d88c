// The bot as the command line starts it: straight into the house at a given level, or from
// the menu, where it sets the level on the slider by keys and presses Play.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Ran {
  int exitCode = -1;
  std::string out;
};

Ran RunBot(const std::string& args) {
  const std::string home = std::filesystem::temp_directory_path() / ("fivedays-bot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::string cmd = std::string("'") + FIVEDAYS_BINARY + "' --headless --home '" + home + "' " + args + " 2>/dev/null";
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::filesystem::remove_all(home);
  return r;
}

// The summary names the level the house applied; the menu's own default is 1, so 0 and 2
// from the menu show the slider moved both ways.
TEST(BotCommand, PlaysTheLevelItIsGivenFromTheHouseOrFromTheMenu) {
  struct Case {
    const char* args;
    const char* level;
  } cases[] = {
      {"--bot door --bot-level 2 --bot-minutes 1 --seed 4", " level=2 "},
      {"--scene 0 --bot garage --bot-level 0 --bot-minutes 1 --seed 4", " level=0 "},
      {"--scene 0 --bot door --bot-level 2 --bot-minutes 1 --seed 4", " level=2 "},
  };
  for (const Case& c : cases) {
    Ran r = RunBot(c.args);
    SCOPED_TRACE(c.args);
    EXPECT_LE(r.exitCode, 1) << r.out;
    ASSERT_NE(r.out.find("bot: route="), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.level), std::string::npos) << r.out;
  }
}

}  // namespace
