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
/// A procedural texture from the baked cache, made and baked when it is not there (or damaged).
std::shared_ptr<Image2D> BakedProceduralTexture(std::string_view name, int size = 512);
/// Reads an image file under assets/ (PNG, JPEG, TGA, BMP) of at most 4096 x 4096 pixels.
std::shared_ptr<Image2D> LoadImageAsset(const std::string& assetPath, std::string* error = nullptr);
/// A texture by name, procedural (baked) or asset path, read afresh: the renderer uploads it and
/// lets it go. Null with a message when it cannot be had.
std::shared_ptr<Image2D> ReadTextureImage(const std::string& name, std::string* error = nullptr);
/// The same, kept once per process (for code that reads pixels on the CPU).
std::shared_ptr<const Image2D> GetTextureImage(const std::string& name, std::string* error = nullptr);

}  // namespace fd
