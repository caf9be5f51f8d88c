#include "platform/core/BakedCache.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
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

Checksummer::Checksummer(std::size_t total) : h_(0x9E3779B97F4A7C15ull ^ total) {}

void Checksummer::Feed(std::string_view bytes) {
  // Eight bytes a step: payloads run to megabytes and every load checks them all. Bytes a
  // part ends with wait for the next part's, so the parts hash as one run would.
  std::size_t i = 0;
  while (carried_ > 0 && carried_ < 8 && i < bytes.size()) carry_[carried_++] = bytes[i++];
  if (carried_ == 8) {
    Word(carry_);
    carried_ = 0;
  }
  for (; i + 8 <= bytes.size(); i += 8) Word(bytes.data() + i);
  while (i < bytes.size()) carry_[carried_++] = bytes[i++];
}

void Checksummer::Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  h_ = (h_ ^ w) * 0xff51afd7ed558ccdull;
  h_ ^= h_ >> 32;
}

std::uint64_t Checksummer::Done() {
  for (std::size_t i = 0; i < carried_; ++i) h_ = (h_ ^ static_cast<unsigned char>(carry_[i])) * 1099511628211ull;
  carried_ = 0;
  return h_;
}

std::uint64_t Checksum(std::string_view bytes) {
  Checksummer c(bytes.size());
  c.Feed(bytes);
  return c.Done();
}

namespace {

std::string& DirSetting() {
  static std::string dir;
  return dir;
}

std::optional<std::string>& ShippedSetting() {
  static std::optional<std::string> dir;
  return dir;
}

std::string Dir() { return DirSetting().empty() ? paths::CacheDir() + "/baked" : DirSetting(); }

std::string PathIn(const std::string& dir, std::string_view kind, std::uint64_t key) {
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, key);
  return dir + "/" + std::string(kind) + "-" + hex + ".bin";
}

// One entry's payload, read into what place gives for its size. A damaged entry is reported;
// one in the cache folder is removed too (a shipped one cannot be: what is made instead goes
// to the cache folder, which is read first). An entry whose payload place cannot take is left
// alone: the caller makes and stores it afresh.
bool ReadEntry(const std::string& path, const std::string& root, std::uint64_t key, bool removable, const Place& place) {
  Header h{};
  std::vector<FilePart> payload;
  std::string aside;  // a payload place cannot take, read only for the header's checks
  bool small = false;
  FileRead file = ReadFileInto(path, FileKind::BakedCache, root, [&](std::size_t bytes) -> std::vector<FilePart> {
    if (bytes < sizeof h) {
      small = true;
      return {};
    }
    payload = place(bytes - sizeof h);
    std::vector<FilePart> parts = {{&h, sizeof h}};
    if (payload.empty() && bytes > sizeof h) {
      aside.resize(bytes - sizeof h);
      parts.push_back({aside.data(), aside.size()});
    }
    parts.insert(parts.end(), payload.begin(), payload.end());
    return parts;
  });
  if (file.missing()) return false;
  auto remove = [&] {
    std::error_code ec;
    if (removable) std::filesystem::remove(path, ec);
    return false;
  };
  auto damaged = [&](const std::string& why) {
    log::Warning("baked asset " + path + " is damaged (" + why + "); making it again");
    return remove();
  };
  if (small) return damaged("wrong size");
  if (!file) return damaged(file.problem);
  if (std::memcmp(h.magic, kOldMagic, sizeof kOldMagic) == 0) return remove();
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key) return damaged("not a baked entry");
  std::size_t bytes = aside.size();
  for (const FilePart& p : payload) bytes += p.bytes;
  if (h.payloadBytes != bytes) return damaged("truncated");
  // Whole, but not of a size the caller takes: it makes the asset again and stores it.
  if (!aside.empty()) return false;
  Checksummer sum(bytes);
  for (const FilePart& p : payload) sum.Feed({static_cast<const char*>(p.data), p.bytes});
  if (sum.Done() != h.payloadHash) return damaged("checksum");
  return true;
}

}  // namespace

std::string PathOf(std::string_view kind, std::uint64_t key) { return PathIn(Dir(), kind, key); }

void SetDir(const std::string& dir) { DirSetting() = dir; }

std::string ShippedDir() {
  if (ShippedSetting()) return *ShippedSetting();
  static const std::string found = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      auto installed = (exe.parent_path() / FIVEDAYS_BIN_TO_DATA / "baked").lexically_normal();
      if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return std::filesystem::is_directory(FIVEDAYS_BAKED_DIR, ec) ? std::string(FIVEDAYS_BAKED_DIR) : std::string();
  }();
  return found;
}

void SetShippedDir(std::optional<std::string> dir) { ShippedSetting() = std::move(dir); }

bool ReadInto(std::string_view kind, std::uint64_t key, const Place& place) {
  // Every read of a baked entry goes through here, and through the one file reader.
  if (ReadEntry(PathOf(kind, key), Dir(), key, true, place)) return true;
  const std::string shipped = ShippedDir();
  return !shipped.empty() && shipped != Dir() && ReadEntry(PathIn(shipped, kind, key), shipped, key, false, place);
}

bool Read(std::string_view kind, std::uint64_t key, std::string& payload) {
  static char none = 0;
  return ReadInto(kind, key, [&](std::size_t bytes) -> std::vector<FilePart> {
    payload.resize(bytes);
    return {{bytes ? payload.data() : &none, bytes}};
  });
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
