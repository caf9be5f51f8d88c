/*
 * Turns JSON text into a tree while counting what arrives, so a broken limit ends the parse early.
 * The library's event parser calls LimitedBuilder for each value, key and bracket; the builder
 * hangs the value on the tree and returns true, or records a problem with its JSON path and
 * returns false, which stops the parser. ParseJson then hands over the finished tree or reports
 * the recorded problem through detail::Fail. The two text helpers keep keys and messages
 * printable.
 */
#include "platform/core/JsonParse.h"

#include <vector>

#include "platform/core/Reflection.h"

namespace fd {

// The length is checked before each byte, so the result can run past max: an escape started at 79
// of 80 bytes brings it to 85, and "..." follows if text remains.
std::string Printable(std::string_view text, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= max) {
      out += "...";
      break;
    }
    // As unsigned, bytes of 0x80 and above do not compare below 0x20, so UTF-8 text passes
    // unchanged.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One pass over the key keeps the escapes from being escaped again: "a/b~c" becomes "a~1b~0c".
std::string JsonPathKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return Printable(out, 120);
}

namespace {

// Builds the tree from parse events, as the library's own builder does, checking limits as
// each value arrives.
class LimitedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Only a reference to the limits is kept, so they must outlive the builder.
  explicit LimitedBuilder(const JsonLimits& limits) : limits_(limits) {}

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return Add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return Add(Json(v)); }
  bool string(string_t& v) { return Add(Json(std::move(v))); }
  bool binary(binary_t&) { return Stop("binary values are not JSON"); }

  // An object counts twice, here as an object and in Open as a value.
  bool start_object(std::size_t) {
    if (++counts.objects > limits_.maxObjects)
      return Stop("more than " + std::to_string(limits_.maxObjects) + " objects");
    return Open(Json::object());
  }
  bool key(string_t& k) {
    Frame& f = stack_.back();
    // Stored before the checks so that Path() names the offending key.
    f.key = k;
    for (unsigned char c : k)
      if (c < 0x20 || c == 0x7f) return Stop("a key holds a control character");
    auto& obj = f.node->get_ref<Json::object_t&>();
    // Inserts a null placeholder that the next value overwrites through slot_; a failed insert is
    // how a repeated key shows.
    auto [it, inserted] = obj.try_emplace(k);
    if (!inserted) return Stop("duplicate key '" + Printable(k) + "'");
    slot_ = &it->second;
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    if (ex.id == 406 || dynamic_cast<const Json::out_of_range*>(&ex)) return Stop("a number is out of range");
    std::string what = ex.what();
    // The library puts a bracketed exception name with an underscore before its text, so searching
    // for the words with a space drops that prefix.
    auto pos = what.find("parse error");
    return Stop("not valid JSON (" + Printable(pos == std::string::npos ? what : what.substr(pos), 200) + ")");
  }

  Json root;
  JsonCounts counts;
  std::string errorPath, error;

 private:
  struct Frame {
    Json* node;
    std::string key;  // the object's current key
  };

  bool Stop(std::string problem) {
    // The first problem wins, with the path as it stood at that moment.
    if (error.empty()) {
      errorPath = Path();
      error = std::move(problem);
    }
    return false;
  }

  std::string Path() const {
    // An outer list's last element is the one open inside it; the innermost list's next
    // element is the one being read.
    std::string p;
    // In {"a":[{"b":1}]}, a problem at the 1 gives "/a/0/b": the list already holds the open
    // object, so 1 - 1 = 0. In {"a":[10,20,30]}, a problem at 30 gives "/a/2", as the list still
    // holds two.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      if (f.node->is_array()) p += "/" + std::to_string(f.node->size() - (i + 1 < stack_.size() ? 1 : 0));
      else p += "/" + JsonPathKey(f.key);
    }
    return p;
  }

  // Places a value where the parse stands; returns it.
  Json* Place(Json&& v) {
    // With nothing open this is the top-level value, which may be a plain scalar.
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json* top = stack_.back().node;
    if (top->is_array()) {
      auto& arr = top->get_ref<Json::array_t&>();
      arr.emplace_back(std::move(v));
      return &arr.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  bool Add(Json&& v) {
    // Checked before placing, because Path() relies on the current list not yet holding the value
    // being read.
    if (++counts.values > limits_.maxValues) return Stop("more than " + std::to_string(limits_.maxValues) + " values");
    Place(std::move(v));
    return true;
  }

  // With maxDepth 64, 64 containers may be open at once and the 65th is refused.
  bool Open(Json&& v) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
      return Stop("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
    if (++counts.values > limits_.maxValues) return Stop("more than " + std::to_string(limits_.maxValues) + " values");
    Json* node = Place(std::move(v));
    stack_.push_back({node, {}});
    return true;
  }

  const JsonLimits& limits_;
  // The open containers, outermost first. The node pointers stay valid because a list gains no
  // element while a container inside it is open.
  std::vector<Frame> stack_;
  Json* slot_ = nullptr;
};

}  // namespace

Json ParseJson(std::string_view text, const JsonLimits& limits, JsonCounts* counts) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) detail::Fail("", "file is empty");
  LimitedBuilder b(limits);
  bool ok = false;
  try {
    // The last two arguments reject text after the top-level value and reject comments.
    ok = Json::sax_parse(text.begin(), text.end(), &b, Json::input_format_t::json, true, false);
  } catch (const Json::exception& e) {
    if (b.error.empty()) b.error = Printable(e.what(), 200);
  }
  if (!ok || !b.error.empty()) detail::Fail(b.errorPath, b.error.empty() ? "not valid JSON" : b.error);
  // Written only on success; a failed parse leaves the caller's counts alone.
  if (counts) *counts = b.counts;
  // A member is not moved implicitly on return, so without the move the whole tree would be
  // copied.
  return std::move(b.root);
}

}  // namespace fd
