#pragma once
// Surface pictures made at load time from noise, so the house needs no image files: wood
// planks, wallpaper, tiles, plaster, stains, and a few more. All tile seamlessly. Also the
// reader for image files under assets/.
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DrawList2D.h"
#include "platform/core/TaskPool.h"

namespace fd {

/// The names MakeProceduralTexture knows.
const std::vector<std::string>& ProceduralTextureNames();
bool IsProceduralTexture(std::string_view name);
/// Makes a size x size tileable picture; null when the name is not a procedural texture.
std::shared_ptr<Image2D> MakeProceduralTexture(std::string_view name, int size = 512);
/// A procedural texture from the baked cache, made and baked when it is not there (or damaged).
std::shared_ptr<Image2D> BakedProceduralTexture(std::string_view name, int size = 512);
/// A texture with its mip chain: levels[0] is the picture, each next level half as wide and as
/// high (a side of 1 stays 1) down to 1 x 1, each pixel the rounded mean of the 2 x 2 block above.
struct TextureLevels {
  std::vector<Image2D> levels;
};
/// The next level down of a picture.
Image2D HalveImage(const Image2D& img);
/// A picture with every level below it.
TextureLevels MipChain(Image2D level0);
/// A procedural texture with its mip chain from the baked cache (one entry holds every level);
/// when missing or damaged it is made on the pool in bands of rows, then baked. Null when the name
/// is not a procedural texture. The bytes are the same whatever the pool's size.
std::shared_future<std::shared_ptr<const TextureLevels>> BakedProceduralLevels(std::string_view name, int size = 512,
                                                                               TaskPool& pool = Workers());
/// A texture by name (procedural or asset path) with its mip chain, read on the pool; levels is
/// null and error says why when it cannot be had.
struct TextureRead {
  std::shared_ptr<const TextureLevels> levels;
  std::string error;
};
std::shared_future<TextureRead> ReadTextureLevels(const std::string& name, TaskPool& pool = Workers());
/// Starts ReadTextureLevels before there is a renderer to ask (the game's start, while its
/// window opens); the renderer's first ask for that name takes the read over.
void PrefetchTextureLevels(const std::string& name);
/// The read PrefetchTextureLevels started for name, handed over once; else a new read.
std::shared_future<TextureRead> TakeOrReadTextureLevels(const std::string& name);
/// Whether a scene setting (key and value) names a texture the renderer will load.
bool IsTextureSetting(const std::string& key, const std::string& value);
/// Reads an image file under assets/ (PNG, JPEG, TGA, BMP) of at most 4096 x 4096 pixels.
std::shared_ptr<Image2D> LoadImageAsset(const std::string& assetPath, std::string* error = nullptr);
/// A texture by name, procedural (baked) or asset path, read afresh: the renderer uploads it and
/// lets it go. Null with a message when it cannot be had.
std::shared_ptr<Image2D> ReadTextureImage(const std::string& name, std::string* error = nullptr);
/// The same, kept once per process (for code that reads pixels on the CPU).
std::shared_ptr<const Image2D> GetTextureImage(const std::string& name, std::string* error = nullptr);

}  // namespace fd
