// Linked into every test process. Before main it sets what a test run needs unless the caller
// already chose otherwise: no window on screen, no sound device, two rasteriser threads, and a
// home folder of the process's own, so a test never reads or writes the real home's settings and
// caches and tests run side by side never share a settings store. The home goes at exit.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestDefaults {
  std::string madeHome;

  TestDefaults() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    const char* home = std::getenv("FIVEDAYS_HOME");
    if (home && *home) return;
    std::string dir = (std::filesystem::temp_directory_path() / "fivedays-test-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    madeHome = dir;
    setenv("FIVEDAYS_HOME", madeHome.c_str(), 1);
  }

  ~TestDefaults() {
    if (madeHome.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(madeHome, ec);
  }
};

const TestDefaults defaults;

}  // namespace
