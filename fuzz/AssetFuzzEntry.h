#pragma once
// One entry per asset kind: arbitrary bytes as that kind's file, read the way the game reads
// it. Nothing but a refusal with a message may come out. The fuzz targets and the corpus
// replay tests share it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fd::fuzz {

enum class AssetKind { Timeline, Controller, AnimClip, SoundRecipe, SoundFile, Mesh, Texture, Prefab };

/// The kind named by a corpus folder ("timeline", "controller", ...); false when unknown.
bool AssetKindByName(std::string_view name, AssetKind* out);
/// Reads bytes as a file of kind; never crashes, never throws anything but a refusal.
void LoadAssetBytes(AssetKind kind, const std::uint8_t* data, std::size_t size);

}  // namespace fd::fuzz
