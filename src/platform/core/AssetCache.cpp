/*
 * Reads and parses a JSON asset within the limits for its kind, and reports each failure as a
 * SceneDataError that names the file.
 */
#include "platform/core/AssetCache.h"

#include "platform/core/SceneLoader.h"

namespace fd {

nlohmann::json ReadAssetJson(const std::string& assetPath, FileKind kind) {
  FileRead r = ReadAsset(assetPath, kind);
  if (!r) throw SceneDataError(assetPath, r.missing() ? "cannot read the file: no such file" : r.problem);
  try {
    return ParseJsonLimited(r.bytes, SceneLoader::kMaxDepth, MaxFileBytes(kind));
  } catch (const SceneDataError& e) {
    // With no inner path the file path stands alone; otherwise the two are joined with a colon.
    throw SceneDataError(e.path().empty() ? assetPath : assetPath + ":" + e.path(), e.problem());
  }
}

}  // namespace fd
