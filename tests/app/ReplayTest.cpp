// Replays: a run recorded in the real house repeats hash for hash when the game binary plays
// it back, and a damaged replay or one from another build is refused before a frame runs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "app/ReplaySession.h"
#include "names/Names.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"
#include "wife/WifeIA.h"

using namespace fd;
using namespace fd::app;

namespace {

// The exit code stays -1 when the shell could not be started, a value no test expects, so that
// failure shows up in the caller's own check.
struct Ran {
  int exitCode = -1;
  std::string output;  ///< stdout, then stderr
  std::string hashes;  ///< stdout alone
};

// Runs the game binary; every path is one this test made.
Ran RunGame(const std::string& args, const std::string& env = "") {
  // popen hands back one stream only, so stderr goes to a file of its own, named by process id to
  // keep test processes running side by side apart.
  std::string err = std::filesystem::temp_directory_path() / ("fivedays-replay-err-" + std::to_string(::getpid()));
  // The env assignments stand before the command, so the shell sets them for this one run and the
  // test process keeps its own environment.
  std::string cmd = env + " '" + FIVEDAYS_BINARY + "' " + args + " 2>'" + err + "'";
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.hashes.append(buf, n);
  int status = pclose(p);
  // A run killed by a signal is reported the way a shell does it, as 128 plus the signal number,
  // so a SIGSEGV (11) gives 139 whether or not the shell popen starts stands in between.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  r.output = r.hashes + text.str();
  std::filesystem::remove(err);
  return r;
}

// Keeps, in order, the lines that begin with "hash " and drops whatever else was printed, so two
// runs can be compared line by line as whole strings.
std::vector<std::string> HashLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("hash ", 0) == 0) lines.push_back(line);
  return lines;
}

// A player who walks, turns, uses, crouches and stands still at random, through the virtual
// keyboard and mouse: the input a recording must carry.
class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(std::uint64_t seed) : rng_(seed) {}
  // Call once per frame, before the frame runs. An action is chosen when the countdown runs out
  // and held until it does so again; left_ starts at 0, so the first call chooses at once.
  void Step(VirtualDevices& v) {
    if (--left_ > 0) {
      // Mouse movement is fed in again on each held frame, unlike a key, which stays down after
      // one press. The frame that chooses a turn only presses W; the turning starts on the next.
      if (turn_ != 0) v.MoveMouse({turn_, 0});
      return;
    }
    // Letting everything go before the next choice keeps one action from running into another.
    v.ReleaseAll();
    left_ = 20 + static_cast<int>(rng_.Below(100));
    turn_ = 0;
    switch (rng_.Below(8)) {
      case 0: case 1: case 2: v.PressKey(Key::W); break;
      case 3: turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (2.0f + static_cast<float>(rng_.Below(8))); v.PressKey(Key::W); break;
      // A count of 2 is a tap: pressed on this call, still held on the next, released on the one
      // after. The walks above last at least 20 frames.
      case 4: v.PressKey(Key::Space); left_ = 2; break;
      case 5: v.PressKey(Key::LeftCtrl); left_ = 2; break;
      case 6: v.PressMouseButton(MouseButton::Left); left_ = 2; break;
      default: break;
    }
  }

 private:
  Pcg32 rng_;
  int left_ = 0;
  float turn_ = 0;
};

// Gives each test a scratch directory for replays and game homes, and the Record that fills it.
// GoogleTest builds a new fixture for each test, so the counters at the bottom start afresh.
class ReplayRun : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("fivedays-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Runs given different names get separate homes, so what one run leaves on disk is not in the
  // next one's directory.
  std::string Home(const std::string& name) const { return "--home '" + Path(name) + "'"; }

  // Records seconds of scripted play in the house, as the game binary would start it.
  std::vector<std::string> Record(const std::string& file, float seconds, std::uint64_t seed) {
    // Seeded before the world is built, and with the same number the header carries, so draws made
    // while building and loading already follow from it.
    Random::Seed(seed);
    auto world = test::MakeGameWorld();
    ReplayHeader header;
    header.version = FIVEDAYS_VERSION;
    header.seed = seed;
    header.scene = names::scene::kHouse;
    // What the stores hold at the start, as the game records it: tests before this one in the
    // same process may have left settings behind (the menu's switches store theirs).
    auto bytes = [](const SettingsStore& store) {
      return store.Entries().empty() ? std::string() : SettingsStore::Serialize(store.Entries());
    };
    header.settings = bytes(Settings());
    header.options = bytes(fd::Options());
    std::string hashes = Path("recorded.txt");
    FILE* out = std::fopen(hashes.c_str(), "w");
    {
      // The session prints to out, so it lives in this inner block and is gone before the file is
      // closed.
      ReplaySession session(world->engine(), header);
      session.PrintHashesTo(out);
      std::string error;
      EXPECT_TRUE(world->engine().LoadSceneNow(names::scene::kHouse, &error)) << error;
      // The script draws from a generator of its own, so choosing keys takes no numbers from the
      // game's Random, which a replay has to repeat without any script.
      ScriptedPlayer player(seed + 1);
      bool caught = false;
      Vec3 last;
      for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        player.Step(InputDevices::Get()->virtualDevices());
        // The order matters: the script sets the devices, BeginFrame runs next and yields the
        // value passed to Frame, and EndFrame closes the frame after the world has moved.
        world->engine().Frame(session.BeginFrame(world->engine().options().fixedFrameTime));
        session.EndFrame();
        WifeIA* wife = WifeIA::instance.Get();
        bool got = wife && wife->wasGot;
        // Only the change from not caught to caught counts, since wasGot can stay true over many
        // frames.
        if (got && !caught) {
          ++catches;
          if (firstCatchFrame < 0) firstCatchFrame = f + 1;
        }
        caught = got;
        if (auto* pc = world->scene().FindObjectOfType<PlayerController>()) {
          Vec3 p = pc->gameObject().position();
          // A jump of 1 or more within a frame is taken as being moved, not walking, and is left
          // out. The first frame has no earlier position to measure from.
          if (f > 0 && Distance(p, last) < 1.0f) walked += Distance(p, last);
          last = p;
        }
      }
      session.Finish();
      EXPECT_TRUE(session.recording().Save(file, &error)) << error;
    }
    // Closing flushes the hashes to disk; they are read back just below.
    std::fclose(out);
    std::ifstream in(hashes);
    std::stringstream text;
    text << in.rdbuf();
    return HashLines(text.str());
  }

  std::filesystem::path dir;
  int catches = 0;
  int firstCatchFrame = -1;  ///< 1-based, as the replay counts frames
  float walked = 0;
};

}  // namespace

