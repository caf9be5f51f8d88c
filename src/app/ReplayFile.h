#pragma once
// A replay file: what a run needs to repeat itself. The seed and the build's version, the
// settings it started with, then every frame's time step, device states as the input layer
// saw them, and the answers given to background work. Frames are stored as changes from the
// frame before, so an hour of play stays small. A checksum over everything guards the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputDevices.h"

namespace fd::app {

struct ReplayHeader {
  std::string version;      ///< the build that recorded it
  std::uint64_t seed = 0;
  std::int32_t scene = 0;   ///< build index the run started in
  bool ads = true;
  std::int32_t width = 1280, height = 720;
  std::string settings;     ///< the settings store's file bytes at start
  std::string options;      ///< the options file's bytes at start
  std::vector<std::string> optionArgs;  ///< the run's --option KEY=VALUE values
  /// The bot that played ("" for a person). A replay runs it again with its input unheard:
  /// it also starts scenes (a wanderer's next run), which is not input.
  std::string bot;
};

struct ReplayFrame {
  float dt = 0;
  InputDevices::FrameStates input;
  /// Answers to background work polled in the frame, in order (at most 8).
  std::uint8_t gateCount = 0, gateBits = 0;
};

/// Builds a replay frame by frame; Save or WriteTo put it on disk. The frame being played is
/// staged as soon as its input is known, so a crash inside it can still write it.
class ReplayWriter {
 public:
  explicit ReplayWriter(ReplayHeader header);
  /// Stages frame (replacing a staged one); its gate answers may still change.
  void Stage(const ReplayFrame& frame);
  /// Changes the staged frame's gate answers in place.
  void SetStagedGate(std::uint8_t count, std::uint8_t bits);
  /// Adds the staged frame to the replay.
  void Commit();
  /// Stages and commits frame.
  void Add(const ReplayFrame& frame) {
    Stage(frame);
    Commit();
  }
  std::uint32_t frameCount() const { return frames_; }
  /// Writes the whole file (without a staged frame); false with the reason in error.
  bool Save(const std::string& path, std::string* error) const;
  /// Writes the whole file to an open descriptor with no allocation, so it is safe in a
  /// signal handler; withStaged adds the frame being played.
  bool WriteTo(int fd, bool withStaged = false) const;

 private:
  std::vector<std::uint8_t> head_;
  std::vector<std::uint8_t> body_;
  std::vector<std::uint8_t> staged_;  // mask, sections, then gate count and bits
  ReplayFrame last_, stagedFrame_;
  bool hasStaged_ = false;
  std::uint32_t frames_ = 0;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
};

/// Reads a replay made by the build expectedVersion; nullopt with a message naming the file
/// when it cannot be read, is damaged, or comes from another version.
std::optional<Replay> ReadReplay(const std::string& path, const std::string& expectedVersion, std::string* error);

}  // namespace fd::app
