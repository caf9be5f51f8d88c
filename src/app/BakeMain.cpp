// fd_bake DIR: bakes the game's generated assets (every procedural texture at the size the
// renderer reads, every sound recipe under assets/sounds) into DIR, the folder that ships with
// the game, so that a player's first run reads them instead of running the generators.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/BakedCache.h"
#include "platform/core/Paths.h"
#include "platform/render/ProceduralTextures.h"

using namespace fd;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fd_bake DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // Entries of recipes since changed or removed go with the old folder.
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "fd_bake: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  baked::SetDir(dir.string());
  baked::SetShippedDir("");

  std::vector<std::pair<std::string, std::shared_future<std::shared_ptr<const TextureLevels>>>> textures;
  for (const std::string& name : ProceduralTextureNames()) textures.emplace_back(name, BakedProceduralLevels(name));
  std::vector<std::string> clips;
  const std::filesystem::path sounds = std::filesystem::path(paths::AssetDir()) / "sounds";
  for (const auto& e : std::filesystem::recursive_directory_iterator(sounds, ec))
    if (e.is_regular_file() && e.path().extension() == ".json")
      clips.push_back("sounds/" + std::filesystem::relative(e.path(), sounds).generic_string());
  for (const std::string& c : clips) Clips().Prefetch(c);

  int failed = 0;
  for (const std::string& c : clips) {
    std::string why;
    if (!Clips().Get(c, &why)) {
      std::fprintf(stderr, "fd_bake: %s: %s\n", c.c_str(), why.c_str());
      ++failed;
    }
  }
  for (auto& [name, levels] : textures)
    if (!levels.get()) {
      std::fprintf(stderr, "fd_bake: texture %s was not made\n", name.c_str());
      ++failed;
    }
  if (failed) return 1;
  std::ofstream(dir / "baked.stamp") << textures.size() << " textures, " << clips.size() << " sounds\n";
  return 0;
}