TEST_F(ReplayRun, FiveRecordedMinutesReplayTwiceWithEveryHashEqual) {
  std::string file = Path("run.fdreplay");
  std::vector<std::string> recorded = Record(file, 300, 4242);
  std::printf("recorded: walked %.1f, %d catches, first at frame %d\n", walked, catches, firstCatchFrame);
  ASSERT_EQ(recorded.size(), 301u) << "one hash per second and the final one";
  // A run worth repeating: the player got about and the Wife caught them.
  EXPECT_GT(walked, 20.0f);
  EXPECT_GE(catches, 1);

  // Two fresh homes, so the second replay cannot lean on anything the first one stored.
  for (const char* home : {"a", "b"}) {
    Ran r = RunGame("--headless --replay '" + file + "' " + Home(home));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> replayed = HashLines(r.hashes);
    // The counts must agree first, or the loop below could index past the end of the shorter list.
    ASSERT_EQ(replayed.size(), recorded.size()) << r.output;
    // With one hash per second, the index in the message is also roughly how many seconds in the
    // runs parted.
    for (std::size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "first difference at line " << i;
  }
}

TEST_F(ReplayRun, DamagedReplayIsRefusedBeforeAnyFrameRuns) {
  std::string file = Path("run.fdreplay");
  Record(file, 3, 7);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // With more than 64 bytes the middle lies at 32 or later, so the four offsets below are in range
  // and distinct.
  ASSERT_GT(bytes.size(), 64u);
  // The magic, the version string, a frame, and the checksum itself.
  for (std::size_t at : {std::size_t{2}, std::size_t{14}, bytes.size() / 2, bytes.size() - 1}) {
    std::string bad = bytes;
    // Flipping one bit guarantees a changed byte whatever it held, and starting from a new copy
    // each round leaves exactly one damaged byte.
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    std::string damaged = Path("damaged.fdreplay");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game opens it.
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bad;
    Ran r = RunGame("--headless --replay '" + damaged + "' " + Home("d"));
    EXPECT_EQ(r.exitCode, 1) << "byte " << at << ": " << r.output;
    EXPECT_NE(r.output.find(damaged), std::string::npos) << r.output;
    EXPECT_TRUE(HashLines(r.hashes).empty()) << "byte " << at << " was played: " << r.output;
  }
}

// The file is written whole by ReplayWriter and differs only in its version, so the refusal cannot
// be put down to damage.
TEST_F(ReplayRun, ReplayFromAnotherVersionIsRefusedNamingBoth) {
  ReplayHeader h;
  h.version = "0.0.9-other";
  ReplayWriter w(h);
  w.Add({});
  std::string file = Path("old.fdreplay");
  std::string error;
  ASSERT_TRUE(w.Save(file, &error)) << error;
  Ran r = RunGame("--headless --replay '" + file + "' " + Home("v"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find(file), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("0.0.9-other"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(FIVEDAYS_VERSION), std::string::npos) << r.output;
  EXPECT_TRUE(HashLines(r.hashes).empty());
}

TEST(ReplayFile, EveryDeviceStateAndGateAnswerSurvivesTheFile) {
  ReplayHeader h;
  h.version = "1.2.3";
  h.seed = 99;
  h.scene = 1;
  h.settings = "Level=i:2\n";
  ReplayWriter w(h);
  // Frames 0 and 4 stay at their defaults while 1 to 3 build on each other, so the file has to
  // carry states that appear, persist and fall back to nothing.
  std::vector<ReplayFrame> frames(5);
  frames[1].dt = 0.25f;
  frames[1].input.keyboard.present = true;
  frames[1].input.keyboard.down.set(static_cast<std::size_t>(Key::F12));
  frames[2] = frames[1];
  frames[2].input.mouse = {true, {10, 20}, {-3, 4}, {}, {}};
  frames[2].input.gamepad.leftStick = {0.5f, -1};
  frames[2].gateCount = 3;
  // Three answers, the outer two set and the middle one clear; frame 3 then drops the gates while
  // keeping the input.
  frames[2].gateBits = 0b101;
  frames[3] = frames[2];
  frames[3].gateCount = frames[3].gateBits = 0;
  frames[3].input.touch.slots[9] = {77, true, {1, 2}, {3, 4}, TouchPhase::Moved};
  for (const ReplayFrame& f : frames) w.Add(f);
  std::string file = (std::filesystem::temp_directory_path() / ("fd-replay-" + std::to_string(::getpid()))).string();
  std::string error;
  ASSERT_TRUE(w.Save(file, &error)) << error;
  auto r = ReadReplay(file, "1.2.3", &error);
  std::filesystem::remove(file);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->header.seed, 99u);
  EXPECT_EQ(r->header.settings, h.settings);
  ASSERT_EQ(r->frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ReplayFrame& a = frames[i];
    const ReplayFrame& b = r->frames[i];
    // Exact comparison is meant: a replay needs the same bits, and 0.25 has an exact float form.
    EXPECT_EQ(a.dt, b.dt) << i;
    EXPECT_EQ(a.input.keyboard.down, b.input.keyboard.down) << i;
    EXPECT_EQ(a.input.mouse.delta, b.input.mouse.delta) << i;
    EXPECT_EQ(a.input.gamepad.leftStick, b.input.gamepad.leftStick) << i;
    EXPECT_EQ(a.input.touch.slots[9].fingerId, b.input.touch.slots[9].fingerId) << i;
    EXPECT_EQ(a.input.touch.slots[9].phase, b.input.touch.slots[9].phase) << i;
    EXPECT_EQ(a.gateBits, b.gateBits) << i;
  }
}

TEST_F(ReplayRun, CrashReplayReproducesAnInjectedCrash) {
  std::string file = Path("run.fdreplay");
  Record(file, 90, 4244);  // its scripted play meets her within 90 s at the default level
  ASSERT_GT(firstCatchFrame, 0) << "the fault switch needs a catch";
  // Sanitizers keep their own hands off the signal, so the game's handler meets it.
  const std::string fault = "ASAN_OPTIONS=handle_segv=0:detect_leaks=0 FIVEDAYS_TEST_FAULT=catch";

  // Cuts the path out of the crash message, from the end of the key phrase to the next space, or
  // gives an empty string if the phrase is not there. The path itself must therefore hold no
  // space.
  auto crashReplay = [](const std::string& output) {
    std::string key = "the run up to the crash is in ";
    auto at = output.find(key);
    if (at == std::string::npos) return std::string();
    at += key.size();
    return output.substr(at, output.find(' ', at) - at);
  };
  Ran first = RunGame("--headless --replay '" + file + "' " + Home("c1"), fault);
  ASSERT_EQ(first.exitCode, 128 + SIGSEGV) << first.output;
  std::string crash = crashReplay(first.output);
  ASSERT_FALSE(crash.empty()) << first.output;
  EXPECT_EQ(crash.rfind(Path("c1") + "/state/crash-", 0), 0u) << "next to the log: " << crash;
  // The log shares the crash replay's name, so run/crash-1.fdreplay would pair with
  // run/crash-1.log.
  std::string tail = crash.substr(0, crash.size() - std::string(".fdreplay").size()) + ".log";
  EXPECT_TRUE(std::filesystem::is_regular_file(tail)) << tail;

  // Played again, the crash replay meets the same crash on the same frame.
  Ran again = RunGame("--headless --replay '" + crash + "' " + Home("c2"), fault);
  EXPECT_EQ(again.exitCode, 128 + SIGSEGV) << again.output;
  // Comparing the whole lists also compares their lengths, so the second run must have printed as
  // many hashes before dying.
  EXPECT_EQ(HashLines(again.hashes), HashLines(first.hashes));
  // Without the fault it plays through to the crash frame, which ended in the catch.
  Ran through = RunGame("--headless --replay '" + crash + "' " + Home("c3"));
  ASSERT_EQ(through.exitCode, 0) << through.output;
  std::vector<std::string> lines = HashLines(through.hashes);
  ASSERT_FALSE(lines.empty());
  // The space after the number closes it off: without it, frame 120 would also match a run that
  // ended at frame 1200.
  EXPECT_EQ(lines.back().rfind("hash final frame " + std::to_string(firstCatchFrame) + " ", 0), 0u) << lines.back();
}
