#include "platform/core/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/core/FileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

// File format, one record per line:
//   fivedays-settings 1
//   i <key> <decimal int32>
//   f <key> <8 lowercase hex digits: the float's bits>
//   s <key> <string>
//   checksum <16 lowercase hex digits: FNV-1a 64 of every byte above this line>
// Keys and strings escape every byte outside '!'..'~', and '%' itself, as %xx (lowercase).
// Records are sorted by key. Only the canonical form is accepted, so a single damaged byte
// anywhere is always caught.

namespace fd {
namespace {

constexpr std::string_view kHeader = "fivedays-settings 1\n";
constexpr std::string_view kHeaderName = "fivedays-settings ";
constexpr std::string_view kChecksum = "checksum ";
constexpr char kHex[] = "0123456789abcdef";

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

void AppendHex(std::string& out, std::uint64_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) out += kHex[(v >> (4 * i)) & 0xf];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseHex(std::string_view s, int digits, std::uint64_t* out) {
  if (s.size() != std::size_t(digits)) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | std::uint64_t(d);
  }
  *out = v;
  return true;
}

bool Plain(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (Plain(c)) {
      out += char(c);
    } else {
      out += '%';
      AppendHex(out, c, 2);
    }
  }
}

bool Unescape(std::string_view field, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char c = field[i];
    if (Plain(c)) {
      *out += char(c);
      continue;
    }
    std::uint64_t v = 0;
    if (c != '%' || i + 2 >= field.size() || !ParseHex(field.substr(i + 1, 2), 2, &v)) return false;
    // A byte that could have been written plainly was not written by us.
    if (Plain(static_cast<unsigned char>(v))) return false;
    *out += char(v);
    i += 2;
  }
  return true;
}

bool ParseInt(std::string_view s, std::int32_t* out) {
  if (s.empty() || s == "-0") return false;
  std::string_view digits = s[0] == '-' ? s.substr(1) : s;
  if (digits.empty() || (digits[0] == '0' && digits.size() > 1)) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// --- files -------------------------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

// Through the one reader: a FIFO or a folder in the file's place is refused, never waited on.
ReadResult ReadFile(const std::string& path, std::string* bytes, std::string* why) {
  FileRead r = fd::ReadFile(path, FileKind::Settings);
  if (r.missing()) return ReadResult::Missing;
  if (!r) {
    *why = r.problem;
    return ReadResult::Failed;
  }
  *bytes = std::move(r.bytes);
  return ReadResult::Ok;
}

// True when path holds a file that parses: only such a file may become the backup.
bool HoldsGoodFile(const std::string& path) {
  std::string bytes, why;
  return ReadFile(path, &bytes, &why) == ReadResult::Ok && SettingsStore::Parse(bytes).has_value();
}

// Writes bytes to path and waits until they are on the disk.
bool WriteSynced(const std::string& path, std::string_view bytes, std::string* why) {
  // A FIFO left in the staged file's place must not block the write; it is replaced.
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = Errno("cannot create");
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    ::close(fd);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = Errno("cannot write");
      ::close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) {
    *why = Errno("cannot sync");
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    *why = Errno("cannot close");
    return false;
  }
  return true;
}

