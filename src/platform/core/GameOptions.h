#pragma once
// GameOptions: the player's options (view, look, sound, captions, bindings, window), kept in
// the options file, never in the game's settings store. Every option is defined once with its
// default, range and help line; a value equal to its default is not written, so an empty
// file is the game as it ships. Values set for one run (--option) are used but never saved.
// Whoever applies an option watches it: the watcher runs at once and after every change.
// Frame thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

class SettingsStore;

enum class OptionKind { Flag, Number, Choice, Text };

struct OptionDef {
  std::string key;
  OptionKind kind = OptionKind::Flag;
  std::string help;
  /// Flag: 0 or 1. Number: inclusive range, and step (1: a whole number).
  float defaultNumber = 0, min = 0, max = 1, step = 0;
  /// Choice: the names, defaultNumber indexes them. Text: defaultText.
  std::vector<std::string> choices;
  std::string defaultText;
  /// Text: true when a value is acceptable (else why says what is wrong).
  std::function<bool(std::string_view, std::string*)> check;
};

class GameOptions {
 public:
  /// The process-wide options.
  static GameOptions& Get();

  /// Adds an option (a second definition of a key replaces the first).
  void Define(OptionDef def);
  const std::vector<OptionDef>& defs() const { return defs_; }
  const OptionDef* Find(std::string_view key) const;

  /// Reads store's values: an unknown key or a bad value is ignored with one warning naming
  /// it, the rest loads. Later changes are written to store (which must outlive this).
  void Load(SettingsStore& store);
  /// Forgets values, run overrides and the store; definitions and watchers stay.
  void Clear();

  /// A value from its text form ("on", "90", "large", "<Keyboard>/f"); false with the reason.
  bool Parse(std::string_view key, std::string_view text, float* number, std::string* textOut,
             std::string* why) const;
  /// Sets an option from text for this run only (never saved); false with the reason.
  bool SetForRun(std::string_view key, std::string_view text, std::string* why);

  float Number(std::string_view key) const;
  bool Flag(std::string_view key) const { return Number(key) >= 0.5f; }
  /// A choice's name, or a text option's value.
  std::string Text(std::string_view key) const;
  bool IsDefault(std::string_view key) const;

  /// Sets a flag, number or choice index (clamped into range); saved unless save is false.
  void SetNumber(std::string_view key, float value, bool save = true);
  void SetFlag(std::string_view key, bool on, bool save = true) { SetNumber(key, on ? 1.0f : 0.0f, save); }
  /// Sets a choice by name or a text option; false (nothing changes) when it is not valid.
  bool SetText(std::string_view key, std::string_view value, bool save = true);
  void Reset(std::string_view key);
  void ResetAll();
  /// Writes every value changed since the last save (sliders save when let go).
  void Save();

  /// Changes whenever any value or definition changes: callers that derive something from
  /// options every frame redo it only when this moved.
  std::uint64_t version() const { return version_; }

  using Watcher = std::function<void()>;
  /// Calls fn now and after every change of any of keys (empty: of any key).
  void Watch(const void* owner, std::vector<std::string> keys, Watcher fn);
  void Unwatch(const void* owner);

  /// "  fov  60..110 (65)  field of view, degrees" lines for --help.
  std::string HelpText() const;

 private:
  struct Value {
    float number = 0;
    std::string text;
  };
  struct Watch_ {
    const void* owner;
    std::vector<std::string> keys;
    std::shared_ptr<Watcher> fn;
  };
  Value DefaultOf(const OptionDef& d) const;
  Value Current(const OptionDef& d) const;
  void Changed(std::string_view key);
  void Write(const OptionDef& d);

  std::vector<OptionDef> defs_;
  std::map<std::string, Value, std::less<>> values_, runOnly_;
  std::vector<std::string> unsaved_;
  std::vector<Watch_> watchers_;
  SettingsStore* store_ = nullptr;
  std::uint64_t version_ = 0;
};

}  // namespace fd
