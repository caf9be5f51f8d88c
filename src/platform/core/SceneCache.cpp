/*
 * Turns an expanded scene tree into a compact byte string and back. Encode writes a magic, the
 * inputs with their checksums, the distinct key and string pairs, and then the tree as tagged
 * values. DecodeHead reads up to the tree and hands back the position where DecodeTree goes on, so
 * a caller can test the inputs and use the names before paying for the tree. Reading goes through
 * Reader, which throws Bad on unusable bytes; the functions outside catch it and return false, and
 * their outputs may then be partly filled.
 */
#include "platform/core/SceneCache.h"

#include <bit>
#include <cstring>
#include <set>

namespace fd::scenecache {
namespace {

using Json = nlohmann::json;

constexpr char kMagic[8] = {'F', 'D', 'S', 'C', 'E', 'N', 'E', '\n'};
// An expanded tree nests at most a file's depth per prefab level (64 × 17): deeper is damage.
constexpr int kMaxDepth = 64 * 17 + 8;

// These numbers are the stored bytes: reordering them or adding one in the middle changes the
// binary form, so kFormat must go up with it.
enum Tag : unsigned char { kNull, kFalse, kTrue, kInt, kUnsigned, kFloat, kString, kArray, kObject };

// Seven bits a byte, lowest group first, the high bit saying that more follow: 300 is written as
// 0xAC 0x02.
void PutVarint(std::uint64_t v, std::string& out) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutString(std::string_view s, std::string& out) {
  PutVarint(s.size(), out);
  out.append(s);
}

// Stored in the machine's own byte order; Reader::U64 copies the bytes back the same way.
void PutU64(std::uint64_t v, std::string& out) {
  char b[8];
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

struct Bad {};

// A cursor over bytes it does not own: the views from Bytes and String point into the caller's
// buffer and live only as long as it does.
class Reader {
 public:
  Reader(std::string_view bytes, std::size_t pos) : b_(bytes), pos_(pos) {}
  std::size_t pos() const { return pos_; }
  bool AtEnd() const { return pos_ == b_.size(); }

  unsigned char Byte() {
    if (pos_ >= b_.size()) throw Bad{};
    return static_cast<unsigned char>(b_[pos_++]);
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    // Shifts run 0, 7 and so on to 63, so ten bytes at most; a tenth byte that still says more
    // follow is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      unsigned char c = Byte();
      v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
      if (!(c & 0x80)) return v;
    }
    throw Bad{};
  }
  std::string_view Bytes(std::uint64_t n) {
    // Compared with what is left instead of testing pos_ + n, which could wrap round for a huge n.
    if (n > b_.size() - pos_) throw Bad{};
    std::string_view s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::string_view String() { return Bytes(Varint()); }
  std::uint64_t U64() {
    std::uint64_t v;
    std::memcpy(&v, Bytes(8).data(), 8);
    return v;
  }

  // Builds each value in place: arrays reserved, object members appended at the map's end (keys
  // come sorted, as the map wrote them).
  void Tree(Json& out, int depth) {
    // Keeps a long run of nested array tags in damaged bytes from recursing without bound.
    if (depth > kMaxDepth) throw Bad{};
    switch (Byte()) {
      case kNull: out = nullptr; return;
      case kFalse: out = false; return;
      case kTrue: out = true; return;
      case kInt: {
        std::uint64_t z = Varint();
        // Undoes the zigzag of AppendTree: z = 3 gives 1 with all bits flipped, which is -2, and z
        // = 4 gives 2.
        out = static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
        return;
      }
      case kUnsigned: out = static_cast<std::uint64_t>(Varint()); return;
      case kFloat: {
        double d;
        std::memcpy(&d, Bytes(8).data(), 8);
        out = d;
        return;
      }
      case kString: out = std::string(String()); return;
      case kArray: {
        std::uint64_t n = Varint();
        // Each item takes a byte at least: a count past what is left is damage, not a huge reserve.
        if (n > b_.size() - pos_) throw Bad{};
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) Tree(items.emplace_back(), depth + 1);
        return;
      }
      case kObject: {
        std::uint64_t n = Varint();
        if (n > b_.size() - pos_) throw Bad{};
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        for (std::uint64_t i = 0; i < n; ++i) {
          std::string_view name = String();
          // Strictly ascending keys rule out duplicates too, and make the end of the map the right
          // hint for the insert below.
          if (!members.empty() && !(members.rbegin()->first < name)) throw Bad{};
          auto it = members.emplace_hint(members.end(), std::string(name), nullptr);
          Tree(it->second, depth + 1);
        }
        return;
      }
      default: throw Bad{};
    }
  }

 private:
  std::string_view b_;
  std::size_t pos_;
};


}  // namespace

// The mirror of Reader::Tree: a change to one needs the same change in the other. It appends to
// out and keeps what is there.
void AppendTree(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::null: out.push_back(kNull); return;
    case Json::value_t::boolean: out.push_back(v.get<bool>() ? kTrue : kFalse); return;
    case Json::value_t::number_integer: {
      std::int64_t i = v.get<std::int64_t>();
      out.push_back(kInt);
      // Zigzag keeps small negatives short: -1 becomes 1, 1 becomes 2, -2 becomes 3. The shift by
      // 63 gives all ones for a negative value.
      PutVarint((static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63), out);
      return;
    }
    case Json::value_t::number_unsigned:
      out.push_back(kUnsigned);
      PutVarint(v.get<std::uint64_t>(), out);
      return;
    case Json::value_t::number_float: {
      double d = v.get<double>();
      out.push_back(kFloat);
      PutU64(std::bit_cast<std::uint64_t>(d), out);
      return;
    }
    case Json::value_t::string: out.push_back(kString); PutString(v.get_ref<const std::string&>(), out); return;
    case Json::value_t::array:
      out.push_back(kArray);
      PutVarint(v.size(), out);
      for (const Json& item : v) AppendTree(item, out);
      return;
    case Json::value_t::object:
      out.push_back(kObject);
      PutVarint(v.size(), out);
      for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
        PutString(key, out);
        AppendTree(value, out);
      }
      return;
    default:
      // Binary and discarded values never come out of a parse: a byte no reader takes, so such
      // an entry is refused rather than read back as something else.
      out.push_back(static_cast<char>(0xff));
      return;
  }
}

