/*
 * Holds the option definitions and finds each option's value in three layers: the run-only value,
 * then the stored one, then the default. Text from the options file or the command line passes
 * through Parse, while SetNumber clamps and rounds a number itself. A setter updates the maps,
 * notes the key in unsaved_, saves if asked and then calls Changed, which bumps the version and
 * runs the watchers. Options need to be defined before Load, because it skips keys it cannot find.
 */
#include "platform/core/GameOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace fd {
namespace {

// %g keeps six significant digits and drops trailing zeros, so 65 prints as "65" and 0.25 as
// "0.25".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

bool WholeStep(const OptionDef& d) { return d.kind == OptionKind::Number && d.step == 1.0f; }

}  // namespace

GameOptions& GameOptions::Get() {
  static GameOptions options;
  return options;
}

// A replaced definition keeps its place, so the order of the help lines stays. Only the version
// moves; watchers are not called.
void GameOptions::Define(OptionDef def) {
  ++version_;
  for (OptionDef& d : defs_)
    if (d.key == def.key) {
      d = std::move(def);
      return;
    }
  defs_.push_back(std::move(def));
}

// The pointer leads into defs_, so it is good only until the next Define, which may move the
// elements.
const OptionDef* GameOptions::Find(std::string_view key) const {
  for (const OptionDef& d : defs_)
    if (d.key == key) return &d;
  return nullptr;
}

// A choice index outside the list picks the nearest name: with three choices, 5 gives the third.
GameOptions::Value GameOptions::DefaultOf(const OptionDef& d) const {
  Value v;
  v.number = d.defaultNumber;
  if (d.kind == OptionKind::Text) v.text = d.defaultText;
  if (d.kind == OptionKind::Choice && !d.choices.empty())
    v.text = d.choices[std::size_t(std::clamp(int(d.defaultNumber), 0, int(d.choices.size()) - 1))];
  return v;
}

GameOptions::Value GameOptions::Current(const OptionDef& d) const {
  if (auto it = runOnly_.find(d.key); it != runOnly_.end()) return it->second;
  if (auto it = values_.find(d.key); it != values_.end()) return it->second;
  return DefaultOf(d);
}

// The outputs are written only on success, and only those the kind uses: a flag or number leaves
// textOut alone, a text option leaves number alone. why must not be null.
bool GameOptions::Parse(std::string_view key, std::string_view text, float* number, std::string* textOut,
                        std::string* why) const {
  const OptionDef* d = Find(key);
  if (!d) {
    *why = "unknown option '" + std::string(key) + "'";
    return false;
  }
  switch (d->kind) {
    case OptionKind::Flag:
      if (text == "on" || text == "1" || text == "true" || text == "yes") *number = 1;
      else if (text == "off" || text == "0" || text == "false" || text == "no") *number = 0;
      else {
        *why = d->key + " takes on or off, not '" + std::string(text) + "'";
        return false;
      }
      return true;
    case OptionKind::Number: {
      float v = 0;
      // from_chars ignores the locale and stops at the first character it cannot use, so comparing
      // end with the end of the text refuses "90x".
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      bool whole = !WholeStep(*d) || std::floor(v) == v;
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || !whole || v < d->min ||
          v > d->max) {
        *why = d->key + " takes " + (WholeStep(*d) ? "a whole number" : "a number") + " from " + Num(d->min) +
               " to " + Num(d->max) + ", not '" + std::string(text) + "'";
        return false;
      }
      *number = v;
      return true;
    }
    case OptionKind::Choice: {
      // The match is exact, including upper and lower case.
      auto it = std::find(d->choices.begin(), d->choices.end(), text);
      if (it == d->choices.end()) {
        std::string list;
        for (const std::string& c : d->choices) list += (list.empty() ? "" : ", ") + c;
        *why = d->key + " takes one of " + list + ", not '" + std::string(text) + "'";
        return false;
      }
      *number = float(it - d->choices.begin());
      *textOut = *it;
      return true;
    }
    case OptionKind::Text: {
      std::string reason;
      if (d->check && !d->check(text, &reason)) {
        *why = d->key + ": " + reason;
        return false;
      }
      *textOut = std::string(text);
      return true;
    }
  }
  return false;
}

