/*
 * Collects frame times until they add up to at least a second, then turns them into one CSV line
 * and the overlay's text, and starts over. Renderer counters are not accumulated: the figures are
 * those passed with the frame that completes the second.
 */
#include "platform/render/FrameStats.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace fd {

FrameStats::FrameStats(std::FILE* out) : out_(out) {
  if (out_) {
    std::fprintf(out_, "%s\n", Header());
    std::fflush(out_);
  }
}

const char* FrameStats::Header() {
  // The column order must match the values AddFrame prints.
  return "time_s,frames,frame_p50_ms,frame_p99_ms,frame_max_ms,draw_calls,program_binds,texture_binds,triangles,"
         "visible_renderers,rss_mb";
}

double FrameStats::ResidentMegabytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  // The first two fields of statm are total and resident size, both in pages.
  if (!(in >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void FrameStats::AddFrame(double seconds, const RenderStats& s) {
  times_.push_back(seconds);
  elapsed_ += seconds;
  if (elapsed_ < 1.0) return;
  total_ += elapsed_;
  elapsed_ = 0;
  std::sort(times_.begin(), times_.end());
  auto at = [&](double q) {
    // Nearest rank: with 60 frames, 0.5 gives index 29 and 0.99 gives ceil(59.4) - 1 = 59, the
    // worst frame. The list holds at least the current frame, so the subtraction cannot wrap below
    // zero.
    auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(times_.size()))) - 1;
    return times_[std::min(i, times_.size() - 1)] * 1e3;
  };
  const double p50 = at(0.5), p99 = at(0.99), worst = times_.back() * 1e3, rss = ResidentMegabytes();
  if (out_) {
    std::fprintf(out_, "%.1f,%zu,%.2f,%.2f,%.2f,%d,%d,%d,%d,%d,%.1f\n", total_, times_.size(), p50, p99, worst, s.drawCalls,
                 s.programBinds, s.textureBinds, s.triangles, s.visibleRenderers, rss);
    // Flushed per line, so a reader can follow the file while the game runs.
    std::fflush(out_);
  }
  char line[96];
  summary_.clear();
  std::snprintf(line, sizeof line, "%zu fps", times_.size());
  summary_.push_back(line);
  std::snprintf(line, sizeof line, "frame %.1f / %.1f / %.1f ms", p50, p99, worst);
  summary_.push_back(line);
  std::snprintf(line, sizeof line, "draws %d  binds %d + %d", s.drawCalls, s.programBinds, s.textureBinds);
  summary_.push_back(line);
  std::snprintf(line, sizeof line, "tris %d  visible %d", s.triangles, s.visibleRenderers);
  summary_.push_back(line);
  std::snprintf(line, sizeof line, "memory %.0f MB", rss);
  summary_.push_back(line);
  times_.clear();
}

}  // namespace fd
