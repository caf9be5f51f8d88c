// Baked sounds: every recipe of the game reads back from the cache as the synthesiser makes
// it, sample for sample, and a damaged entry is reported once and made again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/SoundSynth.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneLoader.h"

using namespace fd;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ExpectSame(const ClipData& a, const ClipData& b) {
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(a.sampleRate, b.sampleRate);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_EQ(a.caption, b.caption);
  EXPECT_EQ(a.loopHint, b.loopHint);
  EXPECT_EQ(a.name, b.name);
}

// Each test gets its own cache under a home named after the process id, so entries left by other
// runs, or written by tests running alongside, can't answer for it.
class BakedSounds : public testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::temp_directory_path() / ("fd-baked-sounds-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; the damage test relies on
    // finding only its own entry.
    std::filesystem::remove_all(home);
    paths::SetHome(home.string());
  }
  void TearDown() override {
    paths::SetHome("");
    std::filesystem::remove_all(home);
  }
  std::filesystem::path home;
};

TEST_F(BakedSounds, EveryRecipeReadsBackSampleIdenticalToTheSynthesiser) {
  int recipes = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(paths::AssetDir()) / "sounds")) {
    if (e.path().extension() != ".json") continue;
    const std::string name = "sounds/" + e.path().filename().string(), bytes = ReadAll(e.path());
    SCOPED_TRACE(name);
    auto made = SynthesizeRecipe(ParseJsonLimited(bytes), name);
    // The home starts empty, so the first call has to make the sound and the second can read what
    // the first stored; made bypasses the cache and is the reference for both.
    auto first = SynthesizeBaked(bytes, name), second = SynthesizeBaked(bytes, name);
    ExpectSame(*first, *made);
    ExpectSame(*second, *made);
    ++recipes;
  }
  // Without a lower bound the test would pass on a folder with no recipes.
  EXPECT_GE(recipes, 12);
}

TEST_F(BakedSounds, ADamagedEntryIsMadeAgainWithOneWarning) {
  const std::string bytes = R"({"caption":"[tick]","length":0.1,"layers":[{"freq":800}]})";
  auto made = SynthesizeRecipe(ParseJsonLimited(bytes), "sounds/tick.json");
  SynthesizeBaked(bytes, "sounds/tick.json");
  std::filesystem::path entry;
  for (auto& e : std::filesystem::directory_iterator(home / "cache" / "baked")) entry = e.path();
  ASSERT_FALSE(entry.empty());
  std::string data = ReadAll(entry);
  // XOR with a non-zero mask always changes the byte (0x00 becomes 0x11) and keeps the file's
  // length, so only the content is wrong.
  data[data.size() - 3] ^= 0x11;
  // The temporary stream closes at the end of this statement, so the damaged bytes are on disk
  // before the next call.
  std::ofstream(entry, std::ios::binary | std::ios::trunc) << data;

  int warnings = log::WarningCount();
  ExpectSame(*SynthesizeBaked(bytes, "sounds/tick.json"), *made);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  // No further warning here shows that the call above replaced the damaged entry rather than just
  // working around it.
  ExpectSame(*SynthesizeBaked(bytes, "sounds/tick.json"), *made);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
}

}  // namespace
