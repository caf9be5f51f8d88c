#pragma once
// Generated assets (procedural textures, synthesised sounds) baked once into a hash-keyed disk
// cache under paths::CacheDir()/baked, so a load reads bytes instead of running a generator.
// An entry's name carries its key (a hash of what it is made from and the generator's
// version); its header carries the payload's size and checksum, so a damaged entry is noticed,
// reported once and made again. The build bakes the game's own assets into a second, read-only
// folder that ships with it (fd_bake), so a player's first run has nothing to make either.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FileReader.h"

namespace fd::baked {

/// FNV-1a of some bytes, chained from seed.
std::uint64_t Hash(std::string_view bytes, std::uint64_t seed = 1469598103934665603ull);
/// The payload check kept in an entry's header.
std::uint64_t Checksum(std::string_view bytes);
/// Checksum of bytes that come in parts: total bytes in all, fed in order.
class Checksummer {
 public:
  explicit Checksummer(std::size_t total);
  void Feed(std::string_view bytes);
  std::uint64_t Done();

 private:
  void Word(const char* p);
  std::uint64_t h_;
  char carry_[8] = {};
  std::size_t carried_ = 0;
};
/// The entry's file: CacheDir()/baked/<kind>-<16 hex digits>.bin (or under SetDir's folder).
std::string PathOf(std::string_view kind, std::uint64_t key);
/// Where entries are written and first looked for; empty: CacheDir()/baked (the baking tool
/// writes the shipped folder).
void SetDir(const std::string& dir);
/// The folder of entries baked with the build, read only: beside the installed assets, else the
/// build tree's; empty when there is none.
std::string ShippedDir();
/// Points the shipped entries elsewhere, "" for none, nullopt for the default again (tests, the
/// baking tool).
void SetShippedDir(std::optional<std::string> dir);
/// The payload of an entry, from the cache folder, else from the shipped one. False when there is
/// none, or when it is damaged: then one warning names the file and a cached entry is removed.
bool Read(std::string_view kind, std::uint64_t key, std::string& payload);
/// Where an entry's payload of a given size is read to: parts covering it exactly, or none
/// when the caller cannot use a payload of that size.
using Place = std::function<std::vector<FilePart>(std::size_t payloadBytes)>;
/// Read as Read does, straight into the caller's memory. False, quietly, when place refuses
/// the size (the caller makes the asset and writes the entry again).
bool ReadInto(std::string_view kind, std::uint64_t key, const Place& place);
/// Stores an entry (written aside and renamed, so a reader never sees half a file).
void Write(std::string_view kind, std::uint64_t key, const std::string& payload);
/// The cached payload, else make()'s, which is then stored.
std::string Fetch(std::string_view kind, std::uint64_t key, const std::function<std::string()>& make);

}  // namespace fd::baked