std::string Folder(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

void SyncFolder(const std::string& path) {
  int fd = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes path's current file the backup. A hard link costs no copy; where the file system
// has none, the bytes are copied.
bool KeepBackup(const std::string& path, const std::string& backup, std::string* why) {
  std::string staged = backup + ".tmp";
  ::unlink(staged.c_str());
  if (::link(path.c_str(), staged.c_str()) != 0) {
    std::string bytes;
    if (ReadFile(path, &bytes, why) != ReadResult::Ok || !WriteSynced(staged, bytes, why)) return false;
  }
  if (::rename(staged.c_str(), backup.c_str()) != 0) {
    *why = Errno("cannot rename backup");
    return false;
  }
  return true;
}

// The order is what makes a crash safe: the new bytes are on the disk before the rename
// makes them the file, so the file is always either the old one or the new one; the old
// one becomes the backup before it is replaced.
bool WriteDurably(const std::string& path, const std::string& backup, std::string_view bytes,
                  std::string* why) {
  std::error_code ec;
  std::filesystem::create_directories(Folder(path), ec);
  std::string staged = path + ".tmp";
  if (!WriteSynced(staged, bytes, why)) return false;
  // A damaged file that could not be set aside must never replace the good backup.
  if (IsRegularFile(path) && HoldsGoodFile(path)) {
    std::string backupWhy;
    if (!KeepBackup(path, backup, &backupWhy)) {
      log::WarnOnce("settings-backup:" + path, "cannot keep a backup of '" + path + "': " + backupWhy);
    }
  }
  if (::rename(staged.c_str(), path.c_str()) != 0) {
    *why = Errno("cannot rename");
    return false;
  }
  SyncFolder(path);
  return true;
}

// Renames a damaged file to path.corrupt-N (the first free N); returns the new name.
std::string SetAside(const std::string& path) {
  for (int n = 1; n < 100000; ++n) {
    std::string aside = path + ".corrupt-" + std::to_string(n);
    if (Exists(aside)) continue;
    if (::rename(path.c_str(), aside.c_str()) != 0) return {};
    SyncFolder(path);
    return aside;
  }
  return {};
}

std::string AsideNote(const std::string& aside) {
  return aside.empty() ? "it could not be moved aside" : "kept as '" + aside + "'";
}

}  // namespace

// --- format ------------------------------------------------------------------------------

std::string SettingsStore::Serialize(const Values& values) {
  std::string out(kHeader);
  for (const auto& [key, value] : values) {
    out += "ifs"[value.index()];
    out += ' ';
    AppendEscaped(out, key);
    out += ' ';
    if (auto* i = std::get_if<std::int32_t>(&value)) {
      out += std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&value)) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, f, sizeof bits);
      AppendHex(out, bits, 8);
    } else {
      AppendEscaped(out, std::get<std::string>(value));
    }
    out += '\n';
  }
  std::uint64_t sum = Fnv1a64(out);
  out += kChecksum;
  AppendHex(out, sum, 16);
  out += '\n';
  return out;
}

std::optional<SettingsStore::Values> SettingsStore::Parse(std::string_view bytes, std::string* why) {
  auto bad = [why](const char* reason) {
    if (why) *why = reason;
    return std::optional<Values>();
  };
  if (bytes.empty()) return bad("empty");
  if (bytes.size() > kMaxFileSize) return bad("larger than 1 MiB");
  if (bytes.back() != '\n') return bad("no final line break (truncated?)");
  std::string_view lines = bytes.substr(0, bytes.size() - 1);
  std::size_t lastStart = lines.rfind('\n');
  lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  std::string_view body = bytes.substr(0, lastStart);
  std::string_view last = lines.substr(lastStart);
  std::uint64_t sum = 0;
  if (last.substr(0, kChecksum.size()) != kChecksum || !ParseHex(last.substr(kChecksum.size()), 16, &sum)) {
    return bad("no checksum line (truncated?)");
  }
  if (Fnv1a64(body) != sum) return bad("checksum mismatch");
  if (body.substr(0, kHeader.size()) != kHeader) {
    return bad(body.substr(0, kHeaderName.size()) == kHeaderName ? "unsupported version" : "not a settings file");
  }

  Values values;
  std::string key, text;
  std::string_view rest = body.substr(kHeader.size());
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    std::size_t keyEnd = line.size() >= 2 ? line.find(' ', 2) : std::string_view::npos;
    if (line.size() < 2 || line[1] != ' ' || keyEnd == std::string_view::npos) {
      return bad("malformed line");
    }
    if (!Unescape(line.substr(2, keyEnd - 2), &key)) return bad("malformed key");
    if (!values.empty() && !(values.rbegin()->first < key)) {
      return bad("keys repeated or out of order");
    }
    std::string_view field = line.substr(keyEnd + 1);
    Value value;
    switch (line[0]) {
      case 'i': {
        std::int32_t i = 0;
        if (!ParseInt(field, &i)) return bad("malformed integer");
        value = i;
        break;
      }
      case 'f': {
        std::uint64_t bits = 0;
        if (!ParseHex(field, 8, &bits)) return bad("malformed float");
        std::uint32_t b32 = std::uint32_t(bits);
        float f = 0;
        std::memcpy(&f, &b32, sizeof f);
        value = f;
        break;
      }
      case 's':
        if (!Unescape(field, &text)) return bad("malformed string");
        value = text;
        break;
      default:
        return bad("unknown record type");
    }
    values.emplace_hint(values.end(), key, std::move(value));
  }
  return values;
}

