#pragma once
// The one way the game reads a file whole. Whatever the file is (a scene, a prefab, a clip,
// a texture, the settings, the navigation cache, a replay), it is opened without blocking
// (a FIFO or a device never hangs the game), must be a regular file, is refused above its
// kind's size cap before a byte is read, and its real path (symlinks resolved) must lie
// inside the root it was asked for under.
//
//   FileRead r = ReadAsset("scenes/House.json", FileKind::Scene);
//   if (!r) log::Error(r.Message());      // "scenes/House.json: not a regular file (a FIFO)"
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

/// What a file is read as; each kind has its own size cap.
enum class FileKind {
  Scene,
  Prefab,
  Timeline,
  Controller,
  SoundClip,  ///< a recipe or a decoded sound file
  Mesh,
  Model,      ///< a glTF binary
  Texture,
  Font,
  Settings,   ///< settings.txt and options.txt
  NavCache,
  Replay,
  BakedCache, ///< a baked texture or sound in the cache folder
  Text,       ///< small text files (ad cards and the like)
};

/// The size cap of a kind, in bytes.
std::size_t MaxFileBytes(FileKind kind);
/// The kind's name as messages show it ("scene", "sound clip").
const char* FileKindName(FileKind kind);

/// The outcome of reading one file.
struct FileRead {
  enum class Status { Ok, Missing, Refused };
  Status status = Status::Refused;
  std::string bytes;   ///< the whole file when Ok
  std::string shown;   ///< the name messages use (the asset path, or the path as given)
  std::string problem; ///< why it is missing or refused
  explicit operator bool() const { return status == Status::Ok; }
  bool missing() const { return status == Status::Missing; }
  /// "shown: problem".
  std::string Message() const { return shown + ": " + problem; }
};

/// Reads path whole. With a root, the file's real path must lie inside root's real path.
/// shown names the file in the problem (path when empty).
FileRead ReadFile(const std::string& path, FileKind kind, const std::string& root = {},
                  std::string_view shown = {});
/// A piece of the caller's memory a file is read into.
struct FilePart {
  void* data;
  std::size_t bytes;
};
/// Reads path whole with ReadFile's checks straight into the caller's memory: place is given the
/// file's size and returns parts that cover exactly that many bytes, in order; none when the
/// caller cannot take a file of that size (refused: "unexpected size"). A file whose size
/// changes while it is read is refused too. bytes stay empty.
FileRead ReadFileInto(const std::string& path, FileKind kind, const std::string& root,
                      const std::function<std::vector<FilePart>(std::size_t fileBytes)>& place);
/// Reads an asset-relative path under paths::AssetDir(); the asset path's shape is checked
/// first (relative, no "..").
FileRead ReadAsset(std::string_view assetPath, FileKind kind);

/// ReadFile's checks without the read: whether path could be read as kind (bytes stay empty).
FileRead CheckFile(const std::string& path, FileKind kind, const std::string& root = {},
                   std::string_view shown = {});

/// Writes bytes to path.tmp and renames it over path, so a reader never sees half a file.
/// Never blocks on a FIFO in the way; a full disk or a file-size limit fails softly (false,
/// with the reason in why; the process ignores SIGXFSZ, see IgnoreFileSizeSignal).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why);
/// Makes a write past the process's file-size limit fail with EFBIG instead of killing it.
void IgnoreFileSizeSignal();

}  // namespace fd
