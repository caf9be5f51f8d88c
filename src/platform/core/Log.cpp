/*
 * Writes log lines to stderr and an optional file from one shared state, whose mutex keeps lines
 * from different threads whole. WarnOnce filters by key and then goes through Write, which does
 * the counting, level check and output.
 */
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

namespace fd::log {
namespace {

struct State {
  std::mutex mutex;
  std::FILE* file = nullptr;
  Level level = Level::Info;
  bool toStderr = true;
  int warnings = 0;
  std::set<std::string, std::less<>> once;
};

// Built on first call, so logging works even from another file's static initialiser.
State& S() {
  static State s;
  return s;
}

const char* Tag(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

}  // namespace

bool OpenFile(const std::string& path) {
  std::error_code ec;
  // An error here is ignored, because the open below fails if the folder is still missing.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::lock_guard lock(S().mutex);
  // The old file is closed first, so a failed open leaves no log file at all.
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
  // Without blocking, and only onto a regular file: a FIFO in the log's place would hang the game.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  // After fdopen succeeds the stream owns the descriptor, and fclose closes both.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(S().file = ::fdopen(fd, "a"))) {
    ::close(fd);
    return false;
  }
  return true;
}

void CloseFile() {
  std::lock_guard lock(S().mutex);
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
}

void SetLevel(Level level) { S().level = level; }
void SetStderr(bool on) { S().toStderr = on; }

void Write(Level level, std::string_view message) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Counted before the level check, so a warning dropped by the level still counts.
  if (level >= Level::Warning) ++s.warnings;
  if (level < s.level) return;
  // The explicit length is needed because a string_view may not end in a null byte.
  if (s.toStderr) std::fprintf(stderr, "fivedays: %s: %.*s\n", Tag(level), int(message.size()), message.data());
  if (s.file) {
    std::fprintf(s.file, "%s: %.*s\n", Tag(level), int(message.size()), message.data());
    // Flushed per line so that the last messages survive a crash.
    std::fflush(s.file);
  }
}

void WarnOnce(std::string_view key, std::string_view message) {
  {
    // The lock ends with this block: Write takes the same non-recursive mutex and would deadlock
    // otherwise.
    std::lock_guard lock(S().mutex);
    if (!S().once.emplace(key).second) return;
  }
  Write(Level::Warning, message);
}

int WarningCount() {
  std::lock_guard lock(S().mutex);
  return S().warnings;
}

}  // namespace fd::log
