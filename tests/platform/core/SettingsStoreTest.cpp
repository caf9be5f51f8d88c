/*
 * Checks that SettingsStore keeps typed values on disk exactly, recovers from damage through its
 * backup, and stays whole when its process is killed during a write. The fixture supplies the file
 * path, and the recovery tests start from WriteAThenB so that file and backup hold known,
 * different states. The crash tests fork a writer that follows a numbered script, while the parent
 * replays the same numbers on an in-memory model. States are compared as serialized text, so equal
 * values must always serialize alike. At the end, seed files go through both the fuzz entry and a
 * complete load.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"

// Declared by hand with C linkage so that it matches the unmangled name of the fuzz entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace fd;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file, so callers that
// must tell them apart check for existence first.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes around the store: no checksum is added and no backup is made, which is how the tests
// plant damage.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A file body with its checksum line (FNV-1a 64 of the body), for well-formed odd files.
std::string WithChecksum(const std::string& body) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The unsigned char matters: a signed byte above 127 would be sign-extended and spoil the upper
  // bits of the hash.
  for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ull;
  // Sixteen padded hex digits and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return body + "checksum " + hex + "\n";
}

// The first byte is NUL, so code that treated the result as a C string would see nothing at all.
std::string AllBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += char(c);
  return s;
}

// A fresh folder per test, removed afterwards.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer holding the full
    // path.
    std::string tmpl = (fs::temp_directory_path() / "fivedays-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = (dir_ / "settings.txt").string();
  }
  void TearDown() override {
    // The error code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes state A, then state B, so the file holds B and the backup A.
  void WriteAThenB() {
    SettingsStore s(file_);
    s.SetInt("DarkMode", 1);
    s.SetFloat("Level", 2.0f);
    ASSERT_EQ(SettingsStore::Serialize(s.Entries()), StateA());
    // This is the third write. The second left state A in the file, so this one turns A into the
    // backup.
    s.SetInt("HighLight", 7);
  }
  static std::string StateA() {
    return SettingsStore::Serialize({{"DarkMode", 1}, {"Level", 2.0f}});
  }

  fs::path dir_;
  std::string file_;
};

}  // namespace

TEST_F(SettingsStoreTest, EveryValueRoundTripsExactlyAcrossRuns) {
  const std::uint32_t floatBits[] = {0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00001,
                                     0xffa12345, 0x00000001, 0x7f7fffff, 0x3f800000, 0x3dcccccd};
  const int ints[] = {0, -1, 1, INT_MIN, INT_MAX, 123456789};
  {
    SettingsStore s(file_);
    for (std::uint32_t b : floatBits) ASSERT_TRUE(s.SetFloat("f" + std::to_string(b), std::bit_cast<float>(b)));
    for (int i : ints) ASSERT_TRUE(s.SetInt("i" + std::to_string(i), i));
    // The value contains text that looks like an escape, so literal percent signs have to be told
    // apart from the format's own escaping.
    ASSERT_TRUE(s.SetString(AllBytes(), AllBytes() + "%%00 \n"));
    ASSERT_TRUE(s.SetString("", ""));
    // The explicit lengths keep the bytes after the NUL, which a plain literal would drop.
    ASSERT_TRUE(s.SetString(std::string("a\0b", 3), std::string("\0", 1)));
    ASSERT_TRUE(s.SetString("spaces in key", "line\nbreak % percent"));
  }
  SettingsStore again(file_);
  for (std::uint32_t b : floatBits) {
    // Compared as bits because a NaN is never equal to itself and == cannot tell -0 from 0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(again.GetFloat("f" + std::to_string(b), 9.0f)), b) << std::hex << b;
  }
  // The default, 42, is not among the stored values, so a lost key cannot pass for a stored one.
  for (int i : ints) EXPECT_EQ(again.GetInt("i" + std::to_string(i), 42), i);
  EXPECT_EQ(again.GetString(AllBytes()), AllBytes() + "%%00 \n");
  EXPECT_TRUE(again.HasKey(""));
  // A stored empty string must win over the default; presence decides, not content.
  EXPECT_EQ(again.GetString("", "default"), "");
  EXPECT_EQ(again.GetString(std::string("a\0b", 3)), std::string("\0", 1));
  EXPECT_EQ(again.GetString("spaces in key"), "line\nbreak % percent");
  // Fails if the key with a NUL inside was cut short at that byte.
  EXPECT_FALSE(again.HasKey("a"));
}

TEST_F(SettingsStoreTest, ValuesWrittenByAnotherProcessAreRead) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit so that it does not run the parent's exit handlers or flush its
  // copied buffers. Its exit code is 0 only if all three writes reported success.
  if (pid == 0) {
    SettingsStore s(file_);
    bool ok = s.SetFloat("Level", 2.0f) && s.SetInt("DarkMode", 1) && s.SetString("name", "wife");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  SettingsStore s(file_);
  EXPECT_EQ(s.GetFloat("Level"), 2.0f);
  EXPECT_EQ(s.GetInt("DarkMode"), 1);
  EXPECT_EQ(s.GetString("name"), "wife");
}

TEST_F(SettingsStoreTest, AbsentKeysAndOtherTypesReadTheDefault) {
  SettingsStore s(file_);
  EXPECT_EQ(s.GetInt("Natal"), 0);
  EXPECT_EQ(s.GetInt("Natal", -5), -5);
  EXPECT_EQ(s.GetFloat("Level"), 0.0f);
  EXPECT_EQ(s.GetFloat("Level", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("x"), "");
  EXPECT_FALSE(s.HasKey("Natal"));
  EXPECT_FALSE(fs::exists(file_)) << "reading alone creates no file";

  s.SetInt("i", 3);
  s.SetFloat("f", 0.5f);
  s.SetString("s", "text");
  // Reads never convert: the integer 3 read as a float gives the default -1, not 3.
  EXPECT_EQ(s.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(s.GetString("i", "d"), "d");
  EXPECT_EQ(s.GetInt("f", -1), -1);
  EXPECT_EQ(s.GetString("f", "d"), "d");
  EXPECT_EQ(s.GetInt("s", -1), -1);
  EXPECT_EQ(s.GetFloat("s", -1.0f), -1.0f);
  // Storing another type under a key replaces the old value.
  s.SetFloat("i", 2.5f);
  EXPECT_EQ(s.GetInt("i", -1), -1);
  // Opens the same path while the first store is still alive, so the value must already be on disk
  // when the setter returns.
  EXPECT_EQ(SettingsStore(file_).GetFloat("i"), 2.5f);
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllLast) {
  {
    SettingsStore s(file_);
    s.SetFloat("Level", 1.0f);
    s.SetInt("DarkMode", 1);
    s.SetInt("Natal", 1);
    EXPECT_TRUE(s.DeleteKey("Natal"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(s.DeleteKey("never there"));
  }
  {
    SettingsStore s(file_);
    EXPECT_FALSE(s.HasKey("Natal"));
    EXPECT_EQ(s.GetInt("DarkMode"), 1);
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_TRUE(s.Entries().empty());
    s.SetInt("HighLight", 1);
  }
  SettingsStore s(file_);
  // Only the value set after DeleteAll may come back; the old keys must not return from disk or
  // from the backup.
  EXPECT_EQ(s.Entries().size(), 1u);
  EXPECT_EQ(s.GetInt("HighLight"), 1);
  EXPECT_FALSE(s.HasKey("Level"));
}

TEST_F(SettingsStoreTest, EachWriteKeepsThePreviousFileAsBackup) {
  WriteAThenB();
  EXPECT_EQ(Slurp(file_ + ".bak"), StateA());
  EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

TEST_F(SettingsStoreTest, DamagedFileFallsBackToBackupAndIsKeptAside) {
  // Differs from state A in both keys and Level, so a load that wrongly accepted one of these
  // files could not be mistaken for a fallback.
  const std::string valid = SettingsStore::Serialize({{"DarkMode", 1}, {"HighLight", 1}, {"Level", 1.0f}});
  std::string flipped = valid;
  flipped[valid.size() / 2] ^= 0x04;
  std::string garbage;
  // The fixed seed makes the garbage the same on every run.
  Pcg32 g(5);
  for (int i = 0; i < 700; ++i) garbage += char(g.Next());
  // For the folder and the FIFO, bytes is not used; at most one of the flags is set.
  struct Case {
    const char* name;
    std::string bytes;
    bool directory = false;
    bool fifo = false;
  };
  // The later version and the oversized file both carry a correct checksum, so the version line
  // and the size must each be enough to refuse them. The FIFO has no writer, so an ordinary
  // blocking open for reading would hang the test.
  const Case cases[] = {
      {"truncated", valid.substr(0, valid.size() - 7)},
      {"truncated to the header", valid.substr(0, 20)},
      {"one bit flipped", flipped},
      {"garbage", garbage},
      {"empty", ""},
      {"a later format version", WithChecksum("fivedays-settings 2\ni DarkMode 0\n")},
      {"NUL bytes", std::string(300, '\0')},
      {"well formed but over 1 MiB",
       SettingsStore::Serialize({{"big", std::string(SettingsStore::kMaxFileSize, 'a')}})},
      {"a folder in its place", "", true},
      {"a FIFO in its place", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new folder, so the files start from A and B again and the damaged one is
    // set aside under number 1.
    TearDown();
    SetUp();
    WriteAThenB();
    // The name has to be free before a folder or a FIFO can take it.
    fs::remove(file_);
    if (c.directory) {
      fs::create_directory(file_);
    } else if (c.fifo) {
      ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    } else {
      Spit(file_, c.bytes);
    }
    // Taken after the setup writes; only the difference counts, since earlier cases have already
    // added warnings.
    int warnings = log::WarningCount();
    SettingsStore s(file_);
    EXPECT_EQ(SettingsStore::Serialize(s.Entries()), StateA());
    EXPECT_EQ(log::WarningCount(), warnings + 1);
    const std::string aside = file_ + ".corrupt-1";
    if (c.directory) {
      EXPECT_TRUE(fs::is_directory(aside));
    } else if (c.fifo) {
      EXPECT_TRUE(fs::is_fifo(aside));
    } else {
      EXPECT_EQ(Slurp(aside), c.bytes) << "the damaged file is kept as it was";
    }
    // The file is written back, so the next run needs neither the backup nor a warning.
    SettingsStore next(file_);
    EXPECT_EQ(SettingsStore::Serialize(next.Entries()), StateA());
    EXPECT_EQ(log::WarningCount(), warnings + 1);
    EXPECT_EQ(Slurp(file_), StateA());
  }
}

TEST_F(SettingsStoreTest, DamagedFileAndBackupStartEmptyAndKeepBoth) {
  WriteAThenB();
  Spit(file_, "junk");
  Spit(file_ + ".bak", "more junk");
  int warnings = log::WarningCount();
  SettingsStore s(file_);
  EXPECT_TRUE(s.Entries().empty());
  // One warning covers the loss of both files, and each is set aside under its own name.
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_EQ(Slurp(file_ + ".corrupt-1"), "junk");
  EXPECT_EQ(Slurp(file_ + ".bak.corrupt-1"), "more junk");
  // Starting empty must leave the store usable, with later writes reaching the disk.
  EXPECT_TRUE(s.SetInt("DarkMode", 1));
  EXPECT_EQ(SettingsStore(file_).GetInt("DarkMode"), 1);
}

TEST_F(SettingsStoreTest, ADamagedFileThatCannotBeSetAsideNeverBecomesTheBackup) {
  WriteAThenB();
  // Every name a damaged file could be set aside under is taken.
  for (int n = 1; n < 100000; ++n) {
    std::string aside = file_ + ".corrupt-" + std::to_string(n);
    // The links point to nothing, so a check that follows links would take these names for free
    // although each is occupied.
    ASSERT_EQ(::symlink("taken", aside.c_str()), 0);
  }
  Spit(file_, "damaged once");
  {
    SettingsStore s(file_);
    EXPECT_EQ(SettingsStore::Serialize(s.Entries()), StateA());
  }
  EXPECT_EQ(Slurp(file_ + ".bak"), StateA()) << "the backup is only ever replaced by a file that parsed";
  Spit(file_, "damaged twice");
  // Had the first load let "damaged once" become the backup, this load would find two damaged
  // files and start empty.
  SettingsStore again(file_);
  EXPECT_EQ(SettingsStore::Serialize(again.Entries()), StateA()) << "a second damage loses nothing";
}

TEST_F(SettingsStoreTest, EarlierDamagedFilesAreNeverOverwritten) {
  WriteAThenB();
  Spit(file_, "first");
  { SettingsStore s(file_); }
  // The first load has already written a good file back, so this damages that new file. Its copy
  // must take the next free number.
  Spit(file_, "second");
  { SettingsStore s(file_); }
  EXPECT_EQ(Slurp(file_ + ".corrupt-1"), "first");
  EXPECT_EQ(Slurp(file_ + ".corrupt-2"), "second");
}

TEST_F(SettingsStoreTest, MissingFileWithBackupUsesTheBackup) {
  // What a crash leaves between setting a damaged file aside and writing it back.
  WriteAThenB();
  fs::remove(file_);
  int warnings = log::WarningCount();
  SettingsStore s(file_);
  EXPECT_EQ(SettingsStore::Serialize(s.Entries()), StateA());
  // A missing file warns only because a backup exists. With neither present it is an ordinary
  // first start, and the crash tests count on that being silent.
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_EQ(Slurp(file_), StateA());
}

TEST_F(SettingsStoreTest, ParseRejectsEveryBitFlipAndEveryTruncation) {
  // Ties the helper to the real format: an empty store is the header line plus its checksum, so
  // files made with WithChecksum are well formed.
  ASSERT_EQ(WithChecksum("fivedays-settings 1\n"), SettingsStore::Serialize({}));
  const std::string valid = SettingsStore::Serialize(
      {{"DarkMode", 1}, {"Level", 2.0f}, {"k e%y", std::string("v\0\xff", 3)}, {"n", -40}});
  ASSERT_TRUE(SettingsStore::Parse(valid));
  // The checksum line is flipped as well. Where it contains a letter, flipping bit 5 turns 'a'
  // into 'A', which is the same number, so the parser has to hold the digits to their exact case.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = valid;
      damaged[i] = char(damaged[i] ^ (1 << bit));
      ASSERT_FALSE(SettingsStore::Parse(damaged)) << "byte " << i << " bit " << bit;
    }
  }
  // The longest cut removes only the last newline, so even that byte is required.
  for (std::size_t n = 0; n < valid.size(); ++n) ASSERT_FALSE(SettingsStore::Parse(valid.substr(0, n))) << n;
}

TEST_F(SettingsStoreTest, WriteThatWouldPassTheSizeCapIsRefused) {
  SettingsStore s(file_);
  ASSERT_TRUE(s.SetInt("DarkMode", 1));
  const std::string before = Slurp(file_);
  int warnings = log::WarningCount();
  // The value alone fills the cap, so the header, key and checksum push the file past it. Refusal
  // must come before anything changes, in memory or on disk.
  EXPECT_FALSE(s.SetString("big", std::string(SettingsStore::kMaxFileSize, 'x')));
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_FALSE(s.HasKey("big"));
  EXPECT_EQ(Slurp(file_), before);
}

TEST_F(SettingsStoreTest, UnwritableFolderKeepsValuesForThisRun) {
  // A regular file stands where the parent folder should be. Unlike permission bits, this stops
  // the write even for root.
  Spit(dir_ / "file", "x");
  SettingsStore s((dir_ / "file" / "settings.txt").string());
  int warnings = log::WarningCount();
  EXPECT_FALSE(s.SetInt("DarkMode", 1));
  EXPECT_FALSE(s.SetInt("HighLight", 1));
  EXPECT_EQ(log::WarningCount(), warnings + 1) << "one warning, not one per write";
  EXPECT_EQ(s.GetInt("DarkMode"), 1);
  EXPECT_EQ(s.GetInt("HighLight"), 1);
}

TEST_F(SettingsStoreTest, SettingsAndOptionsLiveInTheConfigFolderApart) {
  // The home folder is set before the two stores are first used here, since it decides where their
  // files go.
  paths::SetHome(dir_.string());
  Settings().SetFloat("Level", 1.0f);
  Options().SetFloat("volume", 0.5f);
  paths::SetHome("");
  // One entry means that the volume went to the other file and not to this one.
  EXPECT_EQ(SettingsStore((dir_ / "config" / "settings.txt").string()).Entries().size(), 1u);
  OptionsFile options((dir_ / "config" / "options.txt").string());
  EXPECT_EQ(options.GetFloat("volume"), 0.5f);
  EXPECT_FALSE(options.HasKey("Level"));
}

// --- crash safety ---------------------------------------------------------------------------
//
// A child process writes in a loop, reporting each completed write through a pipe, and a
// timer kills it with SIGKILL after a random few microseconds. Then the file must hold
// exactly the values after the last reported write or after the one that was under way, the
// backup must hold a complete earlier state, and nothing may be set aside as damaged.

namespace {

// The content depends on k alone, so the parent can rebuild what the child wrote. For k = 2 the
// length is 15838 % 4000 = 3838 and the bytes begin 2, 33, 64.
std::string Pattern(int k) {
  std::string s(std::size_t(k * 7919) % 4000, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = char((k + int(i) * 31) & 0xff);
  return s;
}

std::string CrashKey(int n) { return "key " + std::to_string(n); }

// Write number k of the writer's fixed script, applied to a store or to the expected model.
void ApplyWrite(int k, SettingsStore* store, SettingsStore::Values* model) {
  // Either pointer may be null. The value holds one type, so just one setter runs and one script
  // number is one store operation. Store and model must change alike, or the parent would expect
  // states that the child never made.
  auto set = [&](const std::string& key, SettingsStore::Value v) {
    if (store) {
      if (auto* i = std::get_if<std::int32_t>(&v)) store->SetInt(key, *i);
      if (auto* f = std::get_if<float>(&v)) store->SetFloat(key, *f);
      if (auto* s = std::get_if<std::string>(&v)) store->SetString(key, *s);
    }
    if (model) model->insert_or_assign(key, v);
  };
  // Examples: 11 sets "key 0" to -11, 12 deletes "key 1", 14 sets "key 3" to 3.5, and 70 clears
  // everything.
  switch (k % 8) {
    case 0: set("count", k); break;
    // The unsigned product wraps and gives scattered bit patterns, NaNs included. That is one
    // reason to compare states as text and not as values.
    case 1: set("Level", std::bit_cast<float>(std::uint32_t(k) * 2654435761u)); break;
    case 2: set("note", Pattern(k)); break;
    case 3: set(CrashKey(k % 11), -k); break;
    case 4:
      if (store) store->DeleteKey(CrashKey((k / 8) % 11));
      if (model) model->erase(CrashKey((k / 8) % 11));
      break;
    case 5: set(CrashKey(k % 11), Pattern(k / 3)); break;
    case 6:
      // Clears once in 64 writes, so the file has time to grow in between.
      if (k % 64 == 6) {
        if (store) store->DeleteAll();
        if (model) model->clear();
      } else {
        set(CrashKey(k % 11), float(k) * 0.25f);
      }
      break;
    default: set("DarkMode", k & 1); break;
  }
}

// Each completed round counts either as a kill or as finished unkilled. The other two round
// counters are independent of that and of each other.
struct CrashFigures {
  int kills = 0, finishedUnkilled = 0, killedBeforeAnyWrite = 0, killedMidWrite = 0, writes = 0;
};

// Ends a child whose timer comes late. The parent drains the pipe only after the child is gone, so
// the reports must fit inside it: 10000 ints of 4 bytes are 40000 bytes, below the 65536 a Linux
// pipe holds by default. A larger count could block the child in its write.
constexpr int kWritesPerChild = 10000;

// Runs the kill loop; fails the current test on the first state that is not whole.
CrashFigures KillWritersRepeatedly(const std::string& file, int kills, std::uint64_t seed) {
  CrashFigures fig;
  Pcg32 rng(seed);
  // Kill within a few writes' time: measure how long one write takes here.
  double writeMicros = 0;
  {
    // A separate file, so that the measured writes do not disturb the state the first round
    // expects.
    std::string scratch = file + ".timing";
    SettingsStore s(scratch);
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 1; k <= 20; ++k) ApplyWrite(k, &s, nullptr);
    writeMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 20;
    std::error_code ec;
    for (const char* ext : {"", ".bak"}) fs::remove(scratch + ext, ec);
  }
  // Four writes' time but at least 200 microseconds, in nanoseconds: 30 per write gives 200000,
  // while 100 per write gives 400000.
  const auto maxDelayNs = std::uint32_t(std::max(200.0, 4 * writeMicros) * 1000);

  SettingsStore::Values model;                  // the state after write `done`
  std::string before, now = SettingsStore::Serialize(model);  // states done-1 and done
  int done = 0;
  const int warningsAtStart = log::WarningCount();
  for (int round = 0; round < kills; ++round) {
    // Reopening in each round tests the load after the previous kill. It is opened before the
    // fork, so the child begins with exactly the state checked here.
    SettingsStore store(file);
    std::string got = SettingsStore::Serialize(store.Entries());
    EXPECT_EQ(got, now) << "round " << round;
    if (got != now) return fig;

    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Adding 1 keeps the delay above zero, because a zero value would disarm the timer.
    std::uint32_t delayNs = 1 + rng.Below(maxDelayNs);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      // Created in the child because a fork does not inherit timers. SIGKILL cannot be caught, so
      // no cleanup code runs.
      timer_t timer;
      sigevent ev{};
      ev.sigev_notify = SIGEV_SIGNAL;
      ev.sigev_signo = SIGKILL;
      itimerspec when{};
      when.it_value.tv_nsec = long(delayNs);
      if (::timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0 || ::timer_settime(timer, 0, &when, nullptr) != 0) {
        ::_exit(2);
      }
      for (int k = done + 1; k <= done + kWritesPerChild; ++k) {
        ApplyWrite(k, &store, nullptr);
        // Reported only once the store call has returned, so at most one write can have landed
        // without a report. A pipe write this small is atomic, so a report arrives whole or not at
        // all.
        if (::write(fds[1], &k, sizeof k) != sizeof k) ::_exit(3);
      }
      ::_exit(0);
    }
    EXPECT_GT(pid, 0);
    ::close(fds[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    // The loop stops at end of file, which needs both write ends closed: the child's by its death
    // and the parent's just above. The last number read is the last completed write.
    int reported = done, k = 0;
    while (::read(fds[0], &k, sizeof k) == sizeof k) reported = k;
    ::close(fds[0]);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++fig.kills;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed, status " << status;
      ++fig.finishedUnkilled;
    }
    if (reported == done) ++fig.killedBeforeAnyWrite;
    fig.writes += reported - done;

    // Catch the model up with the last reported write; the next one may have landed too.
    for (; done < reported; ++done) {
      before = std::move(now);
      ApplyWrite(done + 1, nullptr, &model);
      now = SettingsStore::Serialize(model);
    }
    SettingsStore::Values nextModel = model;
    ApplyWrite(done + 1, nullptr, &nextModel);
    const std::string next = SettingsStore::Serialize(nextModel);

    std::string why;
    std::string onDisk = Slurp(file);
    if (!fs::exists(file) && done == 0) onDisk = now;  // killed before the very first write
    auto parsed = SettingsStore::Parse(onDisk, &why);
    EXPECT_TRUE(parsed) << "round " << round << ": " << why;
    if (!parsed) return fig;
    got = SettingsStore::Serialize(*parsed);
    EXPECT_TRUE(got == now || got == next) << "round " << round << ": the file holds a state the writer never made";
    if (got != now && got != next) return fig;
    // A write may change nothing: write 4 deletes "key 0", which does not exist yet. Then landing
    // cannot be seen, so it counts as not landed and the next child harmlessly repeats it.
    const bool nextLanded = got == next && got != now;

    const std::string bak = file + ".bak";
    if (fs::exists(bak)) {
      std::string backup = Slurp(bak);
      // Two states are allowed because a kill can fall after the backup is renewed but before the
      // file is replaced.
      bool whole = nextLanded ? (backup == now || backup == next) : (backup == before || backup == now);
      EXPECT_TRUE(whole) << "round " << round << ": the backup is not a complete earlier state";
      if (!whole) return fig;
    } else {
      // Only the very first write has no earlier file to keep, so a missing backup is acceptable
      // while no more than one write has landed.
      EXPECT_LE(done + (nextLanded ? 1 : 0), 1) << "round " << round << ": the backup is gone";
    }
    // The old state must move to before prior to being overwritten. Advancing done keeps the next
    // child's numbering in step with the file.
    if (nextLanded) {
      before = std::move(now);
      model = std::move(nextModel);
      now = next;
      ++done;
    }
    // Evidence that kills land inside a write: its temporary file is left behind.
    if (fs::exists(file + ".tmp") || fs::exists(bak + ".tmp")) {
      ++fig.killedMidWrite;
      std::error_code ec;
      // Removed so that one interrupted write is not counted again in later rounds.
      fs::remove(file + ".tmp", ec);
      fs::remove(bak + ".tmp", ec);
    }
  }
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
    EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
  }
  // A warning would mean that some load had to fall back or repair, which a kill must never make
  // necessary.
  EXPECT_EQ(log::WarningCount(), warningsAtStart);
  return fig;
}

// Unset or empty gives the fallback. Text that is not a number reads as 0 and is raised to 1, so
// at least one round runs.
int KillsFromEnvironment(int fallback) {
  const char* v = std::getenv("FIVEDAYS_CRASH_KILLS");
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

void Report(const CrashFigures& f) {
  std::printf("[ figures  ] %d kills, %d writers finished unkilled, %d killed before their first write, "
              "%d killed inside a write, %d writes completed\n",
              f.kills, f.finishedUnkilled, f.killedBeforeAnyWrite, f.killedMidWrite, f.writes);
  ::testing::Test::RecordProperty("kills", f.kills);
  ::testing::Test::RecordProperty("killedMidWrite", f.killedMidWrite);
}

}  // namespace

TEST_F(SettingsStoreTest, KilledWriterLeavesTheOldOrTheNewValues) {
  CrashFigures f = KillWritersRepeatedly(file_, 300, 1);
  Report(f);
  // Some writers may finish before their timer, but with too few kills the run would prove little.
  // An early return on a bad state also lowers this count.
  EXPECT_GE(f.kills, 250);
  // Without a single kill inside a write, the case this test exists for was not exercised.
  EXPECT_GT(f.killedMidWrite, 0);
}

// The long run: thousands of kills (about 8 s on two cores). Under the sanitizers every fork
// costs ten times as much and the file handling is the same, so that build kills fewer.
// FIVEDAYS_CRASH_KILLS=N sets the number.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongRunKills = 300;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a compiler without __has_feature cannot parse its call, even behind
// a false defined().
constexpr int kLongRunKills = 300;
#else
constexpr int kLongRunKills = 2000;
#endif
#else
constexpr int kLongRunKills = 2000;
#endif

TEST_F(SettingsStoreTest, ThousandsOfKilledWritersLeaveTheOldOrTheNewValues) {
  const int kills = KillsFromEnvironment(kLongRunKills);
  CrashFigures f = KillWritersRepeatedly(file_, kills, 2);
  Report(f);
  // Nine tenths, so 2000 rounds need at least 1800 kills.
  EXPECT_GE(f.kills, kills * 9 / 10);
  EXPECT_GT(f.killedMidWrite, 0);
}

// --- seed corpus ------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, SeedCorpusReplaysThroughTheFuzzEntryAndTheFullLoad) {
  const fs::path corpus = fs::path(FIVEDAYS_SOURCE_DIR) / "fuzz" / "corpus" / "settings";
  int files = 0, accepted = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const std::string bytes = Slurp(entry.path());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);

    // Leaves no backup and no numbered copies from the seed before, so a refused seed has to give
    // an empty store and the number 1.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Spit(file_, bytes);
    SettingsStore store(file_);
    if (auto parsed = SettingsStore::Parse(bytes)) {
      ++accepted;
      // An accepted seed must already be in the exact form that Serialize writes.
      EXPECT_EQ(SettingsStore::Serialize(store.Entries()), bytes);
    } else {
      EXPECT_TRUE(store.Entries().empty());
      EXPECT_EQ(Slurp(file_ + ".corrupt-1"), bytes);
    }
  }
  // These floors keep a nearly empty corpus, or one with no acceptable seeds, from passing
  // unnoticed.
  EXPECT_GE(files, 8);
  EXPECT_GE(accepted, 2);
}
