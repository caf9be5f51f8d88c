/*
 * Feeds a byte buffer to the parser or loader of one asset kind and treats a SceneDataError as a
 * normal outcome. Most kinds are parsed straight from memory, while textures and prefabs are first
 * written to a scratch folder that is also set as the asset directory, so they are loaded by
 * relative path. The folder and its engine are made on first use and shared by later calls.
 */
#include "fuzz/AssetFuzzEntry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ControllerAsset.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/AssetCache.h"
#include "platform/core/Engine.h"
#include "platform/core/MeshData.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/timeline/TimelineAsset.h"

namespace fd::fuzz {
namespace {

// Kinds read from a file (textures, prefabs) get a scratch asset folder of their own.
struct Scratch {
  // The process id keeps parallel runs out of each other's files. The paths are set before the
  // engine is constructed.
  Scratch() {
    dir = std::filesystem::temp_directory_path() / ("fivedays-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    paths::SetHome((dir / "home").string());
    paths::SetAssetDir(dir.string());
    engine = std::make_unique<Engine>(Engine::Options{});
  }
  ~Scratch() {
    // The error_code form reports failure without a filesystem exception, which must not leave a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Put(const std::string& rel, std::string_view bytes) {
    // Truncation drops the previous input's bytes. The stream is a temporary, so the file is
    // closed by the end of the statement, before a loader opens it.
    std::ofstream(dir / rel, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

Scratch& S() {
  // Made on the first call and destroyed at normal exit, which is when the folder is removed.
  static Scratch s;
  return s;
}

Json Parse(std::string_view text) { return ParseJsonLimited(text); }

}  // namespace

// Matches the whole name, case included. When nothing matches, out keeps its old value.
bool AssetKindByName(std::string_view name, AssetKind* out) {
  static const std::pair<std::string_view, AssetKind> kNames[] = {
      {"timeline", AssetKind::Timeline}, {"controller", AssetKind::Controller},   {"animclip", AssetKind::AnimClip},
      {"recipe", AssetKind::SoundRecipe}, {"soundfile", AssetKind::SoundFile},    {"mesh", AssetKind::Mesh},
      {"texture", AssetKind::Texture},    {"prefab", AssetKind::Prefab}};
  for (auto& [n, k] : kNames)
    if (n == name) {
      *out = k;
      return true;
    }
  return false;
}

void LoadAssetBytes(AssetKind kind, const std::uint8_t* data, std::size_t size) {
  Scratch& s = S();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    switch (kind) {
      // Through MakeChecked, as the game's asset caches make them.
      case AssetKind::Timeline: {
        Json j = Parse(text);
        MakeChecked("", [&] { return ParseTimelineAsset(j, "fuzz"); });
        break;
      }
      case AssetKind::Controller: {
        Json j = Parse(text);
        MakeChecked("", [&] { return ParseControllerAsset(j, "fuzz"); });
        break;
      }
      case AssetKind::AnimClip: {
        Json j = Parse(text);
        MakeChecked("", [&] { return ParseAnimClip(j, ""); });
        break;
      }
      case AssetKind::SoundRecipe: {
        Json j = Parse(text);
        MakeChecked("", [&] { return SynthesizeRecipe(j, "fuzz"); });
        break;
      }
      case AssetKind::SoundFile:
        // Sound decoding reports bad data with a runtime_error, so that refusal is absorbed here.
        try {
          DecodeSoundFile(std::string(text), "fuzz");
        } catch (const std::runtime_error&) {
        }
        break;
      case AssetKind::Mesh: ParseMeshJson(text); break;
      case AssetKind::Texture:
        s.Put("t.png", text);
        LoadImageAsset("t.png");
        break;
      case AssetKind::Prefab: {
        s.Put("prefabs/p.json", text);
        std::string error;
        // Two objects share the prefab: one takes it as it is, the other overrides the scale of
        // "leaf", so both ways of using a prefab are tried.
        const char* scene = R"({"objects": [{"id": "a", "prefab": "prefabs/p.json"},
                                            {"id": "b", "prefab": "prefabs/p.json",
                                             "overrides": {"leaf": {"scale": [1, 2, 1]}}}]})";
        // Build runs only when the scene text gave a document.
        if (auto doc = s.engine->loader().ParseText(scene, "fuzz.json", &error)) s.engine->Build(*doc, -1, &error);
        break;
      }
    }
  } catch (const SceneDataError&) {
    // A refusal with its message: what hostile bytes must come to.
  }
}

}  // namespace fd::fuzz
