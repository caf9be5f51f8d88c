// fivedays: command line, window, the loop.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/OptionHooks.h"
#include "platform/core/LoadTimes.h"

// Defines the options, then parses the arguments without the program name. Bad arguments print the
// error and usage to stderr and return 2; help and version return 0 before the game runs. The
// timer lives until Run returns.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fd::app::DefineOptions();
  std::string error;
  auto options = fd::app::Parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "fivedays: %s\n%s", error.c_str(), fd::app::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(fd::app::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("fivedays %s\n", FIVEDAYS_VERSION);
    return 0;
  }
  fd::LoadTimer t("run");
  return fd::app::Run(*options);
}
