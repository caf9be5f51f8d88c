#pragma once
// Sound clips: decoded 16-bit PCM, loaded from WAV or OGG files or made by the synthesiser
// from a recipe, cached by asset path. Nothing here needs a sound device.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Reflection.h"

namespace fd {

/// One decoded clip. Immutable once made; shared between every source that plays it.
struct ClipData {
  std::string name;                   ///< asset path or the name it was added under
  int sampleRate = 22050;
  int channels = 1;                   ///< 1 or 2; only mono clips are positioned
  std::vector<std::int16_t> samples;  ///< interleaved
  std::string caption;                ///< "[door creaks]", for captions; may be empty
  bool loopHint = false;              ///< the recipe was made to loop seamlessly
  int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  /// Length in seconds.
  float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.0f; }
};

/// A reference to a clip by asset path ("sounds/door_creak.json", "sounds/x.ogg"), loaded on
/// first use. This is the type of every clip field in scene data.
class SoundClip {
 public:
  SoundClip() = default;
  explicit SoundClip(std::string name) : name_(std::move(name)) {}
  /// Wraps a clip made in code (tests, tools); it is also added to the library under its name.
  static SoundClip FromData(std::shared_ptr<const ClipData> data);

  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }
  /// The decoded clip, or null when it cannot be loaded (reported once in the log).
  std::shared_ptr<const ClipData> data() const;
  /// Length in seconds, 0 when it cannot be loaded.
  float length() const;
  /// The recipe's caption, or empty.
  std::string caption() const;
  bool operator==(const SoundClip& o) const { return name_ == o.name_; }

 private:
  std::string name_;
  mutable std::shared_ptr<const ClipData> data_;
};

/// Loads and caches clips by asset path. Safe to use from the loader's worker thread.
class ClipLibrary {
 public:
  /// The clip at an asset path (relative to the asset folder), loading it on first use. On
  /// failure: null, and the problem goes to *problem when given, else to the log (once).
  std::shared_ptr<const ClipData> Get(const std::string& assetPath, std::string* problem = nullptr);
  /// Starts loading a clip on the worker threads; a Get meanwhile waits for it instead of
  /// loading it twice.
  void Prefetch(const std::string& assetPath);
  /// Makes a clip known under name (clips made in code).
  void Add(const std::string& name, std::shared_ptr<const ClipData> data);
  /// Forgets every cached clip (tests that change the asset folder).
  void Clear();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ClipData>> clips_;
  std::unordered_map<std::string, std::string> failed_;
  std::unordered_map<std::string, std::shared_future<void>> loading_;
};

/// The process-wide clip library.
ClipLibrary& Clips();

/// Decodes a clip file held in memory: RIFF WAV (8/16/24/32-bit PCM, 32-bit float) or Ogg
/// Vorbis. Throws std::runtime_error with the problem.
std::shared_ptr<ClipData> DecodeSoundFile(const std::string& bytes, const std::string& name);

/// A scene setting naming a clip: a string asset path, or null for none. The clip is loaded
/// (a recipe synthesised) while the scene loads, so a bad one stops the load with its path.
template <>
struct Codec<SoundClip> {
  static void Read(const Json& v, SoundClip& out, LoadContext&, const std::string& path);
  static Json Write(const SoundClip& v) { return v.empty() ? Json(nullptr) : Json(v.name()); }
  static void Copy(SoundClip& d, const SoundClip& s, const CopyContext&) { d = s; }
  static bool Equal(const SoundClip& a, const SoundClip& b) { return a == b; }
};

}  // namespace fd
