#pragma once
#include <cstddef>
#include <cstdint>

namespace fd::fuzz {
/// Parses and builds bytes as a scene file; never crashes, whatever the bytes.
void LoadSceneBytes(const std::uint8_t* data, std::size_t size);
}
