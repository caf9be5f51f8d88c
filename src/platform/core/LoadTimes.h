#pragma once
// Wall-clock timers around the steps of a start-up and a scene load, printed to stderr when
// FIVEDAYS_LOAD_TIMES is set: how a slow load is taken apart without a profiler.
#include <chrono>

namespace fd {

class LoadTimer {
 public:
  /// what must outlive the timer (a string literal).
  explicit LoadTimer(const char* what);
  ~LoadTimer();
  LoadTimer(const LoadTimer&) = delete;
  LoadTimer& operator=(const LoadTimer&) = delete;

 private:
  const char* what_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace fd