bool ReadTree(std::string_view bytes, std::size_t& pos, Json& out) {
  Reader r(bytes, pos);
  try {
    r.Tree(out, 0);
  } catch (const Bad&) {
    return false;
  }
  // Moved on success only; after a failure the caller's pos still marks where the tree began.
  pos = r.pos();
  return true;
}

namespace {
void AddNames(const Json& v, const std::string& key, std::set<std::pair<std::string_view, std::string_view>>& seen,
              std::vector<Name>& out) {
  if (v.is_string()) {
    const std::string& value = v.get_ref<const std::string&>();
    // The set holds views of the tree's strings and only out gets copies, so a repeated pair costs
    // a lookup and no new strings.
    if (seen.emplace(key, value).second) out.emplace_back(key, value);
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) AddNames(it.value(), it.key(), seen, out);
  } else if (v.is_array()) {
    for (const Json& item : v) AddNames(item, key, seen, out);
  }
}
}  // namespace

std::vector<Name> NamesOf(const Json& tree) {
  std::set<std::pair<std::string_view, std::string_view>> seen;  // views into tree
  std::vector<Name> out;
  AddNames(tree, std::string(), seen, out);
  return out;
}

std::string Encode(const Json& root, const std::vector<Input>& inputs) {
  std::string out(kMagic, sizeof kMagic);
  out.reserve(256 * 1024);
  PutVarint(inputs.size(), out);
  for (const Input& in : inputs) {
    PutString(in.path, out);
    PutU64(in.checksum, out);
  }
  const std::vector<Name> names = NamesOf(root);
  PutVarint(names.size(), out);
  for (const auto& [key, value] : names) {
    PutString(key, out);
    PutString(value, out);
  }
  AppendTree(root, out);
  return out;
}

bool DecodeHead(std::string_view bytes, std::vector<Input>& inputs, std::vector<Name>& names, std::size_t& pos,
                std::string* why) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail("not a scene entry");
  Reader r(bytes, sizeof kMagic);
  // Cleared after the magic is accepted, so bytes that are no entry leave the caller's lists as
  // they were.
  inputs.clear();
  names.clear();
  try {
    std::uint64_t n = r.Varint();
    if (n > bytes.size()) return fail("cut short");
    for (std::uint64_t i = 0; i < n; ++i) {
      Input in;
      in.path = std::string(r.String());
      in.checksum = r.U64();
      inputs.push_back(std::move(in));
    }
    n = r.Varint();
    // Each name takes more than a byte, so a larger count is damage; the test also bounds the
    // reserve below.
    if (n > bytes.size()) return fail("cut short");
    names.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      // Read in a statement of its own: the order in which function arguments are evaluated is not
      // fixed, and two reads in one call could swap key and value.
      std::string key(r.String());
      names.emplace_back(std::move(key), std::string(r.String()));
    }
  } catch (const Bad&) {
    return fail("cut short or not a tree");
  }
  pos = r.pos();
  return true;
}

bool DecodeTree(std::string_view bytes, std::size_t pos, Json& root, std::string* why) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  Reader r(bytes, pos);
  try {
    r.Tree(root, 0);
  } catch (const Bad&) {
    return fail("cut short or not a tree");
  }
  if (!r.AtEnd()) return fail("bytes after the tree");
  if (!root.is_object()) return fail("not a scene tree");
  return true;
}

bool Decode(std::string_view bytes, Json& root, std::vector<Input>& inputs, std::string* why, std::vector<Name>* names) {
  std::vector<Name> own;
  std::size_t pos = 0;
  // A failed head stops here, so root is left alone. The names go to a local list when the caller
  // wants none.
  return DecodeHead(bytes, inputs, names ? *names : own, pos, why) && DecodeTree(bytes, pos, root, why);
}

}  // namespace fd::scenecache
