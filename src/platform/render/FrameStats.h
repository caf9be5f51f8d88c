#pragma once
// The game's own figures, one CSV line per second of wall time: frame times (median, 99th
// percentile, worst), the renderer's counters of the second's last frame, and resident memory.
// --stats writes them; the F3 overlay shows the latest line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/RenderStats.h"

namespace fd {

class FrameStats {
 public:
  /// out may be null (overlay only); the header line is written at once.
  explicit FrameStats(std::FILE* out);
  /// One frame: its wall time and the renderer's counters. Writes a line once a second passed.
  void AddFrame(double seconds, const RenderStats& stats);
  /// The latest second's figures, as "name value" lines for the overlay (empty before the first).
  const std::vector<std::string>& summary() const { return summary_; }

  static const char* Header();
  /// Resident memory of this process in megabytes (0 where unknown).
  static double ResidentMegabytes();

 private:
  std::FILE* out_;
  std::vector<double> times_;
  double elapsed_ = 0, total_ = 0;
  std::vector<std::string> summary_;
};

}  // namespace fd
