/*
 * Turns a JSON catalogue into a list of cards, all or nothing. LoadAdCards reads the file, parses
 * it and checks the outer shape, then hands each entry to ReadCard, which checks and fills one
 * card. The first problem stops the load: its text goes through Fail into the caller's optional
 * error, and an empty list comes back. Pictures stay unpainted here.
 */
#include "platform/services/AdCard.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/FileReader.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Reflection.h"

namespace fd {
namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Builds messages such as "/cards/2/art: ...", which the caller puts after the file name. A
// failure can leave the card half filled, so the caller must drop it.
bool ReadCard(const nlohmann::json& j, std::size_t index, AdCard& card, std::string* error) {
  const std::string at = "/cards/" + std::to_string(index);
  if (!j.is_object()) return Fail(error, at + ": expected an object");
  // These checks come before the reads below because operator[] on a const object needs the key to
  // exist.
  for (const char* key : {"name", "art", "title", "line"})
    if (!j.contains(key) || !j[key].is_string()) return Fail(error, at + "/" + key + ": expected a text");
  card.name = j["name"].get<std::string>();
  card.art = j["art"].get<std::string>();
  card.title = j["title"].get<std::string>();
  card.line = j["line"].get<std::string>();
  const auto& names = AdCardArtNames();
  if (std::find(names.begin(), names.end(), card.art) == names.end())
    return Fail(error, at + "/art: no picture recipe called \"" + card.art + "\"");
  if (j.contains("accent")) {
    const auto& a = j["accent"];
    if (!a.is_array() || a.size() != 3) return Fail(error, at + "/accent: expected [r, g, b]");
    float c[3];
    for (int i = 0; i < 3; ++i) {
      if (!a[i].is_number()) return Fail(error, at + "/accent: expected numbers");
      c[i] = Clamp01(a[i].get<float>());
    }
    card.accent = {c[0], c[1], c[2], 1};
  }
  return true;
}

}  // namespace

std::vector<AdCard> LoadAdCards(const std::string& file, std::string* error) {
  FileRead read = ReadFile(file, FileKind::Text);
  if (!read) {
    Fail(error, file + ": cannot be read (" + read.problem + ")");
    return {};
  }
  nlohmann::json doc;
  try {
    doc = ParseJson(read.bytes);
  } catch (const SceneDataError& e) {
    Fail(error, file + ": " + (e.path().empty() ? "" : e.path() + ": ") + e.problem());
    return {};
  }
  if (!doc.is_object() || !doc.contains("cards") || !doc["cards"].is_array() || doc["cards"].empty()) {
    Fail(error, file + ": expected {\"cards\": [ ... ]} with at least one card");
    return {};
  }
  std::vector<AdCard> cards(doc["cards"].size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    std::string why;
    if (!ReadCard(doc["cards"][i], i, cards[i], &why)) {
      Fail(error, file + why);
      return {};
    }
  }
  return cards;
}

}  // namespace fd
