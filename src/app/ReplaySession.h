#pragma once
// ReplaySession: keeps every frame of the run in memory (so a crash can hand the run over,
// and --record can save it), or feeds a replay's frames back through the input layer and the
// background-work gate. Prints the state hash once per second of the loop's time and at the end.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/ReplayFile.h"

namespace fd {
class Engine;
}

namespace fd::app {

class ReplaySession {
 public:
  /// Hooks into the engine's input layer and gate; with playback, the run repeats it.
  ReplaySession(Engine& engine, ReplayHeader header, std::optional<Replay> playback = std::nullopt);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  /// Hashes go to out (null: none are printed).
  void PrintHashesTo(std::FILE* out) { out_ = out; }
  /// The time step of the next frame: the replay's own, else dt as given.
  float BeginFrame(float dt);
  /// After the frame: keeps it and prints the hash when a second has passed.
  void EndFrame();
  /// A replay has no frames left.
  bool finished() const { return playback_ && next_ >= playback_->frames.size(); }
  /// Prints the final hash (once) and returns it.
  std::uint64_t Finish();

  const ReplayWriter& recording() const { return writer_; }
  std::uint64_t framesRun() const { return frames_; }

  /// The session of the running game, or null (the crash handler reads it).
  static const ReplaySession* Current();

 private:
  Engine& engine_;
  ReplayWriter writer_;
  std::optional<Replay> playback_;
  std::size_t next_ = 0;
  ReplayFrame frame_;
  int gateCalls_ = 0;
  double time_ = 0;
  std::int64_t second_ = 0;
  std::uint64_t frames_ = 0;
  std::FILE* out_ = nullptr;
  bool finished_ = false;
  std::uint64_t final_ = 0;
};

}  // namespace fd::app