// --- store -------------------------------------------------------------------------------

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { Load(); }

void SettingsStore::Load() {
  values_.clear();
  std::string bytes, why;
  ReadResult main = ReadFile(path_, &bytes, &why);
  if (main == ReadResult::Ok) {
    if (auto parsed = Parse(bytes, &why)) {
      values_ = std::move(*parsed);
      return;
    }
  }
  std::string message;
  if (main == ReadResult::Missing) {
    // No file and no backup is a first run. A backup alone means the file was lost after it
    // was set aside (a crash during an earlier recovery), so the backup is the last good state.
    if (!Exists(BackupPath())) return;
    message = "settings file '" + path_ + "' is missing";
  } else {
    message = "settings file '" + path_ + "' is damaged (" + why + "); " + AsideNote(SetAside(path_));
  }

  std::string backupWhy;
  ReadResult backup = ReadFile(BackupPath(), &bytes, &backupWhy);
  std::optional<Values> restored;
  if (backup == ReadResult::Ok) restored = Parse(bytes, &backupWhy);
  if (restored) {
    values_ = std::move(*restored);
    log::Warning(message + "; using the backup");
    // Write the file back at once, so it does not depend on the backup from now on.
    Save();
  } else if (backup == ReadResult::Missing) {
    log::Warning(message + "; no backup, starting empty");
  } else {
    log::Warning(message + "; the backup is damaged too (" + backupWhy + "), " +
                 AsideNote(SetAside(BackupPath())) + "; starting empty");
  }
}

bool SettingsStore::Write(Values next) {
  std::string bytes = Serialize(next);
  if (bytes.size() > kMaxFileSize) {
    log::Warning("settings file '" + path_ + "' would grow past 1 MiB; change refused");
    return false;
  }
  values_ = std::move(next);
  std::string why;
  if (!WriteDurably(path_, BackupPath(), bytes, &why)) {
    log::WarnOnce("settings-write:" + path_, "cannot write settings file '" + path_ + "': " + why);
    return false;
  }
  return true;
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  Values next = values_;
  next.insert_or_assign(std::string(key), Value(std::int32_t(value)));
  return Write(std::move(next));
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  Values next = values_;
  next.insert_or_assign(std::string(key), Value(value));
  return Write(std::move(next));
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  Values next = values_;
  next.insert_or_assign(std::string(key), Value(std::string(value)));
  return Write(std::move(next));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool SettingsStore::DeleteKey(std::string_view key) {
  Values next = values_;
  if (auto it = next.find(key); it != next.end()) next.erase(it);
  return Write(std::move(next));
}

bool SettingsStore::DeleteAll() { return Write({}); }

bool SettingsStore::Save() { return Write(values_); }

SettingsStore& Settings() {
  static SettingsStore store(paths::ConfigDir() + "/settings.txt");
  return store;
}

OptionsFile& Options() {
  static OptionsFile options(paths::ConfigDir() + "/options.txt");
  return options;
}

}  // namespace fd