void GameOptions::Load(SettingsStore& store) {
  store_ = &store;
  // runOnly_ is left alone, so values given for this run stay in force when a store is loaded.
  values_.clear();
  unsaved_.clear();
  for (const auto& [key, stored] : store.Entries()) {
    const OptionDef* d = Find(key);
    if (!d) {
      log::Warning("options file: unknown option '" + key + "' ignored");
      continue;
    }
    // The file keeps numbers as numbers and names as strings; read each back as text.
    std::string text;
    if (auto* i = std::get_if<std::int32_t>(&stored)) {
      // Flags are kept as 1 and 0; any other number reads as itself and is refused.
      text = std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&stored)) {
      text = Num(*f);
    } else {
      text = std::get<std::string>(stored);
    }
    Value v;
    std::string why;
    if (!Parse(key, text, &v.number, &v.text, &why)) {
      log::Warning("options file: " + why + "; using the default");
      continue;
    }
    // Loaded keys do not enter unsaved_, as the store already holds them.
    values_[key] = v;
  }
  // Watchers run after all entries are in, so none sees a half-loaded set. One that watches every
  // key runs once per definition.
  for (const OptionDef& d : defs_) Changed(d.key);
}

void GameOptions::Clear() {
  values_.clear();
  runOnly_.clear();
  unsaved_.clear();
  store_ = nullptr;
  for (const OptionDef& d : defs_) Changed(d.key);
}

bool GameOptions::SetForRun(std::string_view key, std::string_view text, std::string* why) {
  Value v;
  if (!Parse(key, text, &v.number, &v.text, why)) return false;
  // The key does not enter unsaved_, so this call gives Save nothing to write.
  runOnly_[std::string(key)] = v;
  Changed(key);
  return true;
}

float GameOptions::Number(std::string_view key) const {
  const OptionDef* d = Find(key);
  return d ? Current(*d).number : 0.0f;
}

std::string GameOptions::Text(std::string_view key) const {
  const OptionDef* d = Find(key);
  return d ? Current(*d).text : std::string();
}

bool GameOptions::IsDefault(std::string_view key) const {
  const OptionDef* d = Find(key);
  if (!d) return true;
  // A run-only value counts here as well, since Current looks at it first.
  Value c = Current(*d), def = DefaultOf(*d);
  return c.number == def.number && c.text == def.text;
}

void GameOptions::SetNumber(std::string_view key, float value, bool save) {
  const OptionDef* d = Find(key);
  if (!d || d->kind == OptionKind::Text) return;
  Value v;
  float hi = d->kind == OptionKind::Choice ? float(d->choices.size()) - 1 : d->kind == OptionKind::Flag ? 1 : d->max;
  float lo = d->kind == OptionKind::Number ? d->min : 0;
  v.number = std::clamp(value, lo, hi);
  // Flags, choices and whole numbers round to an integer; other steps count from lo. With lo 0.5
  // and step 0.25, 1.1 gives 0.6 / 0.25 = 2.4, rounds to 2 and ends at 1.0. A step of 0 leaves the
  // clamped value.
  if (d->kind != OptionKind::Number || WholeStep(*d)) v.number = std::round(v.number);
  else if (d->step > 0) v.number = lo + std::round((v.number - lo) / d->step) * d->step;
  if (d->kind == OptionKind::Choice) v.text = d->choices[std::size_t(v.number)];
  // The player's own choice replaces what the command line set for this run.
  runOnly_.erase(d->key);
  values_[d->key] = v;
  // Each key is listed once, however often a slider moves before the save.
  if (std::find(unsaved_.begin(), unsaved_.end(), d->key) == unsaved_.end()) unsaved_.push_back(d->key);
  if (save) Save();
  Changed(key);
}

bool GameOptions::SetText(std::string_view key, std::string_view text, bool save) {
  Value v;
  std::string why;
  const OptionDef* d = Find(key);
  if (!d || !Parse(key, text, &v.number, &v.text, &why)) return false;
  // The other kinds go on as a number, a choice as its index, so SetNumber alone does their
  // rounding and bookkeeping.
  if (d->kind != OptionKind::Text) {
    SetNumber(key, v.number, save);
    return true;
  }
  runOnly_.erase(d->key);
  values_[d->key] = v;
  if (std::find(unsaved_.begin(), unsaved_.end(), d->key) == unsaved_.end()) unsaved_.push_back(d->key);
  if (save) Save();
  Changed(key);
  return true;
}

