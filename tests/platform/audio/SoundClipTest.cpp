/*
 * Follows sound from raw bytes or a JSON recipe to 16-bit samples, then up through the clip
 * library to a loaded scene. WAV input is put together in memory and recipes are inline, except
 * for one test that renders the recipe files in the source tree. Wrong input must end in an
 * exception, a null clip or a failed load that names the faulty JSON path. The last two tests
 * change the asset directory, which is shared by the whole process, and reset it before they
 * finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/AudioSystem.h"
#include "tests/support/TestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneLoader.h"

namespace fd {
namespace {

// Builds a whole WAV file around data. RIFF numbers are little-endian, so the helpers emit the low
// byte first; for mono 16-bit at 22050 the byte rate comes to 44100 and the block size to 2.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string fmt = u16(static_cast<std::uint16_t>(format)) + u16(static_cast<std::uint16_t>(channels)) +
                    u32(static_cast<std::uint32_t>(rate)) +
                    u32(static_cast<std::uint32_t>(rate * channels * bits / 8)) +
                    u16(static_cast<std::uint16_t>(channels * bits / 8)) + u16(static_cast<std::uint16_t>(bits));
  // The LIST chunk makes the decoder skip something it does not need. Its size of 3 is odd, so a
  // pad byte follows that the chunk's own size leaves out; a reader that forgets it misses the
  // data chunk by one byte.
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "LIST" + u32(3) + "abc" + std::string(1, '\0') +
                     "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
  // The RIFF size counts everything after the first eight bytes.
  return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(SoundFile, DecodesEachPcmLayoutToTheSameSamples) {
  struct Case {
    const char* what;
    int format, bits;
    std::string data;
  };
  // Every layout below encodes these two values. In 8-bit, which is unsigned around 128, 192 gives
  // 64/128 and 96 gives -32/128; in 16-bit they are 0x4000 and 0xE000, low byte first.
  float half = 0.5f, minusQuarter = -0.25f;
  std::string f32(8, '\0');
  // Copies the host's own float bytes, which match the file format on a little-endian machine.
  std::memcpy(f32.data(), &half, 4);
  std::memcpy(f32.data() + 4, &minusQuarter, 4);
  const Case cases[] = {
      {"8-bit", 1, 8, std::string{char(192), char(96)}},
      {"16-bit", 1, 16, std::string{char(0x00), char(0x40), char(0x00), char(0xE0)}},
      {"24-bit", 1, 24, std::string{char(0), char(0x00), char(0x40), char(0), char(0x00), char(0xE0)}},
      {"float", 3, 32, f32},
  };
  for (const Case& c : cases) {
    auto clip = DecodeSoundFile(Wav(c.format, 1, 22050, c.bits, c.data), "x.wav");
    // Has to stop the test on failure, because the checks below index both samples.
    ASSERT_EQ(clip->frames(), 2) << c.what;
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_NEAR(clip->samples[0] / 32767.0, 0.5, 0.01) << c.what;
    EXPECT_NEAR(clip->samples[1] / 32767.0, -0.25, 0.01) << c.what;
  }
}

TEST(SoundFile, RefusesWhatItCannotPlay) {
  // The six-channel file holds exactly one complete 16-bit frame, 12 bytes, so it is the channel
  // count that gets it refused and not a cut-off frame.
  const std::string bad[] = {
      "", "RIFF1234WAVE", "OggS not really a vorbis stream",
      Wav(1, 6, 22050, 16, std::string(12, '\0')),  // six channels
      Wav(2, 1, 22050, 4, std::string(4, '\0')),    // ADPCM
  };
  for (const std::string& b : bad) EXPECT_THROW(DecodeSoundFile(b, "x.wav"), std::runtime_error);
}

TEST(SoundSynth, RendersALayeredRecipeToItsLengthAndPeak) {
  auto clip = SynthesizeRecipe(Json::parse(R"({"caption":"[bell]","length":0.5,"peak":0.5,"layers":[
      {"source":"sine","freq":880,"env":{"attack":0.001,"decay":0.4}},
      {"source":"noise","color":"pink","length":0.05,"filter":{"type":"highpass","freq":3000}}]})"),
                               "bell");
  EXPECT_EQ(clip->caption, "[bell]");
  // Half a second at 22050 samples per second.
  EXPECT_EQ(clip->frames(), 11025);
  int peak = 0;
  // Widened to int first, so that -32768 has a positive counterpart.
  for (auto s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_NEAR(peak / 32767.0, 0.5, 0.001);
  // The decaying tone is quieter at its end than near its start.
  auto level = [&](int from) {
    double sum = 0;
    for (int i = from; i < from + 1000; ++i) sum += std::abs(static_cast<double>(clip->samples[i]));
    return sum;
  };
  // Sample 1500 comes after the noise layer, which ends near sample 1102, so both windows hear
  // only the sine. The later one ends at 11000, just inside the clip.
  EXPECT_LT(level(10000), level(1500) * 0.1);
}

TEST(SoundSynth, LoopRecipeWrapsWithoutAJump) {
  // The pulse layer starts at 0.9 and lasts 0.3, so it runs 0.2 s past the loop's end, and the
  // sine ends on another frequency than it began with. Both would click at the seam if the clip
  // were simply cut.
  auto clip = SynthesizeRecipe(Json::parse(R"({"length":1.0,"loop":true,"layers":[
      {"source":"noise","color":"brown","filter":{"type":"lowpass","freq":200}},
      {"source":"sine","freq":[[0,50],[1,70]],"gain":0.5},
      {"source":"pulse","freq":4,"start":0.9,"length":0.3,"filter":{"type":"bandpass","freq":300,"q":4}}]})"),
                               "loop");
  ASSERT_TRUE(clip->loopHint);
  const auto& s = clip->samples;
  int largestStep = 0;
  // The largest step between neighbours is the yardstick for the seam, since noise has no fixed
  // limit to compare with.
  for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << "the wrap is no bigger than any step inside the clip";
}

TEST(SoundSynth, BadRecipesNameTheJsonPath) {
  struct Case {
    const char* recipe;
    const char* path;
  };
  // The huge length and repeat count are well-formed JSON and must be turned down for their size.
  // In the freq case the path ends in 1 because the second key is the one with a negative time.
  const Case cases[] = {
      {R"({"layers":[{"source":"sine"}]})", "/length"},
      {R"({"length":1})", "/layers"},
      {R"({"length":1,"layers":[{"source":"organ"}]})", "/layers/0/source"},
      {R"({"length":1,"layers":[{"freq":[[0,100],[-1,200]]}]})", "/layers/0/freq/1"},
      {R"({"length":1,"layers":[{},{"filter":{"type":"notch"}}]})", "/layers/1/filter/type"},
      {R"({"length":1e9,"layers":[{}]})", "/length"},
      {R"({"length":1,"layers":[{"repeat":{"count":100000}}]})", "/layers/0/repeat/count"},
  };
  for (const Case& c : cases) {
    try {
      SynthesizeRecipe(Json::parse(c.recipe), "bad");
      ADD_FAILURE() << c.recipe << " was accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.path(), c.path) << c.recipe << ": " << e.what();
    }
  }
}

// Every recipe the game ships renders, carries a caption, and has a sensible level.
TEST(SoundRecipes, EveryShippedRecipeRendersWithACaptionAndAHealthyLevel) {
  std::filesystem::path dir = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets" / "sounds";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string name = "sounds/" + entry.path().filename().string();
    std::shared_ptr<ClipData> clip;
    // Leaves the test at once, as clip would still be null for the checks below.
    ASSERT_NO_THROW(clip = SynthesizeRecipe(ParseJsonLimited(ss.str()), name)) << name;
    EXPECT_FALSE(clip->caption.empty()) << name;
    EXPECT_GT(clip->length(), 0.05f) << name;
    double sum = 0;
    int peak = 0;
    for (auto v : clip->samples) {
      sum += static_cast<double>(v) * v;
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    double rms = std::sqrt(sum / static_cast<double>(clip->samples.size())) / 32767.0;
    EXPECT_GT(peak / 32767.0, 0.3) << name;
    EXPECT_LE(peak, 32767) << name;
    // Peak alone would pass a single click in silence; the mean level catches that.
    EXPECT_GT(rms, 0.01) << name << " is nearly silent";
  }
  // Keeps the test from passing on an empty or nearly empty folder.
  EXPECT_GE(count, 12);
}

TEST(ClipLibrary, LoadsByAssetPathAndReportsAMissingFileOnce) {
  auto dir = std::filesystem::temp_directory_path() / "fd-cliplib-test";
  std::filesystem::create_directories(dir / "sounds");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "sounds" / "beep.json") << R"({"caption":"[beep]","length":0.2,"layers":[{"freq":1000}]})";
  paths::SetAssetDir(dir.string());
  // Drops clips cached by earlier tests, which could otherwise answer for the new directory.
  Clips().Clear();
  SoundClip beep("sounds/beep.json");
  EXPECT_NEAR(beep.length(), 0.2f, 1e-4f);
  EXPECT_EQ(beep.caption(), "[beep]");
  EXPECT_EQ(Clips().Get("sounds/beep.json").get(), beep.data().get()) << "cached";
  int warnings = log::WarningCount();
  EXPECT_EQ(SoundClip("sounds/missing.wav").data(), nullptr);
  EXPECT_EQ(SoundClip("sounds/missing.wav").data(), nullptr);
  // Two lookups add one warning, so the library has to remember that the file was missing.
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  EXPECT_EQ(SoundClip("../outside.wav").data(), nullptr);
  paths::SetAssetDir("");
  Clips().Clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fd

namespace fd::test {
namespace {

TEST(SoundClipSetting, SceneLoadChecksTheClipAndStopsOnABadOne) {
  RegisterAudioComponents(Types());
  TestWorld world([](Engine& e) { InstallAudio(e, AudioOptions{false}); });
  paths::SetAssetDir((std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets").string());
  // Pastes clip in as raw JSON, which is why the callers bring their own quotes and can also pass
  // a bare 7.
  auto scene = [](const char* clip) {
    return std::string(R"({"name":"T","objects":[{"id":"door","name":"Door","components":[
        {"type":"SoundSource","clip":)") + clip + R"(,"spatialBlend":1,"rolloff":1}]}]})";
  };
  std::string error;
  EXPECT_TRUE(world.LoadText(scene(R"("sounds/door_creak.json")"), &error)) << error;
  auto* s = world.scene().Find("Door")->GetComponent<SoundSource>();
  EXPECT_EQ(s->clip.caption(), "[door creaks]");
  EXPECT_EQ(s->rolloff, SoundRolloff::Linear);
  // In turn: a file that does not exist, a path that leaves the asset directory, an unsupported
  // extension and a value that is not a string.
  const char* bad[] = {R"("sounds/no_such.json")", R"("../secret.wav")", R"("sounds/door_creak.mp3")", "7"};
  for (const char* b : bad) {
    EXPECT_FALSE(world.LoadText(scene(b), &error)) << b;
    EXPECT_NE(error.find("/components/0/clip"), std::string::npos) << error;
  }
  paths::SetAssetDir("");
}

}  // namespace
}  // namespace fd::test
