/*
 * Times a scope: construction stores the start, destruction prints the milliseconds elapsed since.
 */
#include "platform/core/LoadTimes.h"

#include <cstdio>
#include <cstdlib>

namespace fd {
namespace {
bool Enabled() {
  // Read once per process, so a timer's constructor and destructor agree and start_ is set before
  // use.
  static const bool on = std::getenv("FIVEDAYS_LOAD_TIMES") != nullptr;
  return on;
}
}  // namespace

LoadTimer::LoadTimer(const char* what) : what_(what) {
  if (Enabled()) start_ = std::chrono::steady_clock::now();
}

LoadTimer::~LoadTimer() {
  if (!Enabled()) return;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  std::fprintf(stderr, "load-time %-24s %8.1f ms\n", what_, ms);
}

}  // namespace fd