void GameOptions::Reset(std::string_view key) {
  const OptionDef* d = Find(key);
  if (!d) return;
  runOnly_.erase(d->key);
  values_.erase(d->key);
  // The key is noted although its value is gone: Write then finds no value and removes the key
  // from the store.
  if (std::find(unsaved_.begin(), unsaved_.end(), d->key) == unsaved_.end()) unsaved_.push_back(d->key);
  Save();
  Changed(key);
}

void GameOptions::ResetAll() {
  runOnly_.clear();
  values_.clear();
  if (store_ && !store_->Entries().empty()) store_->DeleteAll();
  unsaved_.clear();
  for (const OptionDef& d : defs_) Changed(d.key);
}

// Needs store_ to be set; Save, its caller, returns early when it is not.
void GameOptions::Write(const OptionDef& d) {
  auto it = values_.find(d.key);
  Value def = DefaultOf(d);
  bool isDefault = it == values_.end() || (it->second.number == def.number && it->second.text == def.text);
  if (isDefault) {
    if (store_->HasKey(d.key)) store_->DeleteKey(d.key);
    return;
  }
  const Value& v = it->second;
  switch (d.kind) {
    case OptionKind::Flag: store_->SetInt(d.key, v.number >= 0.5f ? 1 : 0); break;
    case OptionKind::Number:
      if (WholeStep(d)) store_->SetInt(d.key, int(v.number));
      else store_->SetFloat(d.key, v.number);
      break;
    // A choice is stored by name, not index, so reordering the list does not change what a saved
    // file means.
    case OptionKind::Choice:
    case OptionKind::Text: store_->SetString(d.key, v.text); break;
  }
}

void GameOptions::Save() {
  // Without a store the values stay in memory and only the list of pending keys is dropped.
  if (!store_) {
    unsaved_.clear();
    return;
  }
  std::vector<std::string> keys;
  keys.swap(unsaved_);
  for (const std::string& k : keys)
    if (const OptionDef* d = Find(k)) Write(*d);
}

void GameOptions::Watch(const void* owner, std::vector<std::string> keys, Watcher fn) {
  // Shared, so the copy Changed makes keeps a function alive even if it unwatches itself while
  // running.
  auto shared = std::make_shared<Watcher>(std::move(fn));
  watchers_.push_back({owner, std::move(keys), shared});
  (*shared)();
}

void GameOptions::Unwatch(const void* owner) {
  // owner is only compared, never followed, and all its watches go at once.
  std::erase_if(watchers_, [owner](const Watch_& w) { return w.owner == owner; });
}

void GameOptions::Changed(std::string_view key) {
  ++version_;
  // A copy: a watcher may watch or unwatch while this runs.
  std::vector<std::shared_ptr<Watcher>> due;
  // The list is fixed before the first call: a watcher removed during this round still runs, and
  // one added is not part of it.
  for (const Watch_& w : watchers_)
    if (w.keys.empty() || std::find(w.keys.begin(), w.keys.end(), key) != w.keys.end()) due.push_back(w.fn);
  for (const auto& fn : due) (*fn)();
}

std::string GameOptions::HelpText() const {
  std::string out;
  for (const OptionDef& d : defs_) {
    std::string values;
    switch (d.kind) {
      case OptionKind::Flag: values = std::string("on|off (") + (d.defaultNumber >= 0.5f ? "on" : "off") + ")"; break;
      case OptionKind::Number: values = Num(d.min) + ".." + Num(d.max) + " (" + Num(d.defaultNumber) + ")"; break;
      case OptionKind::Choice:
        for (const std::string& c : d.choices) values += (values.empty() ? "" : "|") + c;
        values += " (" + DefaultOf(d).text + ")";
        break;
      case OptionKind::Text: values = d.defaultText.empty() ? "text" : d.defaultText; break;
    }
    // Key and values are padded to 20 and 30 columns so the help texts line up; a line is cut at
    // 255 characters.
    char line[256];
    std::snprintf(line, sizeof line, "    %-20s %-30s %s\n", d.key.c_str(), values.c_str(), d.help.c_str());
    out += line;
  }
  return out;
}

}  // namespace fd
