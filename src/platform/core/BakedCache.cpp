#include "platform/core/BakedCache.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fd::baked {
namespace {

constexpr char kMagic[8] = {'F', 'D', 'B', 'A', 'K', 'E', '2', '\n'};
// Entries of the first format carry a byte-wise checksum: stale, not damaged.
constexpr char kOldMagic[8] = {'F', 'D', 'B', 'A', 'K', 'E', '1', '\n'};

struct Header {
  char magic[8];
  std::uint64_t key;
  std::uint64_t payloadBytes;
  std::uint64_t payloadHash;
};

}  // namespace

std::uint64_t Hash(std::string_view bytes, std::uint64_t h) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::uint64_t Checksum(std::string_view bytes) {
  // Eight bytes a step: payloads run to megabytes and every load checks them all.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, sizeof w);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return h;
}

std::string PathOf(std::string_view kind, std::uint64_t key) {
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, key);
  return paths::CacheDir() + "/baked/" + std::string(kind) + "-" + hex + ".bin";
}

bool Read(std::string_view kind, std::uint64_t key, std::string& payload) {
  // Every read of a baked entry goes through here, and through the one file reader.
  const std::string path = PathOf(kind, key);
  FileRead file = ReadFile(path, FileKind::BakedCache, paths::CacheDir());
  if (file.missing()) return false;
  auto damaged = [&](const std::string& why) {
    log::Warning("baked asset " + path + " is damaged (" + why + "); making it again");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  };
  if (!file) return damaged(file.problem);
  std::string& bytes = file.bytes;
  if (bytes.size() < sizeof(Header)) return damaged("wrong size");
  Header h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kOldMagic, sizeof kOldMagic) == 0) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key) return damaged("not a baked entry");
  if (h.payloadBytes != bytes.size() - sizeof h) return damaged("truncated");
  std::string_view body(bytes.data() + sizeof h, bytes.size() - sizeof h);
  if (Checksum(body) != h.payloadHash) return damaged("checksum");
  // The read buffer becomes the payload: no second megabyte-sized copy.
  bytes.erase(0, sizeof h);
  payload = std::move(bytes);
  return true;
}

void Write(std::string_view kind, std::uint64_t key, const std::string& payload) {
  const std::string path = PathOf(kind, key);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.payloadBytes = payload.size();
  h.payloadHash = Checksum(payload);
  // A name of this process and thread: two loaders (or two test runs) may bake one entry at once.
  std::string tmp = path + "." + std::to_string(getpid()) + "-" +
                    std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes += payload;
  std::string why;
  if (!WriteFileReplacing(tmp, bytes, &why)) {
    log::WarnOnce("baked-write", "cannot write the baked asset cache: " + why);
    return;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

std::string Fetch(std::string_view kind, std::uint64_t key, const std::function<std::string()>& make) {
  std::string payload;
  if (Read(kind, key, payload)) return payload;
  payload = make();
  Write(kind, key, payload);
  return payload;
}

}  // namespace fd::baked
