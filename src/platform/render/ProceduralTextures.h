#pragma once
// Surface pictures made at load time from noise, so the house needs no image files: wood
// planks, wallpaper, tiles, plaster, stains, and a few more. All tile seamlessly. Also the
// reader for image files under assets/.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DrawList2D.h"

namespace fd {

/// The names MakeProceduralTexture knows.
const std::vector<std::string>& ProceduralTextureNames();
bool IsProceduralTexture(std::string_view name);
/// Makes a size x size tileable picture; null when the name is not a procedural texture.
std::shared_ptr<Image2D> MakeProceduralTexture(std::string_view name, int size = 512);
/// Reads an image file under assets/ (PNG, JPEG, TGA, BMP) of at most 4096 x 4096 pixels.
std::shared_ptr<Image2D> LoadImageAsset(const std::string& assetPath, std::string* error = nullptr);
/// A texture by name, procedural or asset path, made once per process; null with a message
/// when it cannot be had.
std::shared_ptr<const Image2D> GetTextureImage(const std::string& name, std::string* error = nullptr);

}  // namespace fd
