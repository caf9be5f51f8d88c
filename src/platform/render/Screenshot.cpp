/*
 * Copies the window's back buffer into an image, turns it the right way up, makes it opaque and
 * can write it out as PNG. The size comes from Screen, so that must match the real drawable, and
 * the GL context must be current on the calling thread.
 */
#include "platform/render/Screenshot.h"

#include <stb_image_write.h>

#include <cstring>

#include "platform/core/Screen.h"
#include "platform/render/Gl.h"

namespace fd {

Image2D ReadFrame() {
  Image2D img;
  img.width = Screen::width();
  img.height = Screen::height();
  img.rgba.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Rows must be packed without padding, as the buffer size and the flip below assume.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL rows run bottom to top.
  const std::size_t row = static_cast<std::size_t>(img.width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends inwards; with an odd height the middle row stays put.
  for (int y = 0; y < img.height / 2; ++y) {
    std::uint8_t* a = &img.rgba[static_cast<std::size_t>(y) * row];
    std::uint8_t* b = &img.rgba[static_cast<std::size_t>(img.height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Whatever alpha blending left in the back buffer would make the PNG see-through.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool WritePng(const Image2D& image, const std::string& path, std::string* error) {
  // A buffer longer than needed is accepted; a shorter one would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    if (error) *error = "empty picture";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool SaveScreenshot(const std::string& path, std::string* error) { return WritePng(ReadFrame(), path, error); }

}  // namespace fd
