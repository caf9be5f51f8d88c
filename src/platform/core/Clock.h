#pragma once
// The game clock: one per process, advanced once per frame by the engine.
#include <cstdint>

namespace fd {

class Clock {
 public:
  /// Length of one physics step in game-clock seconds.
  static constexpr float kFixedDeltaTime = 0.02f;
  /// Longest real frame the clock accepts, so a stall cannot spiral into many physics steps.
  static constexpr float kMaximumDeltaTime = 0.25f;

  /// 1 in play, 0 while paused; any value >= 0 works. Lives for the whole process.
  float timeScale = 1.0f;

  /// Scaled seconds of the current frame.
  float deltaTime() const { return deltaTime_; }
  /// Real seconds of the current frame (clamped), not scaled.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Scaled seconds since the program started, 32-bit as game code reads it.
  float time() const { return static_cast<float>(time_); }
  /// Scaled seconds since start in full precision, for schedulers.
  double timeAsDouble() const { return time_; }
  /// Unscaled seconds since start.
  double unscaledTime() const { return unscaledTime_; }
  /// Frames since the program started (not scaled).
  int frameCount() const { return frameCount_; }
  /// Physics steps owed by the current frame.
  int fixedStepsThisFrame() const { return fixedSteps_; }

  /// Starts a new frame of realSeconds (clamped to [0, kMaximumDeltaTime]).
  void BeginFrame(float realSeconds);
  /// Puts the clock back at zero; for tests and a fresh engine.
  void Reset();

 private:
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double time_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
  int frameCount_ = 0, fixedSteps_ = 0;
};

/// The process-wide game clock.
Clock& GameClock();

}  // namespace fd
