// Renders every sound recipe in assets/sounds/ to a 16-bit WAV file, so they can be heard and
// measured: fd_render_sounds OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/SoundSynth.h"
#include "platform/core/SceneLoader.h"

namespace {

// Turns each JSON recipe in the source tree's sound folder into a WAV file of the same base name.
// main reads a recipe, has it synthesized into a clip and passes that to WriteWav, which writes a
// 44-byte header and then the samples. Put32 and Put16 copy integers straight from memory, so the
// fields take the host's byte order.
void Put32(std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); }

void WriteWav(const std::filesystem::path& file, const fd::ClipData& c) {
  std::ofstream o(file, std::ios::binary);
  auto bytes = static_cast<std::uint32_t>(c.samples.size() * 2);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte start: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's head make 36.
  Put32(o, 36 + bytes);
  o.write("WAVEfmt ", 8);
  Put32(o, 16);
  // Format 1 is plain PCM.
  Put16(o, 1);
  Put16(o, static_cast<std::uint16_t>(c.channels));
  Put32(o, static_cast<std::uint32_t>(c.sampleRate));
  // Bytes per second: 22050 Hz mono at 2 bytes a sample gives 44100.
  Put32(o, static_cast<std::uint32_t>(c.sampleRate * c.channels * 2));
  Put16(o, static_cast<std::uint16_t>(c.channels * 2));
  Put16(o, 16);
  o.write("data", 4);
  Put32(o, bytes);
  o.write(reinterpret_cast<const char*>(c.samples.data()), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fd_render_sounds OUTDIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::filesystem::path dir = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets" / "sounds";
  int failed = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    // A recipe that throws is reported and counted, and the loop goes on to the next; one failure
    // is enough to make the exit code 1.
    try {
      auto clip = fd::SynthesizeRecipe(fd::ParseJsonLimited(ss.str()), e.path().filename().string());
      std::filesystem::path wav = out / e.path().filename().replace_extension(".wav");
      WriteWav(wav, *clip);
      std::printf("%-28s %5.2f s  %s\n", e.path().filename().c_str(), clip->length(), clip->caption.c_str());
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "%s: %s\n", e.path().c_str(), ex.what());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
