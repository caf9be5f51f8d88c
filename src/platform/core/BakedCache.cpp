#include "platform/core/BakedCache.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fd::baked {
namespace {

constexpr char kMagic[8] = {'F', 'D', 'B', 'A', 'K', 'E', '1', '\n'};
// Big enough for a 2048 x 2048 picture or a minute of stereo sound; a larger file is not ours.
constexpr std::uint64_t kMaxPayload = 64ull << 20;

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

std::string PathOf(std::string_view kind, std::uint64_t key) {
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, key);
  return paths::CacheDir() + "/baked/" + std::string(kind) + "-" + hex + ".bin";
}

bool Read(std::string_view kind, std::uint64_t key, std::string& payload) {
  // Every read of a baked entry goes through here.
  const std::string path = PathOf(kind, key);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  auto damaged = [&](const char* why) {
    log::Warning("baked asset " + path + " is damaged (" + why + "); making it again");
    std::filesystem::remove(path, ec);
    return false;
  };
  if (size < sizeof(Header) || size - sizeof(Header) > kMaxPayload) return damaged("wrong size");
  std::ifstream in(path, std::ios::binary);
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return damaged("unreadable");
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key) return damaged("not a baked entry");
  if (h.payloadBytes != size - sizeof h) return damaged("truncated");
  std::string bytes(static_cast<std::size_t>(h.payloadBytes), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return damaged("unreadable");
  if (Hash(bytes) != h.payloadHash) return damaged("checksum");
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
  h.payloadHash = Hash(payload);
  // A name of this process and thread: two loaders (or two test runs) may bake one entry at once.
  std::string tmp = path + "." + std::to_string(getpid()) + "-" +
                    std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    if (!out) {
      log::WarnOnce("baked-write", "cannot write the baked asset cache " + tmp);
      std::filesystem::remove(tmp, ec);
      return;
    }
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
