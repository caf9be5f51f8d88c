// The player's options over a real options file in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/GameOptions.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

using namespace fd;
namespace fs = std::filesystem;

namespace {

// Gives each test defined options and a file path, but no store. A test that wants changes to
// reach the file must first pass a SettingsStore to Load.
class GameOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart even when they run in parallel processes.
    dir_ = fs::temp_directory_path() / ("fd-options-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "options.txt").string();
    Define(options_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Static so that a second GameOptions can get the same definitions, as the round trip needs. The
  // set covers a whole-number range, a fractional range, a flag, a choice and a checked text.
  static void Define(GameOptions& o) {
    OptionDef fov;
    fov.key = "fov";
    fov.kind = OptionKind::Number;
    fov.defaultNumber = 65;
    fov.min = 60;
    fov.max = 110;
    fov.step = 1;
    o.Define(fov);
    // Starts as a copy of fov to take over its kind, so the default and every bound must be
    // replaced here.
    OptionDef volume = fov;
    volume.key = "volume";
    volume.defaultNumber = 1;
    volume.min = 0;
    volume.max = 1;
    volume.step = 0.05f;
    o.Define(volume);
    OptionDef captions;
    captions.key = "captions";
    o.Define(captions);
    OptionDef size;
    size.key = "size";
    size.kind = OptionKind::Choice;
    size.choices = {"small", "medium", "large"};
    // For a choice the number is an index into choices: 1 means "medium", and "large" reads back
    // as 2.
    size.defaultNumber = 1;
    o.Define(size);
    OptionDef key;
    key.key = "key";
    key.kind = OptionKind::Text;
    key.defaultText = "e";
    // The reason is written before the test, so it is filled in even for a good value; only the
    // return value tells whether the text passed. why must point to a string.
    key.check = [](std::string_view v, std::string* why) {
      *why = "one letter";
      return v.size() == 1;
    };
    o.Define(key);
  }

  fs::path dir_;
  std::string path_;
  GameOptions options_;
};

}  // namespace

TEST_F(GameOptionsTest, EveryKindRoundTripsThroughTheFile) {
  struct Case {
    const char* key;
    const char* text;
    float number;
  } cases[] = {{"fov", "90", 90}, {"volume", "0.25", 0.25f}, {"captions", "on", 1}, {"size", "large", 2}, {"key", "f", 0}};
  {
    // The inner scope ends this store before the file is opened again, so the values checked below
    // can only have come from disk.
    SettingsStore store(path_);
    options_.Load(store);
    for (const Case& c : cases) EXPECT_TRUE(options_.SetText(c.key, c.text)) << c.key;
  }
  SettingsStore again(path_);
  GameOptions loaded;
  Define(loaded);
  // The warning count runs on across tests, so tests compare it with a reading taken just before
  // the step they check.
  int warnings = log::WarningCount();
  loaded.Load(again);
  EXPECT_EQ(log::WarningCount(), warnings);
  for (const Case& c : cases) {
    // Every value in the table differs from its option's default, so a value lost on the way would
    // show here as a default.
    EXPECT_FALSE(loaded.IsDefault(c.key)) << c.key;
    if (std::string(c.key) == "key") EXPECT_EQ(loaded.Text(c.key), "f");
    else EXPECT_FLOAT_EQ(loaded.Number(c.key), c.number) << c.key;
  }
  EXPECT_EQ(loaded.Text("size"), "large");
}

TEST_F(GameOptionsTest, BadEntriesAreIgnoredOneWarningEachAndTheRestLoads) {
  {
    // Writing through the store goes around the options' own checks, which is how bad values get
    // into the file. Four of the five entries are bad; volume is the good one that must survive
    // them.
    SettingsStore store(path_);
    store.SetInt("fov", 200);              // out of range
    store.SetString("captions", "maybe");  // garbage for a flag
    store.SetInt("shoe_size", 44);         // no such option
    store.SetFloat("volume", 0.5f);
    store.SetString("key", "long");        // fails the option's own check
  }
  SettingsStore store(path_);
  int warnings = log::WarningCount();
  options_.Load(store);
  EXPECT_EQ(log::WarningCount(), warnings + 4);
  EXPECT_FLOAT_EQ(options_.Number("volume"), 0.5f);
  EXPECT_FLOAT_EQ(options_.Number("fov"), 65);
  EXPECT_FALSE(options_.Flag("captions"));
  EXPECT_EQ(options_.Text("key"), "e");
}

TEST_F(GameOptionsTest, ADamagedFileIsKeptAsideWithOneWarningAndDefaultsApply) {
  // The first line would look like a usable setting, yet fov must stay at 65: one bad line
  // discards the whole file. The count is read before the store is built, so a warning from either
  // the constructor or Load is included.
  std::ofstream(path_, std::ios::binary) << "fov 90\nthis is not an options file\n";
  int warnings = log::WarningCount();
  SettingsStore store(path_);
  options_.Load(store);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_TRUE(fs::exists(path_ + ".corrupt-1"));
  EXPECT_FLOAT_EQ(options_.Number("fov"), 65);
  // And the next change writes a good file again.
  options_.SetNumber("fov", 80);
  SettingsStore reread(path_);
  EXPECT_EQ(reread.GetInt("fov"), 80);
}

TEST_F(GameOptionsTest, DefaultsAreNeverWrittenAndResetEmptiesTheFile) {
  SettingsStore store(path_);
  options_.Load(store);
  // 65 is fov's default, so this set must not even create the file.
  options_.SetNumber("fov", 65);
  EXPECT_FALSE(fs::exists(path_)) << "a default needs no line";
  options_.SetNumber("fov", 100);
  options_.SetFlag("captions", true);
  // Each check opens a new store on the path, so it sees what is on disk and not what the first
  // store holds in memory.
  EXPECT_EQ(SettingsStore(path_).Entries().size(), 2u);
  options_.Reset("fov");
  EXPECT_EQ(SettingsStore(path_).Entries().size(), 1u);
  options_.ResetAll();
  EXPECT_TRUE(SettingsStore(path_).Entries().empty());
  EXPECT_TRUE(options_.IsDefault("captions"));
}

TEST_F(GameOptionsTest, RunOnlyValuesApplyButAreNeverSaved) {
  SettingsStore store(path_);
  options_.Load(store);
  options_.SetNumber("volume", 0.5f);
  std::string why;
  ASSERT_TRUE(options_.SetForRun("fov", "100", &why)) << why;
  EXPECT_FLOAT_EQ(options_.Number("fov"), 100);
  options_.SetFlag("captions", true);  // another save while the run value holds
  SettingsStore reread(path_);
  // 100 differs from the default of 65, so an ordinary change would have been saved. Only its
  // run-only status keeps it out when captions triggers a write.
  EXPECT_FALSE(reread.HasKey("fov"));
  EXPECT_TRUE(reread.HasKey("captions"));
}

TEST_F(GameOptionsTest, ValuesOutsideTheirOptionAreRefusedWithTheReason) {
  struct Case {
    const char* key;
    const char* text;
    // A fragment of the reason that must appear. 59 is one below the minimum; 90.5 lies in range
    // but breaks the whole step of 1; text that is no number is answered with the range; "ctrl"
    // gets the reason set by the option's own check.
    const char* says;
  } cases[] = {{"fov", "59", "from 60 to 110"},  {"fov", "90.5", "whole number"}, {"fov", "wide", "from 60 to 110"},
               {"captions", "maybe", "on or off"}, {"size", "huge", "small, medium, large"},
               {"key", "ctrl", "one letter"},   {"zoom", "2", "unknown option 'zoom'"}};
  for (const Case& c : cases) {
    float n = 0;
    std::string text, why;
    EXPECT_FALSE(options_.Parse(c.key, c.text, &n, &text, &why)) << c.key << "=" << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

TEST_F(GameOptionsTest, WatchersRunAtOnceAndAfterEachChangeOfTheirKeys) {
  int calls = 0;
  // this serves only as the key by which Unwatch finds the watcher. The callback holds a reference
  // to a local counter, so it must be removed before the test returns.
  options_.Watch(this, {"fov"}, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  options_.SetNumber("volume", 0.5f, false);
  EXPECT_EQ(calls, 1);
  options_.SetNumber("fov", 70, false);
  EXPECT_EQ(calls, 2);
  options_.Unwatch(this);
  // 75 is a real change from 70, so a count still at 2 shows that the watcher is gone.
  options_.SetNumber("fov", 75, false);
  EXPECT_EQ(calls, 2);
}
