/*
 * Turns a float image into 8-bit pixels and saves it as a PNG, or does nothing when the dump
 * variable is unset or empty.
 */
#include "tests/platform/ui/SoftRaster.h"

#include <stb/stb_image_write.h>

namespace fd::test {

void DumpIfAsked(const SoftImage& img, const std::string& name) {
  const char* dir = std::getenv("FIVEDAYS_TEST_DUMP");
  if (!dir || !*dir) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(img.width) * img.height * 4);
  for (std::size_t i = 0; i < img.px.size(); ++i) {
    const Rgba& c = img.px[i];
    // Clamping comes before the cast, and adding 0.5 rounds to nearest: 0.5 becomes 128.
    bytes[i * 4 + 0] = static_cast<std::uint8_t>(Clamp01(c.r) * 255.0f + 0.5f);
    bytes[i * 4 + 1] = static_cast<std::uint8_t>(Clamp01(c.g) * 255.0f + 0.5f);
    bytes[i * 4 + 2] = static_cast<std::uint8_t>(Clamp01(c.b) * 255.0f + 0.5f);
    bytes[i * 4 + 3] = 255;
  }
  std::string path = std::string(dir) + "/" + name;
  stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4);
}

}  // namespace fd::test
