/*
 * Leaves a replay and a log tail behind when the process dies of a fatal signal.
 * InstallCrashHandler does the preparation while the program is healthy: it fixes the three paths,
 * sets up a separate stack and registers OnFatal. OnFatal then works from those static buffers
 * with plain system calls, and finally raises the signal again with its default action.
 * CheckTestFault sets off the same path on purpose.
 */
#include "app/CrashHandler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/ReplaySession.h"
#include "wife/WifeIA.h"

namespace fd::app {
namespace {

// Everything the handler needs is made before any signal: it may not allocate.
char gLog[4096], gReplay[4096], gTail[4096];
char gTailBuffer[64 * 1024];
// Set once reporting starts. If the reporting itself faults with another of the signals, OnFatal
// skips straight to dying instead of starting over.
volatile sig_atomic_t gInside = 0;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void Say(const char* s) {
  ssize_t ignored = ::write(2, s, std::strlen(s));
  (void)ignored;
}

// Copies at most the last 64 KiB, the size of the static buffer. A log of 100000 bytes is read
// from offset 34464, a shorter one from 0. When the log can't be opened or read, the target isn't
// created.
bool CopyTail(const char* from, const char* to) {
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  off_t start = ::fstat(in, &st) == 0 && st.st_size > static_cast<off_t>(sizeof gTailBuffer)
                    ? st.st_size - static_cast<off_t>(sizeof gTailBuffer) : 0;
  ::lseek(in, start, SEEK_SET);
  ssize_t n = ::read(in, gTailBuffer, sizeof gTailBuffer);
  ::close(in);
  if (n < 0) return false;
  int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  bool ok = ::write(out, gTailBuffer, static_cast<std::size_t>(n)) == n;
  return ::close(out) == 0 && ok;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "segmentation fault";
    case SIGBUS: return "bus error";
    case SIGFPE: return "arithmetic fault";
    case SIGILL: return "illegal instruction";
    case SIGABRT: return "aborted";
    default: return "fatal signal";
  }
}

void OnFatal(int sig) {
  if (!gInside) {
    gInside = 1;
    Say("fivedays: crashed (");
    Say(SignalName(sig));
    Say(")\n");
    if (const ReplaySession* session = ReplaySession::Current()) {
      int fd = ::open(gReplay, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      // true adds the staged frame, the one being played when the signal came.
      if (fd >= 0 && session->recording().WriteTo(fd, true) && ::close(fd) == 0) {
        Say("fivedays: the run up to the crash is in ");
        Say(gReplay);
        Say(" (replay it with --replay)\n");
      } else {
        Say("fivedays: could not write the crash replay\n");
      }
    }
    if (CopyTail(gLog, gTail)) {
      Say("fivedays: the log's tail is in ");
      Say(gTail);
      Say("\n");
    }
  }
  // Die of the signal, as without the handler.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void InstallCrashHandler(const std::string& logPath) {
  // Keeps the slash: "logs/a.log" gives "logs/". With no slash, npos + 1 wraps to 0 and dir is
  // empty, so the files go to the working directory.
  std::string dir = logPath.substr(0, logPath.find_last_of('/') + 1);
  char stamp[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The stamp is the UTC time of installation, not of the crash; the process id separates runs
  // started within the same second.
  std::string base = dir + "crash-" + stamp + "-" + std::to_string(::getpid());
  auto copy = [](char* to, const std::string& s) { std::snprintf(to, 4096, "%s", s.c_str()); };
  copy(gLog, logPath);
  copy(gReplay, base + ".fdreplay");
  copy(gTail, base + ".log");
  // Its own stack, so a stack overflow can still be reported.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnFatal;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

void CheckTestFault() {
  // The environment is read on the first call only, so later frames pay just for a flag test.
  static const bool onCatch = [] {
    const char* v = std::getenv("FIVEDAYS_TEST_FAULT");
    return v && std::strcmp(v, "catch") == 0;
  }();
  if (!onCatch) return;
  if (WifeIA* wife = WifeIA::instance.Get(); wife && wife->wasGot) ::raise(SIGSEGV);
}

}  // namespace fd::app
