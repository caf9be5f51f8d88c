#include "platform/core/AssetCache.h"

#include <filesystem>
#include <fstream>

#include "platform/core/Paths.h"
#include "platform/core/SceneLoader.h"

namespace fd {

nlohmann::json ReadAssetJson(const std::string& assetPath) {
  std::string problem = CheckAssetPath(assetPath);
  if (!problem.empty()) throw SceneDataError(assetPath, problem);
  std::string full = paths::AssetDir() + "/" + assetPath;
  std::error_code ec;
  auto size = std::filesystem::file_size(full, ec);
  if (ec) throw SceneDataError(assetPath, "cannot read the file");
  if (size > SceneLoader::kMaxFileBytes) throw SceneDataError(assetPath, "file is larger than the limit");
  std::ifstream in(full, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) throw SceneDataError(assetPath, "cannot read the file");
  try {
    return ParseJsonLimited(text);
  } catch (const SceneDataError& e) {
    throw SceneDataError(assetPath, e.problem());
  }
}

}  // namespace fd
