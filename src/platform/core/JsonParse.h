#pragma once
// JSON text to a tree, with limits checked during the parse (an event parser builds the
// tree), so a hostile file is stopped at the first value past a limit: nesting depth, the
// number of values and of objects, duplicate keys, control characters in keys.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fd {

struct JsonLimits {
  int maxDepth = 64;
  std::size_t maxValues = 2'000'000;
  std::size_t maxObjects = 500'000;
};

/// What a parse made: values of any kind, and objects among them.
struct JsonCounts {
  std::size_t values = 0;
  std::size_t objects = 0;
};

/// Parses text; throws SceneDataError(JSON path, problem) on bad JSON or a broken limit.
nlohmann::json ParseJson(std::string_view text, const JsonLimits& limits = {}, JsonCounts* counts = nullptr);

/// A key as a JSON path shows it: control characters as \uXXXX, '~' and '/' escaped as a
/// JSON pointer does.
std::string JsonPathKey(std::string_view key);
/// Text for a message: control characters as \uXXXX, cut after max bytes.
std::string Printable(std::string_view text, std::size_t max = 80);

}  // namespace fd
