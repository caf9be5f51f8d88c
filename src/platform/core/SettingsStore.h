#pragma once
// Persistent integers, floats and strings under string keys, kept in one small file.
// Every change is written at once, atomically: after a crash at any moment the file holds
// either all of the old values or all of the new ones. The previous good file is kept as a
// backup, and a damaged file is set aside (never deleted) in favour of the backup.
// Frame thread only; one writer per file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fd {

class SettingsStore {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  /// Files larger than this are treated as damaged; writes that would exceed it are refused.
  static constexpr std::size_t kMaxFileSize = 1u << 20;

  /// Opens the store kept in path (created on the first write) and loads it.
  explicit SettingsStore(std::string path);
  virtual ~SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// Each setter stores the value under key (replacing any value of another type) and writes
  /// the file. False when the file could not be written (the value is kept for this run), or
  /// when the file would grow past kMaxFileSize (the change is refused).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  /// Each getter returns defaultValue when key is absent or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  bool HasKey(std::string_view key) const;
  /// Removes key (if present) and writes the file.
  bool DeleteKey(std::string_view key);
  /// Removes every key and writes the (now empty) file.
  bool DeleteAll();
  /// Writes the current values again; false when the file could not be written.
  bool Save();

  const Values& Entries() const { return values_; }
  const std::string& path() const { return path_; }
  /// The previous good file.
  std::string BackupPath() const { return path_ + ".bak"; }

  /// The file's bytes for these values; the one canonical form Parse accepts.
  static std::string Serialize(const Values& values);
  /// The values of a file's bytes, or nullopt (with the reason in why) when it is damaged.
  static std::optional<Values> Parse(std::string_view bytes, std::string* why = nullptr);

 private:
  void Load();
  bool Write(Values next);

  std::string path_;
  Values values_;
};

/// Player options that are not game settings (volumes and the like): the same mechanism,
/// in a file of its own.
class OptionsFile final : public SettingsStore {
 public:
  using SettingsStore::SettingsStore;
};

/// The game's settings store, in paths::ConfigDir()/settings.txt (opened on first use).
SettingsStore& Settings();
/// The player's options, in paths::ConfigDir()/options.txt (opened on first use).
OptionsFile& Options();

}  // namespace fd
