// fd_bake DIR: bakes the game's generated assets (every procedural texture at the size the
// renderer reads, every sound recipe under assets/sounds, the house's navigation mesh) into
// DIR, the folder that ships with the game, so that a player's first run reads them instead of
// running the generators. What cannot be baked (a broken recipe, a house that does not load) is
// reported and left out: the game makes it at run time, and the tests say what is wrong.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Platform.h"
#include "names/Names.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/BakedCache.h"
#include "platform/core/Engine.h"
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
      std::fprintf(stderr, "fd_bake: %s: %s (not baked)\n", c.c_str(), why.c_str());
      ++failed;
    }
  }
  for (auto& [name, levels] : textures)
    if (!levels.get()) {
      std::fprintf(stderr, "fd_bake: texture %s was not made (not baked)\n", name.c_str());
      ++failed;
    }

  // The navigation mesh, as a headless load of the house builds it, from a home of its own.
  const std::filesystem::path home = dir / "home";
  paths::SetHome(home.string());
  names::RegisterLayers();
  app::RegisterAllComponents();
  {
    app::Options options;
    options.headless = true;
    options.ads = false;
    Engine engine(Engine::Options{true, 1.0f / 60.0f});
    app::InstallPlatform(engine, options, nullptr);
    engine.RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
    std::string error;
    if (!engine.LoadSceneNow(names::scene::kHouse, &error)) {
      std::fprintf(stderr, "fd_bake: the house: %s (its navigation mesh not baked)\n", error.c_str());
      ++failed;
    }
    // The scenes' expanded trees go into the folder too (the house's with its load above), so a
    // first run reads no scene JSON either.
    if (!engine.loader().Parse(std::string(names::scene::kMenuFile), &error)) {
      std::fprintf(stderr, "fd_bake: the menu: %s (not baked)\n", error.c_str());
      ++failed;
    }
  }
  int meshes = 0;
  for (const auto& e : std::filesystem::directory_iterator(home / "cache", ec))
    if (e.path().filename().string().rfind("navmesh-", 0) == 0) {
      std::filesystem::rename(e.path(), dir / e.path().filename(), ec);
      ++meshes;
    }
  std::filesystem::remove_all(home, ec);
  std::ofstream(dir / "baked.stamp") << textures.size() << " textures, " << clips.size() << " sounds, " << meshes
                                     << " navigation meshes; " << failed << " left out\n";
  return 0;
}
